/*
 * Sorts image files into one of four kinds, either by the file name's extension or by reading the
 * bytes' header with QImageReader, and gives each kind its MIME type and its name for the log.
 */
#include "ImageFileType.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

ImageFileType imageFileType(const QString &fileName)
{
    // The suffix is what follows the last dot: "shot.TIF" gives "tif", hence TIFF; a name without
    // a dot gives an empty suffix and unknown.
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return ImageFileType::jpeg;
    if (extension == QLatin1String("png"))
        return ImageFileType::png;
    if (extension == QLatin1String("tif") || extension == QLatin1String("tiff"))
        return ImageFileType::tiff;
    return ImageFileType::unknown;
}

ImageFileType imageDataType(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Format names come from Qt's image plugins; any format other than these three, or none
    // recognized, is unknown.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format == "jpeg")
        return ImageFileType::jpeg;
    if (format == "png")
        return ImageFileType::png;
    if (format == "tiff")
        return ImageFileType::tiff;
    return ImageFileType::unknown;
}

QString mimeType(ImageFileType type)
{
    switch (type) {
    case ImageFileType::jpeg:
        return QStringLiteral("image/jpeg");
    case ImageFileType::png:
        return QStringLiteral("image/png");
    case ImageFileType::tiff:
        return QStringLiteral("image/tiff");
    case ImageFileType::unknown:
        break;
    }
    return {};
}

QString toString(ImageFileType type)
{
    switch (type) {
    case ImageFileType::jpeg:
        return QStringLiteral("jpeg");
    case ImageFileType::png:
        return QStringLiteral("png");
    case ImageFileType::tiff:
        return QStringLiteral("tiff");
    case ImageFileType::unknown:
        break;
    }
    return QStringLiteral("unknown");
}
