#pragma once

#include "ClipboardHistoryRecord.h"
#include "platform/Expected.h"
#include "sqlite/SqliteStatement.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

class SqliteDatabase;

// The table of history records in the database file: one row per record, dates as integer
// milliseconds since the epoch, lists as compact JSON, every value bound as a parameter. The
// file's schema version is kept in PRAGMA user_version.
//
// An object serves one operation: it prepares each statement on first use and keeps it, reset,
// until it goes away, so it holds no lock between uses.
class ClipboardHistoryTable
{
public:
    static constexpr int schemaVersion = 1;

    // Fails, reading only, when the file is not a database, holds a newer schema version or a
    // table of this name with other columns.
    static Expected<void> checkLayout(SqliteDatabase &database);
    // Creates the table and its index where missing and records the schema version.
    static Expected<void> create(SqliteDatabase &database);

    explicit ClipboardHistoryTable(SqliteDatabase &database);

    // Every live record, newest timestamp first.
    Expected<std::vector<ClipboardHistoryRecord>> fetchLiveNewestFirst();
    Expected<std::optional<ClipboardHistoryRecord>> fetch(const QUuid &id);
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
    std::optional<SqliteStatement> m_write;
    std::optional<SqliteStatement> m_remove;
    std::optional<SqliteStatement> m_removeSoftDeleted;
};
