#pragma once

#include <QByteArray>
#include <QString>

// The kind of a stored image file, told by its name's extension (compared lower-cased): the one
// rule every reader of the images folder goes by.
enum class ImageFileType
{
    jpeg,
    png,
    tiff,
    unknown
};

// "jpg" and "jpeg" are JPEG, "png" PNG, "tif" and "tiff" TIFF; any other extension, or none,
// is unknown.
ImageFileType imageFileType(const QString &fileName);
// The kind of image the bytes hold, told by their content; unknown for any other.
ImageFileType imageDataType(const QByteArray &bytes);
// "image/jpeg", "image/png" or "image/tiff"; empty for an unknown kind.
QString mimeType(ImageFileType type);
// "jpeg", "png", "tiff" or "unknown", as log lines print it.
QString toString(ImageFileType type);
