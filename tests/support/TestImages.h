#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSize>
#include <QtEndian>

#include <initializer_list>
#include <random>
#include <utility>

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

// A screenshot of windows full of 14 px text, black on white, on a dark desktop, the way a
// large screen shows a listing.
inline QImage textScreenshot(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 44, 52));
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int window = 0; window < 4; ++window) {
        const QRect frame(window * size.width() / 4 + 20, 40, size.width() / 4 - 40,
                          size.height() - 80);
        painter.fillRect(frame, Qt::white);
        for (int y = frame.top() + 18; y < frame.bottom(); y += 18)
            painter.drawText(frame.left() + 6, y,
                             QStringLiteral("%1  -rw-r--r-- 1 root root 18752 May 25 2023 "
                                            "apt-get -> /usr/lib/apt/apt-helper")
                                 .arg(y));
    }
    return image;
}

// A PNG chunk: length, type, data and the CRC-32 of type and data.
inline QByteArray pngChunk(const char type[4], const QByteArray &data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    quint32 crc = 0xffffffffu;
    for (const char byte : typed) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    char length[4];
    char check[4];
    qToBigEndian(quint32(data.size()), length);
    qToBigEndian(crc ^ 0xffffffffu, check);
    return QByteArray(length, 4) + typed + QByteArray(check, 4);
}

// A PNG of the image as a screenshot tool writes one, with chunks an encoder of its own would not
// write again: gamma, chromaticities and a text.
inline QByteArray pngWithChunks(const QImage &image)
{
    const QByteArray plain = encodedImage(image, "png");
    // The signature (8 bytes) and the header chunk (25 bytes) come first.
    constexpr qsizetype afterHeader = 8 + 25;
    const auto numbers = [](std::initializer_list<quint32> values) {
        QByteArray bytes;
        for (const quint32 value : values) {
            char big[4];
            qToBigEndian(value, big);
            bytes.append(big, 4);
        }
        return bytes;
    };
    const QByteArray chunks = pngChunk("gAMA", numbers({45455}))
        + pngChunk("cHRM", numbers({31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000}))
        + pngChunk("tEXt", QByteArrayLiteral("Software\0a screenshot tool"));
    return plain.left(afterHeader) + chunks + plain.mid(afterHeader);
}
