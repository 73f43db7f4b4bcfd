/*
 * Wraps an SQLite incremental blob handle: open binds it to one table, column and row, moveTo
 * points it at another row, and size and read work on the value it currently points at, reporting
 * failures with the owning database's message.
 */
#include "SqliteBlob.h"

#include "SqliteDatabase.h"

#include <algorithm>
#include <sqlite3.h>

void SqliteBlob::Closer::operator()(sqlite3_blob *blob) const
{
    sqlite3_blob_close(blob);
}

SqliteBlob::SqliteBlob(std::unique_ptr<sqlite3_blob, Closer> blob, SqliteDatabase &database)
    : m_blob(std::move(blob))
    , m_database(&database)
{ }

Expected<SqliteBlob> SqliteBlob::open(SqliteDatabase &database, const QString &table,
                                      const QString &column, qint64 rowid)
{
    sqlite3_blob *handle = nullptr;
    const int result
        = sqlite3_blob_open(database.m_connection.get(), "main", table.toUtf8().constData(),
                            column.toUtf8().constData(), rowid, 0, &handle);
    // Owned before the check, so a handle returned along with a failure is still closed.
    std::unique_ptr<sqlite3_blob, Closer> blob(handle);
    if (result != SQLITE_OK || !blob)
        return Error {database.errorMessage()};
    return SqliteBlob(std::move(blob), database);
}

Expected<void> SqliteBlob::moveTo(qint64 rowid)
{
    if (sqlite3_blob_reopen(m_blob.get(), rowid) != SQLITE_OK)
        return Error {m_database->errorMessage()};
    return {};
}

qint64 SqliteBlob::size() const
{
    return sqlite3_blob_bytes(m_blob.get());
}

Expected<QByteArray> SqliteBlob::read(qint64 offset, qint64 length) const
{
    // The count is clipped to what remains: size 100, offset 90, length 50 reads 10; offset 120
    // reads nothing and returns an empty array.
    const qint64 count = std::clamp<qint64>(size() - offset, 0, length);
    QByteArray bytes(count, Qt::Uninitialized);
    if (count > 0
        && sqlite3_blob_read(m_blob.get(), bytes.data(), int(count), int(offset)) != SQLITE_OK)
        return Error {m_database->errorMessage()};
    return bytes;
}
