#pragma once

#include "platform/core/Expected.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

class Clock;
class ImagesFolder;
class UserDefaults;

// Writes a new image into the images folder, once, in the format the preference
// "image.storage.format" names, together with a small thumbnail for the history list (JPEG, or
// PNG when it has transparent pixels).
class ImageFileWriter
{
public:
    enum class Format
    {
        jpeg,
        png,
        tiff
    };

    struct SavedImage
    {
        QString imageFileName;
        // None when no thumbnail could be made or written.
        std::optional<QString> thumbnailFileName;
    };

    static constexpr int kJPEGQuality = 90;
    // Under the JPEG preference an image is kept as PNG unless its PNG would be more than this
    // many times the size of its JPEG.
    static constexpr int kPNGToJPEGSizeRatio = 2;
    static constexpr int kThumbnailJPEGQuality = 70;
    static constexpr int kThumbnailMaxPixelSize = 200;

    ImageFileWriter(const ImagesFolder &folder, const UserDefaults &defaults, const Clock &clock);
    virtual ~ImageFileWriter() = default;
    ImageFileWriter(const ImageFileWriter &) = delete;
    ImageFileWriter &operator=(const ImageFileWriter &) = delete;

    // The format the preference picks: "jpeg", "png" or "tiff", compared exactly; anything
    // else, or no value, is JPEG.
    static Format storageFormat(const UserDefaults &defaults);

    // Writes the image file and its thumbnail under a new name. Under the JPEG preference an
    // image with transparent pixels, or whose JPEG would not be clearly smaller than its PNG (a
    // screenshot, unlike a photo), is written as PNG. Bytes that are a PNG are written as they
    // came wherever a PNG is written. The TIFF preference, and a chosen format that cannot be
    // written, keep the image as TIFF: TIFF bytes, and bytes that hold no image, unchanged.
    // Why not, leaving no file behind, when no image file was written.
    // Safe to call from any one thread at a time.
    virtual Expected<SavedImage> saveImage(const QByteArray &bytes) const;

private:
    QString newBaseName() const;
    Expected<QString> writeImageFile(const QString &baseName, const QByteArray &bytes,
                                     const std::optional<QImage> &image) const;
    Expected<QString> writeTIFF(const QString &baseName, const QByteArray &bytes,
                                const QString &failurePrefix) const;
    std::optional<QString> writeThumbnail(const QString &baseName, const QImage &image) const;

    const ImagesFolder &m_folder;
    const UserDefaults &m_defaults;
    const Clock &m_clock;
};
