#pragma once

#include <QImage>
#include <QRect>

#include <atomic>
#include <memory>
#include <optional>

class QIODevice;

// Reads a part of a PNG image row by row, keeping only the part's rows and columns: reading it
// takes the part's memory, however large the image. The rows above the part are decoded and
// let go one at a time, those below are never read. Interlaced images, whose rows come in seven
// passes over the whole image, cannot be read in parts.
class PngRegionReader
{
public:
    // Reads the header from device, which stays open and in use while the reader lives.
    explicit PngRegionReader(QIODevice &device);
    ~PngRegionReader();
    PngRegionReader(const PngRegionReader &) = delete;
    PngRegionReader &operator=(const PngRegionReader &) = delete;

    // A PNG image whose parts can be read: its header is sound and it is not interlaced.
    bool canRead() const { return m_canRead; }
    QSize size() const { return m_size; }

    // The pixels of region, which must lie inside the image, as RGB32 or, when the image has
    // transparency, premultiplied ARGB32; none when the data is damaged, or once cancelled turns
    // true. Besides the part, one row of the image is held while reading. Reads once: the device
    // is used up afterwards.
    std::optional<QImage> read(const QRect &region, const std::atomic<bool> *cancelled = nullptr);

private:
    struct Png;

    bool readHeader();
    bool readRows(const QRect &region, uchar *row, QImage &image,
                  const std::atomic<bool> *cancelled);

    QIODevice &m_device;
    std::unique_ptr<Png> m_png;
    QSize m_size;
    bool m_hasAlpha = false;
    bool m_canRead = false;
};
