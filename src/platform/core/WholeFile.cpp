#include "WholeFile.h"

#include <QFileInfo>
#include <QSaveFile>

namespace WholeFile {

Expected<void> replace(const QString &path, const QByteArray &bytes,
                       QFile::Permissions newFilePermissions)
{
    const bool creating = !QFileInfo::exists(path);
    // The new content goes to a file of its own, removed unless it is committed.
    QSaveFile file(path);
    // Unbuffered, so that a write the disk refuses fails then, not unnoticed in a flush at
    // commit, which would put an empty file in the old one's place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        || (creating && !file.setPermissions(newFilePermissions)))
        return Error {file.errorString()};
    if (Expected<void> written = write(file, bytes); !written)
        return written;
    if (!file.commit())
        return Error {file.errorString()};
    return {};
}

Expected<void> write(QFileDevice &file, const QByteArray &bytes)
{
    // A disk that takes only part of a write reports no error for it: the rest is written
    // again, and the write the disk refuses says why.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return Error {file.errorString()};
        done += written;
    }
    return {};
}

} // namespace WholeFile
