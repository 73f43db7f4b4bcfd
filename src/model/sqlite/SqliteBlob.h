#pragma once

#include "platform/core/Expected.h"

#include <QByteArray>
#include <QString>

#include <memory>

struct sqlite3_blob;
class SqliteDatabase;

// Reads one text or blob value of a table row a piece at a time, without loading the whole
// value: a search through a long text stops at its first match having read only that far. The
// handle reads the row as it was when opened; it is closed when the object goes away.
class SqliteBlob
{
public:
    // Opens the value of column in the table's row with the given rowid for reading. Fails
    // with SQLite's message, also when the value is NULL or a number.
    static Expected<SqliteBlob> open(SqliteDatabase &database, const QString &table,
                                     const QString &column, qint64 rowid);

    // Points the handle at the same column of another row of the table.
    Expected<void> moveTo(qint64 rowid);

    // The size of the value in bytes.
    qint64 size() const;
    // length bytes from offset on (fewer at the end of the value).
    Expected<QByteArray> read(qint64 offset, qint64 length) const;

private:
    struct Closer
    {
        void operator()(sqlite3_blob *blob) const;
    };

    SqliteBlob(std::unique_ptr<sqlite3_blob, Closer> blob, SqliteDatabase &database);

    std::unique_ptr<sqlite3_blob, Closer> m_blob;
    SqliteDatabase *m_database;
};
