#include "SqliteDatabase.h"

#include "SqliteStatement.h"
#include "platform/core/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

void SqliteDatabase::Closer::operator()(sqlite3 *connection) const
{
    if (!connection)
        return;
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

Expected<SqliteDatabase> SqliteDatabase::open(const QString &filePath)
{
    sqlite3 *handle = nullptr;
    const int result = sqlite3_open_v2(QFile::encodeName(filePath).constData(), &handle,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    std::unique_ptr<sqlite3, Closer> connection(handle);
    if (result != SQLITE_OK || !connection) {
        return Error {connection ? QString::fromUtf8(sqlite3_errmsg(connection.get()))
                                 : QString::fromUtf8(sqlite3_errstr(result))};
    }
    return SqliteDatabase(std::move(connection));
}

Expected<SqliteDatabase> SqliteDatabase::openForReading(const QString &filePath,
                                                        std::chrono::milliseconds busyTimeout,
                                                        Reading reading)
{
    const bool unchanging = reading == Reading::unchangingFile;
    QByteArray name = QFile::encodeName(filePath);
    // SQLite takes the parameter with the path as a URI.
    if (unchanging) {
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
    sqlite3_busy_timeout(connection.get(), int(busyTimeout.count()));
    return SqliteDatabase(std::move(connection));
}

Expected<void> SqliteDatabase::execute(const QString &sql)
{
    char *message = nullptr;
    const int result
        = sqlite3_exec(m_connection.get(), sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (result == SQLITE_OK)
        return {};
    const QString description = message ? QString::fromUtf8(message) : errorMessage();
    sqlite3_free(message);
    return Error {description};
}

Expected<SqliteStatement> SqliteDatabase::prepare(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *handle = nullptr;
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
    return *row ? statement->number(0) : std::nullopt;
}

QString SqliteDatabase::errorMessage() const
{
    return QString::fromUtf8(sqlite3_errmsg(m_connection.get()));
}

bool SqliteDatabase::lastFailureIsDamage() const
{
    const int primary = sqlite3_errcode(m_connection.get()) & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool SqliteDatabase::refusesWrites() const
{
    const int primary = sqlite3_errcode(m_connection.get()) & 0xff;
    return sqlite3_db_readonly(m_connection.get(), "main") == 1 || primary == SQLITE_READONLY
        || primary == SQLITE_CANTOPEN;
}

void SqliteDatabase::keepLogOnClose()
{
    sqlite3_db_config(m_connection.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}
