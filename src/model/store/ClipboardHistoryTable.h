#pragma once

#include "ClipboardHistoryRecord.h"
#include "model/sqlite/SqliteStatement.h"
#include "platform/core/Expected.h"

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
        // Rows that were found but could not be read, or whose id does not read.
        qsizetype unreadable = 0;
    };

    // Fails, reading only, when the file is not a database, holds a newer schema version or a
    // table of this name with other columns.
    static Expected<void> checkLayout(SqliteDatabase &database);
    // Creates the table and its index where missing and records the schema version.
    static Expected<void> create(SqliteDatabase &database);
    // Whether the file reports damage on a structural check of every page.
    static Expected<bool> isDamaged(SqliteDatabase &database);
    // Every record of a damaged table that still reads: rows are found through the table from
    // both ends and through both indexes, then read one by one.
    static Salvaged salvage(SqliteDatabase &database);

    explicit ClipboardHistoryTable(SqliteDatabase &database);

    // Hands every live record to visit, newest timestamp first, one at a time: a caller that
    // keeps something else made of each never holds all records at once.
    Expected<void>
    forEachLiveNewestFirst(const std::function<void(ClipboardHistoryRecord &&record)> &visit);
    Expected<std::optional<ClipboardHistoryRecord>> fetch(const QUuid &id);
    // The effective update time of the record with the id (its update time, else its
    // timestamp), read without its content; none when there is no such record.
    Expected<std::optional<QDateTime>> effectiveUpdatedAt(const QUuid &id);
    // Inserts the record, or replaces every column of the one with its id.
    Expected<void> write(const ClipboardHistoryRecord &record);
    Expected<void> remove(const QUuid &id);
    Expected<void> removeSoftDeleted();

private:
    // The statement for sql, prepared on first use.
    Expected<SqliteStatement *> prepared(std::optional<SqliteStatement> &slot, const QString &sql);
    // Runs a statement that returns no rows, then resets it.
    static Expected<void> run(SqliteStatement &statement);

    SqliteDatabase &m_database;
    std::optional<SqliteStatement> m_fetchLive;
    std::optional<SqliteStatement> m_fetch;
    std::optional<SqliteStatement> m_fetchUpdatedAt;
    std::optional<SqliteStatement> m_write;
    std::optional<SqliteStatement> m_remove;
    std::optional<SqliteStatement> m_removeSoftDeleted;
};
