#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// The standard 36-character text of a UUID, in upper case.
QString uuidText(const QUuid &uuid);
// Reads the 36-character form in either case; anything else (braces included) is no UUID.
std::optional<QUuid> uuidFromText(const QString &text);
