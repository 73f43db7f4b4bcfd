#pragma once

#include "ClipboardHistoryRecord.h"
#include "model/sqlite/SqliteStatement.h"
#include "platform/core/Expected.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

class SqliteDatabase;

// The table of history records in the database file: one row per record, ids as upper-case
// UUID texts, dates as integer milliseconds since the epoch, lists as compact JSON, every value
// bound as a parameter. A row whose id is not in that form reads with a null id. The file's
// schema version is kept in PRAGMA user_version.
//
// An object serves one operation: it prepares each statement on first use and keeps it, reset,
// until it goes away, so it holds no lock between uses.
class ClipboardHistoryTable
{
public:
    static constexpr int schemaVersion = 1;

    // What still reads from a damaged table.
    struct Salvaged
    {
        std::vector<ClipboardHistoryRecord> records;
        // Rows that were found but could not be read, whose id does not read, or whose content
        // does not match its hash.
        qsizetype unreadable = 0;
    };

    // Fails, reading only, when the file is not a database, holds a newer schema version or a
    // table of this name with other columns.
    static Expected<void> checkLayout(SqliteDatabase &database);
    // Creates the table and its index where missing and records the schema version.
    static Expected<void> create(SqliteDatabase &database);
    // Whether the file reports damage on a structural check of every page.
    static Expected<bool> isDamaged(SqliteDatabase &database);
    // Every record of a damaged table that still reads whole: rows are found through the table
    // from both ends and through both indexes, then read one by one; a row is kept when its
    // content hash is the one of the content it reads with.
    static Salvaged salvage(SqliteDatabase &database);

    // What decides whether a write to a row is stale, and whether the row is deleted.
    struct Version
    {
        QDateTime effectiveUpdatedAt;
        bool deleted = false;
    };

    // The table's name and the columns of the content, for reading a value a piece at a time.
    static const QString &tableName();
    static const QString &textColumn();

    explicit ClipboardHistoryTable(SqliteDatabase &database);

    // Hands every live record to visit, newest timestamp first, one at a time: a caller that
    // keeps something else made of each never holds all records at once.
    Expected<void>
    forEachLiveNewestFirst(const std::function<void(ClipboardHistoryRecord &&record)> &visit);
    // The same, each record as the history keeps it in memory (a long text's prefix, the sizes
    // of the rich forms), read from an index without touching the rows' content.
    Expected<void> forEachLiveSummaryNewestFirst(
        const std::function<void(ClipboardHistoryRecord &&record)> &visit);
    Expected<qsizetype> liveCount();
    Expected<std::optional<ClipboardHistoryRecord>> fetch(const QUuid &id);
    // The record with its text and rich forms left out (as none), never loading them: for a
    // change that drops or keeps them.
    Expected<std::optional<ClipboardHistoryRecord>> fetchWithoutContent(const QUuid &id);
    Expected<std::optional<Version>> fetchVersion(const QUuid &id);
    // The rowid of the live row with the id, for reading its text a piece at a time.
    Expected<std::optional<qint64>> rowidOf(const QUuid &id);
    // Inserts the record, or replaces every column of the one with its id; fails, writing
    // nothing, when the record does not hold all of its content.
    Expected<void> write(const ClipboardHistoryRecord &record);
    // Replaces every column but the content of the row with the record's id; a record without a
    // content hash leaves the stored one.
    Expected<void> writeAttributes(const ClipboardHistoryRecord &record);
    Expected<void> remove(const QUuid &id);
    Expected<void> removeSoftDeleted();

private:
    // The statement for sql, prepared on first use.
    Expected<SqliteStatement *> prepared(std::optional<SqliteStatement> &slot, const QString &sql);
    // The row with the id through the statement for sql, prepared into slot on first use.
    Expected<std::optional<ClipboardHistoryRecord>> fetchOne(std::optional<SqliteStatement> &slot,
                                                             const QString &sql, const QUuid &id);
    // Runs a statement that returns no rows, then resets it.
    static Expected<void> run(SqliteStatement &statement);

    SqliteDatabase &m_database;
    std::optional<SqliteStatement> m_fetchLive;
    std::optional<SqliteStatement> m_fetchLiveSummaries;
    std::optional<SqliteStatement> m_fetch;
    std::optional<SqliteStatement> m_fetchWithoutContent;
    std::optional<SqliteStatement> m_fetchVersion;
    std::optional<SqliteStatement> m_fetchRowid;
    std::optional<SqliteStatement> m_write;
    std::optional<SqliteStatement> m_writeAttributes;
    std::optional<SqliteStatement> m_remove;
    std::optional<SqliteStatement> m_removeSoftDeleted;
};
