#pragma once

#include "model/EntryText.h"
#include "platform/core/Expected.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

struct sqlite3_stmt;

// One compiled statement, finalised when the object goes away. Values are bound by index
// (starting at 1) and read by column (starting at 0); texts travel as UTF-8 with their byte
// length, so they may hold U+0000. An absent optional binds and reads as NULL.
//
// Entry texts and bytes, which may be a hundred megabytes, are read where they lie rather than
// copied: they must stay alive and unchanged until the statement is reset, so only values that
// outlive the call bind that way.
class SqliteStatement
{
public:
    void bind(int index, const std::optional<QString> &text);
    void bind(int index, const EntryText &text);
    void bind(int index, EntryText &&text) = delete;
    void bind(int index, const QByteArray &bytes);
    void bind(int index, QByteArray &&bytes) = delete;
    void bind(int index, const std::optional<QByteArray> &bytes);
    void bind(int index, std::optional<QByteArray> &&bytes) = delete;
    // Bytes that are not here bind as NULL.
    void bind(int index, const EntryData &data);
    void bind(int index, EntryData &&data) = delete;
    void bind(int index, std::optional<qint64> number);

    // Moves to the next row: true when a row is ready, false when the statement has finished.
    // The error is SQLite's message.
    Expected<bool> step();
    // Makes the statement ready to run again, with every parameter back to NULL.
    void reset();

    std::optional<QString> text(int column) const;
    // A text column's UTF-8 bytes as they are stored, without a round trip through UTF-16.
    EntryText entryText(int column) const;
    std::optional<QByteArray> bytes(int column) const;
    std::optional<qint64> number(int column) const;

private:
    friend class SqliteDatabase;

    struct Finalizer
    {
        void operator()(sqlite3_stmt *statement) const;
    };

    explicit SqliteStatement(std::unique_ptr<sqlite3_stmt, Finalizer> statement);

    std::unique_ptr<sqlite3_stmt, Finalizer> m_statement;
};
