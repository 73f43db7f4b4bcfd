#include "ImageFileWriter.h"

#include "ImageCodec.h"
#include "ImageFileType.h"
#include "ImagesFolder.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"

#include <QImage>
#include <QUuid>

namespace {
// The image as a TIFF file holds it: the bytes themselves when they are TIFF already or hold no
// image to encode, else the image encoded as TIFF.
QByteArray tiffBytes(const QByteArray &bytes, const std::optional<QImage> &image)
{
    if (!image || imageDataType(bytes) == ImageFileType::tiff)
        return bytes;
    return ImageCodec::encode(*image, "tiff").value_or(bytes);
}
} // namespace

ImageFileWriter::ImageFileWriter(const ImagesFolder &folder, const UserDefaults &defaults,
                                 const Clock &clock)
    : m_folder(folder)
    , m_defaults(defaults)
    , m_clock(clock)
{ }

ImageFileWriter::Format ImageFileWriter::storageFormat(const UserDefaults &defaults)
{
    const QString value
        = defaults.stringValue(QStringLiteral("image.storage.format")).value_or(QString());
    if (value == u"png")
        return Format::png;
    if (value == u"tiff")
        return Format::tiff;
    return Format::jpeg;
}

Expected<ImageFileWriter::SavedImage> ImageFileWriter::saveImage(const QByteArray &bytes) const
{
    const QString baseName = newBaseName();
    // Decoded once, for both the image file and the thumbnail.
    const std::optional<QImage> image = ImageCodec::decode(bytes);
    const Expected<QString> imageFileName = writeImageFile(baseName, bytes, image);
    // A thumbnail only ever goes with an image file, so a failed save leaves nothing behind.
    if (!imageFileName)
        return imageFileName.error();
    return SavedImage {*imageFileName, image ? writeThumbnail(baseName, *image) : std::nullopt};
}

QString ImageFileWriter::newBaseName() const
{
    const QString time
        = m_clock.now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    const QString unique = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
    return time + u'_' + unique;
}

Expected<QString> ImageFileWriter::writeImageFile(const QString &baseName, const QByteArray &bytes,
                                                  const std::optional<QImage> &image) const
{
    const Format format = storageFormat(m_defaults);
    if (format == Format::tiff)
        return writeTIFF(baseName, tiffBytes(bytes, image),
                         QStringLiteral("Failed to save TIFF image: "));

    // A PNG copied is kept as it came, with its colour and text chunks: it is never encoded
    // again.
    const bool copiedPNG = imageDataType(bytes) == ImageFileType::png;
    // JPEG has no transparency and would turn transparent parts black: such an image is kept as
    // PNG, and its file name says so.
    bool png = format == Format::png || (image && ImageCodec::hasTransparency(*image));
    std::optional<QByteArray> encoded;
    if (image && png) {
        encoded = copiedPNG ? bytes : ImageCodec::encode(*image, "png");
    } else if (image) {
        encoded = ImageCodec::encode(*image, "jpeg", kJPEGQuality);
        // JPEG blurs the sharp edges of text and lines and gains little on flat colours: a
        // screenshot is kept as PNG, lossless, unless its JPEG is clearly smaller, as a photo's
        // is. A PNG copied is kept as it came; another encoding stops as soon as it is too long
        // to be kept.
        if (encoded) {
            const qint64 bound = encoded->size() * kPNGToJPEGSizeRatio;
            std::optional<QByteArray> lossless;
            if (copiedPNG && bytes.size() <= bound)
                lossless = bytes;
            else
                lossless = ImageCodec::encode(*image, "png", -1, bound);
            if (lossless) {
                encoded = std::move(lossless);
                png = true;
            }
        }
    }
    const QString name = baseName + (png ? QStringLiteral(".png") : QStringLiteral(".jpg"));
    if (encoded && m_folder.writeFile(name, *encoded).ok())
        return name;
    logLine(png ? QStringLiteral("Failed to save image as PNG, fallback to TIFF")
                : QStringLiteral("Failed to save image as JPEG, fallback to TIFF"));
    return writeTIFF(baseName, tiffBytes(bytes, image),
                     QStringLiteral("Failed to save fallback TIFF image: "));
}

Expected<QString> ImageFileWriter::writeTIFF(const QString &baseName, const QByteArray &bytes,
                                             const QString &failurePrefix) const
{
    const QString name = baseName + QStringLiteral(".tiff");
    const Expected<void> written = m_folder.writeFile(name, bytes);
    if (!written) {
        logLine(failurePrefix + written.error().description);
        return written.error();
    }
    return name;
}

std::optional<QString> ImageFileWriter::writeThumbnail(const QString &baseName,
                                                       const QImage &image) const
{
    const QImage thumbnail = std::max(image.width(), image.height()) > kThumbnailMaxPixelSize
        ? image.scaled(kThumbnailMaxPixelSize, kThumbnailMaxPixelSize, Qt::KeepAspectRatio,
                       Qt::SmoothTransformation)
        : image;
    // A thumbnail with transparent pixels stays PNG: JPEG would turn them black in the list.
    const bool transparent = ImageCodec::hasTransparency(thumbnail);
    const std::optional<QByteArray> encoded = transparent
        ? ImageCodec::encode(thumbnail, "png")
        : ImageCodec::encode(thumbnail, "jpeg", kThumbnailJPEGQuality);
    if (!encoded)
        return std::nullopt;
    const QString name
        = baseName + (transparent ? QStringLiteral("_thumb.png") : QStringLiteral("_thumb.jpg"));
    const Expected<void> written = m_folder.writeFile(name, *encoded);
    if (!written) {
        logLine(QStringLiteral("Failed to save thumbnail: ") + written.error().description);
        return std::nullopt;
    }
    return name;
}
