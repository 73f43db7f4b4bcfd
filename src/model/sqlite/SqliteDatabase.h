#pragma once

#include "platform/core/Expected.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

struct sqlite3;
class SqliteStatement;

// One open connection to an SQLite database file, closed when the object goes away.
// Connections are opened in serialised threading mode, so a connection handed from one thread
// to another (as the history owner does) is always used safely.
class SqliteDatabase
{
public:
    // Opens an existing database file for reading and writing; a missing file is never created.
    // A statement waits up to busyTimeout for a lock that another connection holds. The error is
    // SQLite's message.
    static Expected<SqliteDatabase> open(const QString &filePath,
                                         std::chrono::milliseconds busyTimeout = {});
    // How a connection that only reads takes its file.
    enum class Reading
    {
        // Beside connections that write, seeing what they commit.
        besideWriters,
        // As a file nothing writes to, for one whose folder cannot be written: SQLite then makes
        // none of the files it keeps beside a database. A write-ahead log left beside it is not
        // read.
        unchangingFile,
    };

    // Opens an existing database file for reading only, for a reader beside the connection that
    // writes; a statement waits up to busyTimeout for a lock that a writer holds for a moment.
    static Expected<SqliteDatabase> openForReading(const QString &filePath,
                                                   std::chrono::milliseconds busyTimeout,
                                                   Reading reading = Reading::besideWriters);

    // How long a statement waits for a lock another connection holds; none for zero.
    void setBusyTimeout(std::chrono::milliseconds busyTimeout);
    std::chrono::milliseconds busyTimeout() const { return m_busyTimeout; }

    // Closes the connection now; nothing may use it afterwards.
    void close() { m_connection.reset(); }

    // Runs one or more statements that bind nothing; the error is SQLite's message.
    Expected<void> execute(const QString &sql);
    // Compiles one statement; the error is SQLite's message.
    Expected<SqliteStatement> prepare(const QString &sql);
    // The first value of the first row of a statement that binds nothing; none when it returns
    // no row or NULL.
    Expected<std::optional<qint64>> queryNumber(const QString &sql);

    // The message of the connection's last failure.
    QString errorMessage() const;
    // The message of the last failure of a connection, with the system's reason for a read or
    // write of the disk it refused.
    static QString failureOf(sqlite3 *connection);
    // Whether the connection's last failure was a damaged or foreign file.
    bool lastFailureIsDamage() const;
    // Whether the connection's last failure may pass on its own: a lock another connection held
    // beyond the wait, a full disk, a failed read or write of the disk.
    bool lastFailureIsTransient() const;
    // Whether the file, or the files SQLite keeps beside it, cannot be written: the connection
    // could open it for reading only, or its last failure was a refused write or a file it could
    // not make.
    bool refusesWrites() const;

    // Leaves the write-ahead log as it is when the connection closes, instead of folding it into
    // the database file: a damaged file set aside is kept exactly as it was found.
    void keepLogOnClose();

private:
    friend class SqliteBlob;

    struct Closer
    {
        void operator()(sqlite3 *connection) const;
    };

    explicit SqliteDatabase(std::unique_ptr<sqlite3, Closer> connection);

    std::unique_ptr<sqlite3, Closer> m_connection;
    std::chrono::milliseconds m_busyTimeout {0};
};
