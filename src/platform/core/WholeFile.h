#pragma once

#include "platform/core/Expected.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// Writing a file that must never be found cut short: its new content is written beside it,
// flushed to the disk, and only then takes its place. A write the disk refuses at any point (a
// full disk) leaves the file as it was.
namespace WholeFile {

// Replaces the file at path with bytes, or fails, saying why, leaving it as it was. A file that
// exists keeps its permissions; a new one gets newFilePermissions before any byte is written.
Expected<void> replace(const QString &path, const QByteArray &bytes,
                       QFile::Permissions newFilePermissions);

// Writes all of bytes to a file opened without buffering, or fails with the system's reason
// ("No space left on device"), also where the disk took only the start of them.
Expected<void> write(QFileDevice &file, const QByteArray &bytes);

} // namespace WholeFile
