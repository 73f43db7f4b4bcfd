/*
 * Builds the two kinds of SQLite maintenance error and turns each into a message: an open failure
 * names the path, and an execute failure quotes the SQL and the message.
 */
#include "SQLiteMaintenanceError.h"

#include <utility>

SQLiteMaintenanceError SQLiteMaintenanceError::openFailed(QString path)
{
    return {.kind = Kind::openFailed, .path = std::move(path)};
}

SQLiteMaintenanceError SQLiteMaintenanceError::executeFailed(QString sql, QString message)
{
    return {.kind = Kind::executeFailed, .sql = std::move(sql), .message = std::move(message)};
}

QString SQLiteMaintenanceError::errorDescription() const
{
    switch (kind) {
    case Kind::openFailed:
        return QStringLiteral("Failed to open SQLite database at ") + path;
    case Kind::executeFailed:
        return QStringLiteral("Failed to execute SQL '") + sql + QStringLiteral("': ") + message;
    }
    // Reached only when kind holds a value outside both cases; the description is then empty.
    return {};
}
