/*
 * Maps names from the history onto one folder and does every read, write, listing and removal
 * there. A read passes three layers: readablePath checks the name, resolves links, keeps the
 * result inside the folder and checks type and size; openFile opens that path again under the same
 * limit; readFile reads what was opened. A write replaces a file whole or leaves none, and
 * removals ignore failures. The only state is the folder path given at construction.
 */
#include "ImagesFolder.h"

#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"
#include "platform/core/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {
QString mebibytes(qint64 bytes)
{
    // Whole mebibytes, rounded down: 512 MiB gives "512", 4 MiB gives "4".
    return QString::number(bytes / (1024 * 1024));
}
} // namespace

ImagesFolder::ImagesFolder(QString path)
    : m_path(std::move(path))
{ }

bool ImagesFolder::isPlainFileName(const QString &name)
{
    // Only these exact cases are refused: "..x" or a name with a backslash counts as plain, while
    // "a/b" and "" do not.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/')
        && !name.contains(QChar(u'\0'));
}

QString ImagesFolder::derivedThumbnailName(const QString &imageFileName)
{
    // The last dot ends the stem: "shot.v2.png" gives "shot.v2_thumb.jpg"; a name without a dot is
    // kept whole, so "shot" gives "shot_thumb.jpg".
    const qsizetype dot = imageFileName.lastIndexOf(u'.');
    return (dot < 0 ? imageFileName : imageFileName.left(dot)) + QStringLiteral("_thumb.jpg");
}

std::optional<QString> ImagesFolder::filePath(const QString &name) const
{
    if (!isPlainFileName(name))
        return std::nullopt;
    return m_path + u'/' + name;
}

Expected<QString> ImagesFolder::readablePath(const QString &name, qint64 maxBytes) const
{
    const auto path = filePath(name);
    if (!path)
        return Error {QStringLiteral("it is not a plain file name")};
    // Every link is followed, and Qt gives an empty path when the target is missing, so a dangling
    // link ends here too.
    const QString resolved = QFileInfo(*path).canonicalFilePath();
    // Neither the file nor what a link names is there: nothing to read, nothing to report.
    if (resolved.isEmpty())
        return Error {QStringLiteral("it does not exist")};
    const auto refuse = [&name](const QString &reason) -> Expected<QString> {
        logLine(
            QStringLiteral("Not reading %1 in the images folder: %2").arg(logValue(name), reason));
        return Error {reason};
    };
    const QString folder = QFileInfo(m_path).canonicalFilePath();
    // Both sides are resolved, so a folder reached through a link still matches; the added slash
    // keeps a sibling such as "images2" from passing for "images", and the folder itself never
    // matches.
    if (folder.isEmpty() || !resolved.startsWith(folder + u'/'))
        return refuse(QStringLiteral("it links out of the folder"));
    struct stat status = {};
    // A stat failure after resolving counts as a missing file and, like one, is not logged.
    if (::stat(QFile::encodeName(resolved).constData(), &status) != 0)
        return Error {QStringLiteral("it does not exist")};
    if (!S_ISREG(status.st_mode))
        return refuse(QStringLiteral("it is not a regular file"));
    if (status.st_size > maxBytes)
        return refuse(QStringLiteral("it is larger than the %1 MiB such a file can hold")
                          .arg(mebibytes(maxBytes)));
    return resolved;
}

std::unique_ptr<QFile> ImagesFolder::openFile(const QString &name, qint64 maxBytes) const
{
    const Expected<QString> path = readablePath(name, maxBytes);
    if (!path)
        return nullptr;
    // Opened under the same rules again: what is there may have been replaced since the check.
    Expected<std::unique_ptr<QFile>> file = RegularFile::open(*path, maxBytes);
    // readablePath has already logged its own refusals; only the open's own failure is logged
    // here.
    if (!file) {
        logLine(QStringLiteral("Not reading %1 in the images folder: %2")
                    .arg(logValue(name), file.error().description));
        return nullptr;
    }
    return std::move(*file);
}

std::optional<QByteArray> ImagesFolder::readFile(const QString &name, qint64 maxBytes) const
{
    const std::unique_ptr<QFile> file = openFile(name, maxBytes);
    if (!file)
        return std::nullopt;
    // No more than the size the file had when it was opened, even when it grows meanwhile.
    QByteArray bytes = file->read(file->size());
    // A failed read gives none, never part of the file.
    if (file->error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

qint64 ImagesFolder::fileSize(const QString &name) const
{
    const auto path = filePath(name);
    if (!path)
        return 0;
    const QFileInfo info(*path);
    return info.isFile() ? info.size() : 0;
}

Expected<void> ImagesFolder::writeFile(const QString &name, const QByteArray &bytes) const
{
    const auto path = filePath(name);
    if (!path)
        return Error {QStringLiteral("\"%1\" is not a plain file name").arg(name)};
    // Truncate empties an existing file; the owner-only permissions apply only when the file is
    // created.
    QFile file(*path);
    // Unbuffered: a write the disk refuses fails then, saying why.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return Error {file.errorString()};
    // A file that could not be written whole is removed: no empty or cut file stays behind.
    Expected<void> written = WholeFile::write(file, bytes);
    if (!written) {
        file.close();
        file.remove();
    }
    return written;
}

void ImagesFolder::removeFile(const QString &name) const
{
    const auto path = filePath(name);
    if (path && QFileInfo::exists(*path))
        QFile::remove(*path);
}

std::optional<QStringList> ImagesFolder::entryNames() const
{
    const QFileInfo folder(m_path);
    // None sets a missing or unreadable folder apart from an empty one, which gives an empty list.
    if (!folder.isDir() || !folder.isReadable())
        return std::nullopt;
    // Hidden and System bring in dot files and broken links, so every entry is listed;
    // NoDotAndDotDot drops only "." and "..".
    return QDir(m_path).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
}

void ImagesFolder::removeEntry(const QString &name) const
{
    const auto path = filePath(name);
    if (!path)
        return;
    const QFileInfo info(*path);
    // A link is removed itself, never what it points to.
    if (info.isDir() && !info.isSymLink())
        QDir(*path).removeRecursively();
    else
        QFile::remove(*path);
}
