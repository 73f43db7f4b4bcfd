/*
 * Moves an unusable history file out of the way without deleting it. The caller first gets a free
 * name from asideName (path, marker and UTC time), then passes it to setAside. anyIn later tells
 * whether a folder holds any file moved this way.
 */
#include "DamagedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kMarker = QStringLiteral(".damaged-");
} // namespace

namespace DamagedFile {

QString asideName(const QString &filePath, const QDateTime &now)
{
    const QString base
        = filePath + kMarker + now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    // A second file set aside within the same second gets a counter: with base B, the names B,
    // B-2, B-3 are tried in turn until one is free.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + u'-' + QString::number(n);
    return name;
}

Expected<void> setAside(const QString &filePath, const QString &newName,
                        const QStringList &companionSuffixes)
{
    QFile file(filePath);
    if (!file.rename(newName))
        return Error {QStringLiteral("the damaged file cannot be set aside: ")
                      + file.errorString()};
    for (const QString &suffix : companionSuffixes) {
        // Missing companions are skipped, and only the rename of the main file decides the result.
        if (QFileInfo::exists(filePath + suffix))
            QFile::rename(filePath + suffix, newName + suffix);
    }
    return {};
}

bool anyIn(const QString &folder)
{
    // Hidden and system files count too, and the marker may appear anywhere in the name.
    return !QDir(folder)
                .entryList({u'*' + kMarker + u'*'}, QDir::Files | QDir::Hidden | QDir::System)
                .isEmpty();
}

} // namespace DamagedFile
