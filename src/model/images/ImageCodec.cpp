#include "ImageCodec.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace ImageCodec {

std::optional<QImage> decode(const QByteArray &bytes, int allocationLimitMiB)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Qt's own limit is process-wide; this one is checked here, from the size in the header.
    const QSize size = reader.size();
    if (allocationLimitMiB > 0 && size.isValid()
        && qint64(size.width()) * size.height() * 4 > qint64(allocationLimitMiB) * 1024 * 1024)
        return std::nullopt;
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QByteArray> encode(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

bool hasTransparency(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return false;
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (qAlpha(line[x]) < 255)
                return true;
        }
    }
    return false;
}

} // namespace ImageCodec
