#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// Decodes the images the preview shows, on a thread of its own, one at a time. An image, or a
// part of it, is decoded at the size asked for (the reader scales while it decodes where the
// format allows, so a 48-megapixel photo never takes its full size in memory), turned upright,
// and converted to the pixel format the preview paints from. Each decode has a memory bound of
// its own; a decode that would need more is refused, as is an image with more pixels than
// maximumSourcePixels. A decode nobody waits for any more stops at its next read.
class PreviewImageLoader : public QObject
{
    Q_OBJECT

public:
    // Where the encoded image is: bytes in memory, or else a file (a path the images folder
    // found readable).
    struct Source
    {
        QByteArray bytes;
        QString filePath;
    };
    using Completion = std::function<void(std::optional<QImage>)>;
    using Ticket = quint64;

    // The most memory one decode may take for its pixels.
    static constexpr qint64 allocationLimitBytes = 128LL * 1024 * 1024;
    static constexpr qint64 maximumSourcePixels = 1LL << 30;

    explicit PreviewImageLoader(QObject *parent = nullptr);
    ~PreviewImageLoader() override;

    // The upright size of the image the source holds, read from its header; none when it holds
    // no image that can be decoded within the bounds. Cheap: nothing is decoded.
    static std::optional<QSize> imageSize(const Source &source);
    // The size to decode an image of the size at for a screen of the size in pixels: whole,
    // unless it is larger than the screen both ways; then just large enough to fill the screen.
    // Never more pixels than a decode may take.
    static QSize displaySize(QSize imageSize, QSize screenSize);
    // The largest size of the image's shape within the number of pixels, at most its own.
    static QSize sizeWithin(QSize imageSize, qint64 pixels);
    // Decodes the source at the upright size, on the calling thread; none when it cannot be
    // decoded within the bound, or once cancelled turns true.
    static std::optional<QImage> decode(const Source &source, QSize size,
                                        const std::atomic<bool> *cancelled = nullptr);
    // Decodes the part region of the upright image (in its own pixels) at size, as decode()
    // does. JPEG decodes only the part; PNG reads the rows down to the part's last, keeping
    // only the part; other formats are decoded whole first, within the bound.
    static std::optional<QImage> decodeRegion(const Source &source, const QRect &region, QSize size,
                                              const std::atomic<bool> *cancelled = nullptr);

    // Decodes the source at size on the loader's thread; completion runs on the main thread,
    // unless the ticket is cancelled first.
    Ticket load(const Source &source, QSize size, Completion completion);
    // Decodes the part region of the source at size, likewise.
    Ticket loadRegion(const Source &source, const QRect &region, QSize size, Completion completion);
    void cancel(Ticket ticket);

private:
    using Decode = std::function<std::optional<QImage>(const std::atomic<bool> *cancelled)>;
    Ticket start(Decode decode, Completion completion);
    struct Waiting
    {
        Completion completion;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    void deliver(Ticket ticket, std::optional<QImage> image);

    QThreadPool m_pool;
    Ticket m_nextTicket = 1;
    std::map<Ticket, Waiting> m_waiting;
};
