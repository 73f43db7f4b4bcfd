#pragma once

#include "LruCache.h"
#include "model/ClipboardItem.h"

#include <QImage>
#include <QSize>
#include <QString>

class ImagesFolder;

// The small images of image rows, decoded at the size they are drawn (not at full size) and
// only when a row is drawn, the most recently drawn few hundred kept. The files are named by the
// stored history and are read only as the images folder allows (plain names, regular files of a
// bounded size); a missing or unreadable file gives no image.
class ThumbnailCache
{
public:
    static constexpr std::size_t capacity = 300;
    // The most pixels an image is decoded with from its bytes in memory, on the main thread.
    static constexpr qint64 maximumPixelsFromMemory = 2048 * 2048;

    explicit ThumbnailCache(const ImagesFolder &folder);

    // The entry's image fitted into size (device pixels): its thumbnail file, else its image
    // bytes in memory (when not larger than maximumPixelsFromMemory), else its image file; a
    // null image when none decodes.
    QImage thumbnail(const ClipboardItem &item, const QSize &size);

private:
    QImage decodeFile(const QString &name, qint64 maxBytes, const QSize &size) const;

    const ImagesFolder &m_folder;
    LruCache<QString, QImage> m_images;
};
