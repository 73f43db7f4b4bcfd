#pragma once

#include "platform/core/Expected.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The folder of image files and thumbnails. File names come from the stored history, which may
// have been edited or imported, so a name is only ever joined to the folder when it is a plain
// file name: one path component, not "." or "..". Any other name counts as no file. Every
// reader, writer and remover of image files goes through this class.
//
// What stands under a name may have been put there by anyone: a read opens only a regular file,
// reached through links only while they stay inside the folder, and reads no more than an image
// file (or a thumbnail) can hold. Anything else is not read, with a line saying why.
class ImagesFolder
{
public:
    // The most bytes an image file can hold: it is written from one copy (at most 256 MiB,
    // decoded within Qt's 256 MiB allocation limit), and an encoding may come out somewhat
    // larger than the copy.
    static constexpr qint64 maximumImageFileBytes = 512LL * 1024 * 1024;
    // A thumbnail is at most 200 pixels on its longer side.
    static constexpr qint64 maximumThumbnailBytes = 4LL * 1024 * 1024;

    explicit ImagesFolder(QString path);

    const QString &path() const { return m_path; }

    static bool isPlainFileName(const QString &name);
    // The name of an image file without its last extension, followed by "_thumb.jpg".
    static QString derivedThumbnailName(const QString &imageFileName);

    // The path of the named file inside the folder; none for a name that is not plain.
    std::optional<QString> filePath(const QString &name) const;

    // The path to read the named file at, when it may be read with at most maxBytes (see the
    // class comment); otherwise why not. A refusal other than a missing file is logged.
    Expected<QString> readablePath(const QString &name, qint64 maxBytes) const;
    // The named file, opened for reading under the same rules; none when it may not be read.
    std::unique_ptr<QFile> openFile(const QString &name, qint64 maxBytes) const;
    // The whole file under the same rules; none when it may not be read or the read fails.
    std::optional<QByteArray> readFile(const QString &name,
                                       qint64 maxBytes = maximumImageFileBytes) const;
    // The file's size; 0 when the name is not plain or the size cannot be read.
    qint64 fileSize(const QString &name) const;
    // Writes the file, replacing an existing one; a new file is readable by its owner only. A
    // failed write leaves no file of that name.
    Expected<void> writeFile(const QString &name, const QByteArray &bytes) const;
    // Removes the file when it exists; failures are ignored.
    void removeFile(const QString &name) const;

    // The names of everything directly inside the folder; none when it cannot be listed.
    std::optional<QStringList> entryNames() const;
    // Removes the named file, link or sub-folder (with its contents); failures are ignored.
    void removeEntry(const QString &name) const;

private:
    QString m_path;
};
