/*
 * Creates and resolves bookmarks that find a file again by its path and by its device and inode
 * numbers. create cleans the path, stats it and encodes the path and identity. resolve decodes a
 * bookmark and checks whether the path still exists and whether its identity matches. When the
 * path is gone, it searches the same folder for an entry with the recorded identity, which finds a
 * file renamed within its folder. Every decoded path must pass isLookupPath before any system call
 * sees it.
 */
#include "FileBookmark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>

// A bookmark is the magic "LKBM1" followed by a compact JSON object: the absolute "path" and
// the "dev" and "ino" numbers (as decimal texts, which keep all 64 bits) of the file it named.
namespace FileBookmark {

namespace {
const QByteArray kMagic = QByteArrayLiteral("LKBM1");

struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;

    bool operator==(const FileIdentity &) const = default;
};

struct Bookmark
{
    QString path;
    FileIdentity identity;
};

FileIdentity identityOf(const struct stat &info)
{
    return {static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino)};
}

std::optional<FileIdentity> identityAt(const QString &path)
{
    struct stat info
    {
    };
    // stat follows symbolic links, so the identity is that of the link's target.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

Error notABookmark()
{
    return Error {QStringLiteral("The bookmark data is not in a form this system can read.")};
}

// Only a clean absolute path is examined, so a bookmark cannot send the lookup anywhere its
// text does not plainly say (a NUL would cut the path short at the system call).
bool isLookupPath(const QString &path)
{
    // Equality with the cleaned path refuses ".", ".." and doubled slashes. For example, "/a/../b"
    // cleans to "/b" and is refused.
    return QDir::isAbsolutePath(path) && QDir::cleanPath(path) == path && !path.contains(QChar(0));
}

std::optional<quint64> parseNumber(const QJsonValue &value)
{
    bool ok = false;
    // The numbers are stored as JSON strings because JSON numbers are doubles and would lose bits
    // above 2^53; a non-string value fails.
    const quint64 number = value.toString().toULongLong(&ok);
    return value.isString() && ok ? std::optional(number) : std::nullopt;
}

std::optional<Bookmark> decode(const QByteArray &bytes)
{
    if (!bytes.startsWith(kMagic))
        return std::nullopt;
    QJsonParseError error;
    // The JSON text starts right after the magic prefix.
    const QJsonDocument document = QJsonDocument::fromJson(bytes.mid(kMagic.size()), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue path = object.value(QStringLiteral("path"));
    const auto device = parseNumber(object.value(QStringLiteral("dev")));
    const auto inode = parseNumber(object.value(QStringLiteral("ino")));
    // Every field is required; a bookmark missing any one of them is not read.
    if (!path.isString() || !isLookupPath(path.toString()) || !device || !inode)
        return std::nullopt;
    return Bookmark {path.toString(), {*device, *inode}};
}

// The entry of folder (not looking inside sub-folders) that is the file with identity.
std::optional<QString> findInFolder(const QString &folder, const FileIdentity &identity)
{
    // closedir runs on every return path through the unique_ptr deleter.
    const std::unique_ptr<DIR, int (*)(DIR *)> directory(
        ::opendir(QFile::encodeName(folder).constData()), &::closedir);
    if (!directory)
        return std::nullopt;
    const int folderDescriptor = ::dirfd(directory.get());
    while (const dirent *entry = ::readdir(directory.get())) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat info
        {
        };
        // Entries are examined relative to the open folder without following links, so a link's
        // own identity is compared. Entries that cannot be examined are skipped.
        if (::fstatat(folderDescriptor, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // The first match in readdir order is returned.
        if (identityOf(info) == identity)
            return QDir(folder).filePath(QFile::decodeName(entry->d_name));
    }
    return std::nullopt;
}
} // namespace

Expected<QByteArray> create(const QString &path)
{
    // A relative path is made absolute against the current directory. An empty path becomes an
    // empty string, which isLookupPath refuses.
    const QString absolute
        = path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!isLookupPath(absolute))
        return Error {QStringLiteral("Cannot bookmark \"%1\": it is no file path.").arg(path)};
    const QByteArray encoded = QFile::encodeName(absolute);
    struct stat info
    {
    };
    if (::stat(encoded.constData(), &info) != 0) {
        // errno is saved at once, before later calls can change it.
        const int code = errno;
        return Error {QStringLiteral("Cannot examine the file \"%1\": %2")
                          .arg(absolute, QString::fromLocal8Bit(std::strerror(code)))};
    }
    const FileIdentity identity = identityOf(info);
    const QJsonObject object {{QStringLiteral("path"), absolute},
                              {QStringLiteral("dev"), QString::number(identity.device)},
                              {QStringLiteral("ino"), QString::number(identity.inode)}};
    return kMagic + QJsonDocument(object).toJson(QJsonDocument::Compact);
}

Expected<Resolved> resolve(const QByteArray &bookmark)
{
    const auto decoded = decode(bookmark);
    if (!decoded)
        return notABookmark();
    // An existing path is returned even when its identity differs. The flag is then true, for
    // example when another file has taken the name.
    if (const auto found = identityAt(decoded->path))
        return Resolved {decoded->path, *found != decoded->identity};
    const QFileInfo original(decoded->path);
    // Only the original folder is searched, so a file moved to another folder is not found.
    if (const auto moved = findInFolder(original.path(), decoded->identity))
        return Resolved {*moved, true};
    return Error {QStringLiteral("The file \"%1\" no longer exists.").arg(decoded->path)};
}

} // namespace FileBookmark
