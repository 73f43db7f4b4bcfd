/*
 * Wraps one prepared statement: callers bind parameters, call step until it returns false, read
 * the columns of the current row, and call reset before running it again. Some binds copy their
 * bytes and others point at bytes the caller keeps alive. Every reader checks for NULL first, so
 * an absent value and an empty one stay apart.
 */
#include "SqliteStatement.h"

#include "SqliteDatabase.h"

#include <sqlite3.h>

void SqliteStatement::Finalizer::operator()(sqlite3_stmt *statement) const
{
    sqlite3_finalize(statement);
}

SqliteStatement::SqliteStatement(std::unique_ptr<sqlite3_stmt, Finalizer> statement)
    : m_statement(std::move(statement))
{ }

void SqliteStatement::bind(int index, const std::optional<QString> &text)
{
    if (!text) {
        sqlite3_bind_null(m_statement.get(), index);
        return;
    }
    const QByteArray utf8 = text->toUtf8();
    // An empty text is bound as an empty text, never as NULL.
    sqlite3_bind_text64(m_statement.get(), index, utf8.isEmpty() ? "" : utf8.constData(),
                        static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void SqliteStatement::bind(int index, const EntryText &text)
{
    if (!text) {
        sqlite3_bind_null(m_statement.get(), index);
        return;
    }
    const QByteArray &utf8 = text.utf8();
    // SQLITE_STATIC keeps only a pointer into the EntryText's own bytes, which is why the rvalue
    // overloads are deleted; an empty text still binds as empty text, not NULL.
    sqlite3_bind_text64(m_statement.get(), index, utf8.isEmpty() ? "" : utf8.constData(),
                        static_cast<sqlite3_uint64>(utf8.size()), SQLITE_STATIC, SQLITE_UTF8);
}

void SqliteStatement::bind(int index, const QByteArray &bytes)
{
    if (bytes.isEmpty()) {
        // An empty array binds a zero-length blob, never NULL; only an absent optional gives NULL.
        sqlite3_bind_zeroblob(m_statement.get(), index, 0);
        return;
    }
    sqlite3_bind_blob64(m_statement.get(), index, bytes.constData(),
                        static_cast<sqlite3_uint64>(bytes.size()), SQLITE_STATIC);
}

void SqliteStatement::bind(int index, const std::optional<QByteArray> &bytes)
{
    if (bytes)
        bind(index, *bytes);
    else
        sqlite3_bind_null(m_statement.get(), index);
}

void SqliteStatement::bind(int index, const EntryData &data)
{
    if (const QByteArray *bytes = data.wholeBytes())
        bind(index, *bytes);
    else
        sqlite3_bind_null(m_statement.get(), index);
}

void SqliteStatement::bind(int index, std::optional<qint64> number)
{
    if (number)
        sqlite3_bind_int64(m_statement.get(), index, *number);
    else
        sqlite3_bind_null(m_statement.get(), index);
}

Expected<bool> SqliteStatement::step()
{
    switch (sqlite3_step(m_statement.get())) {
    case SQLITE_ROW:
        return true;
    case SQLITE_DONE:
        return false;
    default:
        return Error {SqliteDatabase::failureOf(sqlite3_db_handle(m_statement.get()))};
    }
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_statement.get());
    // Reset alone keeps the bindings; clearing them also drops pointers bound with SQLITE_STATIC.
    sqlite3_clear_bindings(m_statement.get());
}

std::optional<QString> SqliteStatement::text(int column) const
{
    // The type is checked first, since a NULL value would otherwise come out as an empty text.
    if (sqlite3_column_type(m_statement.get(), column) == SQLITE_NULL)
        return std::nullopt;
    const auto *data
        = reinterpret_cast<const char *>(sqlite3_column_text(m_statement.get(), column));
    // The length is asked for after the text pointer, so it is the length of the UTF-8 just
    // returned.
    return QString::fromUtf8(data, sqlite3_column_bytes(m_statement.get(), column));
}

EntryText SqliteStatement::entryText(int column) const
{
    if (sqlite3_column_type(m_statement.get(), column) == SQLITE_NULL)
        return std::nullopt;
    const auto *data
        = reinterpret_cast<const char *>(sqlite3_column_text(m_statement.get(), column));
    return EntryText::fromUtf8(QByteArray(data, sqlite3_column_bytes(m_statement.get(), column)));
}

std::optional<QByteArray> SqliteStatement::bytes(int column) const
{
    if (sqlite3_column_type(m_statement.get(), column) == SQLITE_NULL)
        return std::nullopt;
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement.get(), column));
    // A zero-length blob gives a null pointer with size 0, which makes an empty array.
    return QByteArray(data, sqlite3_column_bytes(m_statement.get(), column));
}

std::optional<qint64> SqliteStatement::number(int column) const
{
    if (sqlite3_column_type(m_statement.get(), column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int64(m_statement.get(), column);
}
