#pragma once

#include "platform/core/Expected.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The folder of image files and thumbnails. File names come from the stored history, which may
// have been edited or imported, so a name is only ever joined to the folder when it is a plain
// file name: one path component, not "." or "..". Any other name counts as no file. Every
// reader, writer and remover of image files goes through this class.
class ImagesFolder
{
public:
    explicit ImagesFolder(QString path);

    const QString &path() const { return m_path; }

    static bool isPlainFileName(const QString &name);
    // The name of an image file without its last extension, followed by "_thumb.jpg".
    static QString derivedThumbnailName(const QString &imageFileName);

    // The path of the named file inside the folder; none for a name that is not plain.
    std::optional<QString> filePath(const QString &name) const;

    // The whole file; none when the name is not plain or the file cannot be read.
    std::optional<QByteArray> readFile(const QString &name) const;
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
