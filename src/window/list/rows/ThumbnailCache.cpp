/*
 * Decodes the images of image rows at the size they are drawn and keeps the results in an LRU
 * cache. thumbnail builds a key from the entry id, its content hash and the size, and returns a
 * cached hit if there is one. Otherwise it tries the thumbnail file, then the image bytes in
 * memory, then the full image file, in that order, and stops at the first source that decodes.
 * Every source is decoded through decodeScaled. The result is cached even when it is null.
 */
#include "ThumbnailCache.h"

#include "model/images/ImagesFolder.h"

#include <QBuffer>
#include <QImageReader>

namespace {
QImage decodeScaled(QImageReader &reader, const QSize &size)
{
    const QSize full = reader.size();
    // Asks the reader to decode at the fitted size. For example, 4000x3000 into 200x200 gives
    // 200x150. expandedTo keeps a very thin image from rounding one side down to 0.
    if (full.isValid() && (full.width() > size.width() || full.height() > size.height()))
        reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatio).expandedTo({1, 1}));
    QImage image = reader.read();
    // Some formats ignore setScaledSize and still return the full image, so it is scaled down
    // afterwards.
    if (!image.isNull() && (image.width() > size.width() || image.height() > size.height()))
        image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}
} // namespace

ThumbnailCache::ThumbnailCache(const ImagesFolder &folder)
    : m_folder(folder)
    , m_images(capacity)
{ }

QImage ThumbnailCache::thumbnail(const ClipboardItem &item, const QSize &size)
{
    // The content hash gives changed content a new key. The size in the key keeps each drawn size
    // as its own entry.
    const QString key = item.id.toString(QUuid::WithoutBraces) + QLatin1Char('/') + item.contentHash
        + QLatin1Char('/') + QString::number(size.width()) + QLatin1Char('x')
        + QString::number(size.height());
    if (const QImage *cached = m_images.find(key))
        return *cached;

    QImage image;
    if (item.imageThumbnailFileName)
        image = decodeFile(*item.imageThumbnailFileName, ImagesFolder::maximumThumbnailBytes, size);
    if (image.isNull() && item.imageRepresentation) {
        QBuffer buffer;
        buffer.setData(*item.imageRepresentation);
        QImageReader reader(&buffer);
        // The bytes of an image whose files are still being written: a large one would hold up
        // the window while it is decoded, so its row shows the symbol until its thumbnail is
        // there (the row is drawn again then).
        const QSize full = reader.size();
        // The multiply is done in qint64. For example, 3000x2000 is 6,000,000 pixels, which is
        // more than 2048*2048 (4,194,304), so the call returns early without caching and the next
        // draw tries again.
        if (full.isValid() && qint64(full.width()) * full.height() > maximumPixelsFromMemory)
            return {};
        image = decodeScaled(reader, size);
    }
    if (image.isNull() && item.imageFileName)
        image = decodeFile(*item.imageFileName, ImagesFolder::maximumImageFileBytes, size);
    // A null image is cached too, so a failed decode is not retried for this key until it is
    // evicted.
    m_images.insert(key, image);
    return image;
}

QImage ThumbnailCache::decodeFile(const QString &name, qint64 maxBytes, const QSize &size) const
{
    const std::unique_ptr<QFile> file = m_folder.openFile(name, maxBytes);
    if (!file)
        return {};
    QImageReader reader(file.get());
    return decodeScaled(reader, size);
}
