/*
 * Pairs BEGIN with either COMMIT or a rollback in the destructor; whichever object holds a
 * non-null database pointer owns the open transaction.
 */
#include "SqliteTransaction.h"

#include "SqliteDatabase.h"

#include <utility>

SqliteTransaction::SqliteTransaction(SqliteDatabase &database)
    : m_database(&database)
{ }

SqliteTransaction::SqliteTransaction(SqliteTransaction &&other) noexcept
    : m_database(std::exchange(other.m_database, nullptr))
{ }

SqliteTransaction::~SqliteTransaction()
{
    if (m_database)
        (void)m_database->execute(QStringLiteral("ROLLBACK;"));
}

Expected<SqliteTransaction> SqliteTransaction::begin(SqliteDatabase &database, Mode mode)
{
    const auto begun = database.execute(mode == Mode::immediate ? QStringLiteral("BEGIN IMMEDIATE;")
                                                                : QStringLiteral("BEGIN;"));
    if (!begun)
        return begun.error();
    return SqliteTransaction(database);
}

Expected<void> SqliteTransaction::commit()
{
    auto committed = m_database->execute(QStringLiteral("COMMIT;"));
    // A failed COMMIT may leave the transaction open; the destructor then rolls it back.
    if (committed)
        m_database = nullptr;
    return committed;
}
