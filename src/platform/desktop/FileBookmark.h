#pragma once

#include "platform/core/Expected.h"

#include <QByteArray>
#include <QString>

// A durable reference to a file: opaque bytes that find the file again at its path, or after it
// was replaced or renamed within its folder.
namespace FileBookmark {

struct Resolved
{
    QString path;
    // The file was found, but not as the bookmark recorded it: make a new bookmark.
    bool stale = false;
};

// Bookmarks the file at path; fails when it cannot be examined.
Expected<QByteArray> create(const QString &path);
// Finds the bookmarked file; fails for bytes that are no bookmark or a file that is gone.
Expected<Resolved> resolve(const QByteArray &bookmark);

} // namespace FileBookmark
