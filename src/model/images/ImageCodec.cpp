/*
 * Reads images from memory through QImageReader, writes them through QImageWriter into a buffer
 * that can cap the output's size, and checks images for pixels that are not fully opaque.
 */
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
    // E.g. 8000 × 6000 pixels × 4 bytes is about 183 MiB, refused under a 128 MiB limit; qint64
    // keeps the product from overflowing, and a header whose size cannot be read skips the check.
    if (allocationLimitMiB > 0 && size.isValid()
        && qint64(size.width()) * size.height() * 4 > qint64(allocationLimitMiB) * 1024 * 1024)
        return std::nullopt;
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

namespace {
// A buffer that refuses to grow past a limit: an encoder writing into it fails there.
class BoundedBuffer final : public QBuffer
{
public:
    BoundedBuffer(QByteArray *bytes, qint64 limit)
        : QBuffer(bytes)
        , m_limit(limit)
    { }

protected:
    qint64 writeData(const char *data, qint64 length) override
    {
        // Returning -1 fails the write, so the encoder gives up; a limit of 0 or less bounds
        // nothing.
        if (m_limit > 0 && pos() + length > m_limit)
            return -1;
        return QBuffer::writeData(data, length);
    }

private:
    const qint64 m_limit;
};
} // namespace

std::optional<QByteArray> encode(const QImage &image, const char *format, int quality,
                                 qint64 maxBytes)
{
    QByteArray bytes;
    BoundedBuffer buffer(&bytes, maxBytes);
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
    // Converted so that each pixel reads as one QRgb with its alpha, whatever the source format.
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
