#include "ClipboardImagePasteboardDataProvider.h"

#include "model/images/ImagesFolder.h"
#include "platform/clipboard/PasteboardType.h"
#include "platform/core/DragPasteDebugLog.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

using SourceType = ClipboardImagePasteboardDataProvider::SourceType;

namespace {

// Image readers are told to allocate no more than this for one picture.
constexpr int decodeLimitMb = 512;

QString mimeTypeOf(SourceType type)
{
    switch (type) {
    case SourceType::jpeg:
        return PasteboardType::jpeg;
    case SourceType::png:
        return PasteboardType::png;
    case SourceType::tiff:
        return PasteboardType::tiff;
    case SourceType::unknown:
        break;
    }
    return {};
}

} // namespace

QString toString(SourceType type)
{
    switch (type) {
    case SourceType::jpeg:
        return QStringLiteral("jpeg");
    case SourceType::png:
        return QStringLiteral("png");
    case SourceType::tiff:
        return QStringLiteral("tiff");
    case SourceType::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

ClipboardImagePasteboardDataProvider::ClipboardImagePasteboardDataProvider(
    const ImagesFolder &folder, std::optional<QString> imageFileName,
    std::optional<QByteArray> inlineImageData)
    : m_folder(folder)
    , m_imageFileName(std::move(imageFileName))
    , m_inlineImageData(std::move(inlineImageData))
{ }

SourceType ClipboardImagePasteboardDataProvider::imageSourceType(const QString &fileName)
{
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return SourceType::jpeg;
    if (extension == QLatin1String("png"))
        return SourceType::png;
    if (extension == QLatin1String("tif") || extension == QLatin1String("tiff"))
        return SourceType::tiff;
    return SourceType::unknown;
}

SourceType ClipboardImagePasteboardDataProvider::imageSourceType(const QByteArray &imageData)
{
    QBuffer buffer;
    buffer.setData(imageData);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format == "jpeg")
        return SourceType::jpeg;
    if (format == "png")
        return SourceType::png;
    if (format == "tiff")
        return SourceType::tiff;
    return SourceType::unknown;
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
    return {type == SourceType::unknown ? PasteboardType::png : mimeTypeOf(type)};
}

std::optional<QByteArray>
ClipboardImagePasteboardDataProvider::transcodeImage(const QByteArray &bytes,
                                                     const QString &mimeType)
{
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(decodeLimitMb);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;

    QByteArray encoded;
    QBuffer output(&encoded);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, mimeType.mid(qsizetype(sizeof "image/") - 1).toLatin1());
    if (mimeType == PasteboardType::jpeg)
        writer.setQuality(90);
    if (!writer.write(image))
        return std::nullopt;
    return encoded;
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
    if (mimeTypeOf(sourceType()) == type) {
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
