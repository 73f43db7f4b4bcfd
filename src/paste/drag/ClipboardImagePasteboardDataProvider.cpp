#include "ClipboardImagePasteboardDataProvider.h"

#include "model/images/ImageCodec.h"
#include "model/images/ImagesFolder.h"
#include "platform/clipboard/PasteboardType.h"
#include "platform/core/DragPasteDebugLog.h"

using SourceType = ClipboardImagePasteboardDataProvider::SourceType;

ClipboardImagePasteboardDataProvider::ClipboardImagePasteboardDataProvider(
    const ImagesFolder &folder, std::optional<QString> imageFileName,
    std::optional<QByteArray> inlineImageData)
    : m_folder(folder)
    , m_imageFileName(std::move(imageFileName))
    , m_inlineImageData(std::move(inlineImageData))
{ }

SourceType ClipboardImagePasteboardDataProvider::imageSourceType(const QString &fileName)
{
    return imageFileType(fileName);
}

SourceType ClipboardImagePasteboardDataProvider::imageSourceType(const QByteArray &imageData)
{
    return imageDataType(imageData);
}

SourceType ClipboardImagePasteboardDataProvider::sourceType() const
{
    if (!m_sourceType) {
        if (m_imageFileName)
            m_sourceType = imageSourceType(*m_imageFileName);
        else if (m_inlineImageData)
            m_sourceType = imageSourceType(*m_inlineImageData);
        else
            m_sourceType = SourceType::unknown;
    }
    return *m_sourceType;
}

QStringList ClipboardImagePasteboardDataProvider::advertisedTypes() const
{
    const SourceType type = sourceType();
    if (type == SourceType::unknown || type == SourceType::png)
        return {PasteboardType::png};
    return {mimeType(type), PasteboardType::png};
}

std::optional<QByteArray>
ClipboardImagePasteboardDataProvider::transcodeImage(const QByteArray &bytes,
                                                     const QString &mimeType)
{
    // The limit is checked for this picture alone, from its header: the decoder's own limit is
    // process-wide and also guards capture.
    const std::optional<QImage> image = ImageCodec::decode(bytes, decodeLimitMiB);
    if (!image)
        return std::nullopt;
    const QByteArray format = mimeType.mid(qsizetype(sizeof "image/") - 1).toLatin1();
    return ImageCodec::encode(*image, format.constData(),
                              mimeType == PasteboardType::jpeg ? 90 : -1);
}

std::optional<QByteArray> ClipboardImagePasteboardDataProvider::sourceBytes() const
{
    if (m_imageFileName) {
        // Names from the store reach the disk only through the folder's plain-name guard.
        std::optional<QByteArray> bytes = m_folder.readFile(*m_imageFileName);
        if (bytes) {
            dragPasteDebugLog([&] {
                return QStringLiteral("drag provider loaded source file name=") + *m_imageFileName
                    + QStringLiteral(" bytes=") + QString::number(bytes->size());
            });
        }
        return bytes;
    }
    if (m_inlineImageData) {
        dragPasteDebugLog([&] {
            return QStringLiteral("drag provider using inline source bytes=")
                + QString::number(m_inlineImageData->size());
        });
    }
    return m_inlineImageData;
}

std::optional<QByteArray>
ClipboardImagePasteboardDataProvider::provideData(const QString &type) const
{
    if (type != PasteboardType::png && type != PasteboardType::jpeg && type != PasteboardType::tiff)
        return std::nullopt;
    dragPasteDebugLog([&] {
        return QStringLiteral("drag provider requested type=") + type
            + QStringLiteral(" sourceType=") + toString(sourceType());
    });
    const std::optional<QByteArray> source = sourceBytes();
    if (!source)
        return std::nullopt;

    const QString name = type.mid(qsizetype(sizeof "image/") - 1);
    if (mimeType(sourceType()) == type) {
        dragPasteDebugLog([&] {
            return QStringLiteral("drag provider served native ") + name + QStringLiteral(" bytes=")
                + QString::number(source->size());
        });
        return source;
    }
    std::optional<QByteArray> transcoded = transcodeImage(*source, type);
    if (transcoded) {
        dragPasteDebugLog([&] {
            return QStringLiteral("drag provider transcoded -> ") + name + QStringLiteral(" bytes=")
                + QString::number(transcoded->size());
        });
    }
    return transcoded;
}
