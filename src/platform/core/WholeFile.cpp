#include "WholeFile.h"

#include <QFileInfo>
#include <QSaveFile>

namespace WholeFile {

Expected<void> replace(const QString &path, const QByteArray &bytes,
                       QFile::Permissions newFilePermissions)
{
    const bool creating = !QFileInfo::exists(path);
    QSaveFile file(path);
    // Unbuffered, so that a write the disk refuses fails then, not unnoticed in a flush at
    // commit, which would put an empty file in the old one's place.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        && (!creating || file.setPermissions(newFilePermissions))
        && file.write(bytes) == bytes.size() && file.commit()) {
        return {};
    }
    const QString error = file.errorString();
    file.cancelWriting();
    return Error {error};
}

} // namespace WholeFile
