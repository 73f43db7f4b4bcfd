#pragma once

#include "platform/core/Expected.h"

#include <QFile>
#include <QString>

#include <memory>

// Opening a file whose name says nothing sure about what is there: only a regular file is
// opened, without waiting (a FIFO, a device or a socket in its place is refused before anything
// is read from it), without following a link at its last component, and only up to a size.
namespace RegularFile {

// The file, opened for reading; fails, saying why, when it is not a regular file, is a link, is
// larger than maxBytes or cannot be opened.
Expected<std::unique_ptr<QFile>> open(const QString &path, qint64 maxBytes);

} // namespace RegularFile
