#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QSize>

#include <random>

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

// A picture like a photo: smooth shading with the grain of a camera sensor, which JPEG stores in
// a fraction of what PNG takes.
inline QImage photoLikeImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    std::mt19937 random(11);
    std::uniform_int_distribution grain(-12, 12);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const auto channel = [&](int base) { return qBound(0, base + grain(random), 255); };
            line[x] = qRgb(channel(40 + 160 * x / size.width()),
                           channel(90 + 100 * y / size.height()), channel(150));
        }
    }
    return image;
}
