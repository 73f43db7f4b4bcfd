#pragma once

#include "PasteboardItemDataProvider.h"
#include "model/images/ImageFileType.h"

#include <QByteArray>
#include <QString>

#include <optional>

class ImagesFolder;

// Serves an image entry's picture as PNG, JPEG or TIFF. The stored bytes go out unchanged when
// they already are in the asked format; otherwise they are decoded and encoded anew, only when a
// drop target asks. It offers the image's own format and PNG, which most applications take
// (PNG alone for an image of any other kind).
class ClipboardImagePasteboardDataProvider final : public PasteboardItemDataProvider
{
public:
    using SourceType = ImageFileType;
    // The most memory one decoded picture may take.
    static constexpr int decodeLimitMiB = 256;

    // The folder must outlive the provider.
    ClipboardImagePasteboardDataProvider(const ImagesFolder &folder,
                                         std::optional<QString> imageFileName,
                                         std::optional<QByteArray> inlineImageData);

    QStringList advertisedTypes() const override;
    std::optional<QByteArray> provideData(const QString &type) const override;

    // Worked out on first use: by the file name's extension when there is a file name, else
    // by the bytes in memory.
    SourceType sourceType() const;

    static SourceType imageSourceType(const QString &fileName);
    static SourceType imageSourceType(const QByteArray &imageData);
    // The image's first frame encoded as mimeType ("image/jpeg" at quality 90, "image/png",
    // "image/tiff"); none when the bytes hold no image or it cannot be encoded.
    static std::optional<QByteArray> transcodeImage(const QByteArray &bytes,
                                                    const QString &mimeType);

private:
    std::optional<QByteArray> sourceBytes() const;

    const ImagesFolder &m_folder;
    const std::optional<QString> m_imageFileName;
    const std::optional<QByteArray> m_inlineImageData;
    mutable std::optional<SourceType> m_sourceType;
};
