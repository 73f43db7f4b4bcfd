/*
 * Checks that closing an SQLite database while a prepared statement is still open fails, logs one
 * line with the path and SQLite's reason, and leaves that statement able to read its current row.
 */
#include "model/sqlite/SqliteDatabase.h"

#include "model/sqlite/SqliteStatement.h"
#include "support/StdoutCapture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SqliteDatabase, AFailedCloseIsLogged)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.db"));
    QFile(path).open(QIODevice::WriteOnly);
    auto database = SqliteDatabase::open(path);
    ASSERT_TRUE(database.ok());
    ASSERT_TRUE(database->execute(QStringLiteral("CREATE TABLE t (x); INSERT INTO t VALUES (1);")));
    auto statement = database->prepare(QStringLiteral("SELECT x FROM t;"));
    ASSERT_TRUE(statement.ok());
    // The statement is stepped onto its row and kept alive, so it is still unfinalized when the
    // database is closed below.
    ASSERT_TRUE(*statement->step());

    StdoutCapture output;
    // The close is attempted with the statement open, so SQLite refuses it and the one captured
    // line carries its message.
    database->close();
    EXPECT_EQ(output.lines(),
              QStringList {QStringLiteral("Failed to close the database %1: unable to close due "
                                          "to unfinalized statements or unfinished backups")
                               .arg(path)});
    // The statement still reads, and closing it ends the connection for good.
    EXPECT_EQ(statement->number(0), 1);
}
