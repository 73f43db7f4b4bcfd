/*
 * Owns one SQLite connection and turns its results into Expected values. Opening sets a busy
 * timeout on the new connection; execute, prepare and queryNumber run SQL on it, and
 * SqliteStatement reports its own errors through failureOf. The failure predicates all read the
 * connection's latest error code, so they mean something only right after the call that failed.
 */
#include "SqliteDatabase.h"

#include "SqliteStatement.h"
#include "platform/core/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cstring>
#include <sqlite3.h>

void SqliteDatabase::Closer::operator()(sqlite3 *connection) const
{
    if (!connection)
        return;
    // Closing fails while a statement or blob handle is still open on the connection.
    if (sqlite3_close(connection) == SQLITE_OK)
        return;
    // A statement is still open: the log is not folded into the file, which the next start
    // then recovers. The connection goes once its last statement does.
    logLine(QStringLiteral("Failed to close the database %1: %2")
                .arg(QString::fromUtf8(sqlite3_db_filename(connection, "main")),
                     QString::fromUtf8(sqlite3_errmsg(connection))));
    sqlite3_close_v2(connection);
}

SqliteDatabase::SqliteDatabase(std::unique_ptr<sqlite3, Closer> connection)
    : m_connection(std::move(connection))
{ }

Expected<SqliteDatabase> SqliteDatabase::open(const QString &filePath,
                                              std::chrono::milliseconds busyTimeout)
{
    sqlite3 *handle = nullptr;
    const int result = sqlite3_open_v2(QFile::encodeName(filePath).constData(), &handle,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // Owned before the check, so a handle that SQLite returns with a failure is still closed;
    // without a handle, the text for the result code is the only message.
    std::unique_ptr<sqlite3, Closer> connection(handle);
    if (result != SQLITE_OK || !connection) {
        return Error {connection ? QString::fromUtf8(sqlite3_errmsg(connection.get()))
                                 : QString::fromUtf8(sqlite3_errstr(result))};
    }
    SqliteDatabase database(std::move(connection));
    database.setBusyTimeout(busyTimeout);
    return database;
}

Expected<SqliteDatabase> SqliteDatabase::openForReading(const QString &filePath,
                                                        std::chrono::milliseconds busyTimeout,
                                                        Reading reading)
{
    const bool unchanging = reading == Reading::unchangingFile;
    QByteArray name = QFile::encodeName(filePath);
    // SQLite takes the parameter with the path as a URI.
    if (unchanging) {
        // The absolute path is percent-encoded with '/' kept: "/a b/h.db" becomes
        // "file:/a%20b/h.db?immutable=1".
        name = "file:" + QUrl::toPercentEncoding(QFileInfo(filePath).absoluteFilePath(), "/")
            + "?immutable=1";
    }
    sqlite3 *handle = nullptr;
    const int result = sqlite3_open_v2(
        name.constData(), &handle,
        SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX | (unchanging ? SQLITE_OPEN_URI : 0), nullptr);
    std::unique_ptr<sqlite3, Closer> connection(handle);
    if (result != SQLITE_OK || !connection) {
        return Error {connection ? QString::fromUtf8(sqlite3_errmsg(connection.get()))
                                 : QString::fromUtf8(sqlite3_errstr(result))};
    }
    SqliteDatabase database(std::move(connection));
    database.setBusyTimeout(busyTimeout);
    return database;
}

void SqliteDatabase::setBusyTimeout(std::chrono::milliseconds busyTimeout)
{
    // SQLite turns waiting off for any value of zero or less.
    sqlite3_busy_timeout(m_connection.get(), int(busyTimeout.count()));
    m_busyTimeout = busyTimeout;
}

Expected<void> SqliteDatabase::execute(const QString &sql)
{
    const int result
        = sqlite3_exec(m_connection.get(), sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (result == SQLITE_OK)
        return {};
    return Error {errorMessage()};
}

Expected<SqliteStatement> SqliteDatabase::prepare(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *handle = nullptr;
    // Only the first statement in the text is compiled; the rest is not looked at.
    const int result = sqlite3_prepare_v2(m_connection.get(), text.constData(),
                                          static_cast<int>(text.size()), &handle, nullptr);
    std::unique_ptr<sqlite3_stmt, SqliteStatement::Finalizer> statement(handle);
    if (result != SQLITE_OK)
        return Error {errorMessage()};
    return SqliteStatement(std::move(statement));
}

Expected<std::optional<qint64>> SqliteDatabase::queryNumber(const QString &sql)
{
    auto statement = prepare(sql);
    if (!statement)
        return statement.error();
    const auto row = statement->step();
    if (!row)
        return row.error();
    // No row and a NULL first value both come back as none; an error from step is passed on.
    return *row ? statement->number(0) : std::nullopt;
}

QString SqliteDatabase::errorMessage() const
{
    return failureOf(m_connection.get());
}

QString SqliteDatabase::failureOf(sqlite3 *connection)
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(connection));
    // SQLite says no more than "disk I/O error" of a read or write the system refused: the
    // system's own reason ("No space left on device") tells the user what to do.
    const int systemError = sqlite3_system_errno(connection);
    // The mask keeps the primary code, so every extended I/O code, read or write, counts; without
    // a system errno the message stands alone.
    if ((sqlite3_errcode(connection) & 0xff) != SQLITE_IOERR || systemError == 0)
        return message;
    // For example "disk I/O error (No space left on device)".
    return QStringLiteral("%1 (%2)").arg(message,
                                         QString::fromLocal8Bit(std::strerror(systemError)));
}

bool SqliteDatabase::lastFailureIsDamage() const
{
    const int primary = sqlite3_errcode(m_connection.get()) & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool SqliteDatabase::lastFailureIsTransient() const
{
    const int primary = sqlite3_errcode(m_connection.get()) & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_FULL
        || primary == SQLITE_IOERR;
}

bool SqliteDatabase::refusesWrites() const
{
    const int primary = sqlite3_errcode(m_connection.get()) & 0xff;
    // sqlite3_db_readonly gives 1 only for a read-only main database; its -1 for no such database
    // does not count here.
    return sqlite3_db_readonly(m_connection.get(), "main") == 1 || primary == SQLITE_READONLY
        || primary == SQLITE_CANTOPEN;
}

void SqliteDatabase::keepLogOnClose()
{
    // Takes effect when the connection closes; until then the log is used as usual.
    sqlite3_db_config(m_connection.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}
