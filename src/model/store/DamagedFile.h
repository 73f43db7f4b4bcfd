#pragma once

#include "platform/core/Expected.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// A history file that cannot be used as it is is set aside beside its place, never deleted: it
// is renamed to its name followed by ".damaged-" and the time in UTC, so that a later repair
// can still reach what it holds.
namespace DamagedFile {

// A free name for the file set aside at now.
QString asideName(const QString &filePath, const QDateTime &now);

// Renames the file, and each companion file (its name followed by a suffix) that exists, to the
// new name.
Expected<void> setAside(const QString &filePath, const QString &newName,
                        const QStringList &companionSuffixes = {});

// Whether a file of the folder was set aside.
bool anyIn(const QString &folder);

} // namespace DamagedFile
