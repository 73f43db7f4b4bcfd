#pragma once

#include "platform/core/Expected.h"

#include <QString>

// Why compacting the history database failed.
struct SQLiteMaintenanceError
{
    enum class Kind
    {
        openFailed,
        executeFailed
    };

    static SQLiteMaintenanceError openFailed(QString path);
    static SQLiteMaintenanceError executeFailed(QString sql, QString message);

    QString errorDescription() const;
    Error toError() const { return Error {errorDescription()}; }

    Kind kind = Kind::openFailed;
    // The database file, for openFailed.
    QString path;
    // The statement and SQLite's message, for executeFailed.
    QString sql;
    QString message;
};
