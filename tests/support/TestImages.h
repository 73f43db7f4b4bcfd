#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QSize>

// Image bytes in the given format, as an outside program would offer or store them.
inline QByteArray encodedImage(const QImage &image, const char *format = "png")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// A plain image of one colour.
inline QByteArray encodedImage(QSize size, QColor color = Qt::darkCyan, const char *format = "png")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return encodedImage(image, format);
}
