#include "ImagesFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ImagesFolder::ImagesFolder(QString path)
    : m_path(std::move(path))
{ }

bool ImagesFolder::isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/')
        && !name.contains(QChar(u'\0'));
}

QString ImagesFolder::derivedThumbnailName(const QString &imageFileName)
{
    const qsizetype dot = imageFileName.lastIndexOf(u'.');
    return (dot < 0 ? imageFileName : imageFileName.left(dot)) + QStringLiteral("_thumb.jpg");
}

std::optional<QString> ImagesFolder::filePath(const QString &name) const
{
    if (!isPlainFileName(name))
        return std::nullopt;
    return m_path + u'/' + name;
}

std::optional<QByteArray> ImagesFolder::readFile(const QString &name) const
{
    const auto path = filePath(name);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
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
    QFile file(*path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return Error {file.errorString()};
    // A file that could not be written whole is removed: no empty or cut file stays behind.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.close();
        file.remove();
        return Error {error};
    }
    return {};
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
    if (!folder.isDir() || !folder.isReadable())
        return std::nullopt;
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
