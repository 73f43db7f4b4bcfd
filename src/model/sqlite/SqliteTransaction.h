#pragma once

#include "platform/core/Expected.h"

class SqliteDatabase;

// A transaction that rolls back when it goes away without being committed.
class SqliteTransaction
{
public:
    enum class Mode
    {
        // Takes the write lock at once, so a writing operation never fails half way for a lock.
        immediate,
        // Takes locks as statements need them: enough for reading.
        deferred
    };

    static Expected<SqliteTransaction> begin(SqliteDatabase &database, Mode mode);

    SqliteTransaction(SqliteTransaction &&other) noexcept;
    SqliteTransaction &operator=(SqliteTransaction &&) = delete;
    SqliteTransaction(const SqliteTransaction &) = delete;
    ~SqliteTransaction();

    Expected<void> commit();

private:
    explicit SqliteTransaction(SqliteDatabase &database);

    SqliteDatabase *m_database;
};
