/*
 * Decodes encoded images into paintable QImages within memory bounds. The static functions do this
 * on the calling thread; load() and loadRegion() do it on a one-thread pool. Every decode opens
 * its source through openedDevice(), which wraps it in a CancellableDevice, so setting the
 * decode's flag makes the reader's next read fail. start() files a Waiting entry under a new
 * ticket, runs the decode on the pool and queues the result back to the loader's thread. There
 * deliver() runs the completion only while the ticket is still filed. cancel() sets the flag and
 * removes the entry, so a result arriving later is dropped.
 */
#include "PreviewImageLoader.h"

#include "model/images/ImagesFolder.h"
#include "platform/core/RegularFile.h"
#include "preview/PngRegionReader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <QTransform>

#include <cmath>

namespace {
// Every size bound counts four bytes per pixel, the size of the RGB32 and premultiplied ARGB32
// pixels that forPainting() produces.
constexpr int bytesPerPixel = 4;

// Reads another device until cancelled turns true; from then on every read fails, so that the
// image reader reading from it gives up.
class CancellableDevice final : public QIODevice
{
public:
    // The device opens itself unbuffered, so each read the image reader makes reaches readData()
    // and checks the flag there. A null cancelled never stops reading.
    CancellableDevice(std::unique_ptr<QIODevice> device, const std::atomic<bool> *cancelled)
        : m_device(std::move(device))
        , m_cancelled(cancelled)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return m_device->isSequential(); }
    qint64 size() const override { return m_device->size(); }
    // Both positions move together, so the next readData() continues from the position the reader
    // asked for. The seek fails if either device refuses it.
    bool seek(qint64 position) override
    {
        return QIODevice::seek(position) && m_device->seek(position);
    }

protected:
    // Returning -1 reports a read error, and the image reader gives up on it.
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_cancelled && m_cancelled->load())
            return -1;
        return m_device->read(data, maxSize);
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::unique_ptr<QIODevice> m_device;
    const std::atomic<bool> *m_cancelled;
};

// Bytes in memory take precedence; the path is read only when bytes is empty. The file is opened
// through RegularFile with the images folder's size limit, and the result is null when it cannot
// be opened.
std::unique_ptr<QIODevice> openedDevice(const PreviewImageLoader::Source &source,
                                        const std::atomic<bool> *cancelled)
{
    std::unique_ptr<QIODevice> device;
    if (!source.bytes.isEmpty()) {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(source.bytes);
        device = std::move(buffer);
    } else {
        // A file put in the image's place since the path was checked is not read either.
        Expected<std::unique_ptr<QFile>> file
            = RegularFile::open(source.filePath, ImagesFolder::maximumImageFileBytes);
        if (!file)
            return nullptr;
        device = std::move(*file);
    }
    // A QBuffer arrives closed and is opened here; a file from RegularFile may already be open.
    if (!device->isOpen() && !device->open(QIODevice::ReadOnly))
        return nullptr;
    return std::make_unique<CancellableDevice>(std::move(device), cancelled);
}

// In Qt's flags, a quarter turn either way includes the Rotate90 bit, and it swaps the upright
// width and height.
bool isTurned(const QImageReader &reader)
{
    return reader.transformation() & QImageIOHandler::TransformationRotate90;
}

// qint64, so a 40000 × 40000 image (1.6 billion pixels) does not overflow int.
qint64 pixelsOf(QSize size)
{
    return qint64(size.width()) * size.height();
}

// Where a part of the upright image lies in the image as the reader finds it stored. The reader
// turns a stored image upright by mirroring it, then turning it a quarter clockwise.
QRect storedRect(const QRect &upright, QImageIOHandler::Transformations transformation,
                 QSize stored)
{
    const bool mirror = transformation & QImageIOHandler::TransformationMirror;
    const bool flip = transformation & QImageIOHandler::TransformationFlip;
    // The stored-to-upright transform: mirroring maps x to width − x and flipping maps y to height
    // − y. The quarter turn composed after them maps (x, y) to (stored height − y, x).
    QTransform toUpright(mirror ? -1 : 1, 0, 0, flip ? -1 : 1, mirror ? stored.width() : 0,
                         flip ? stored.height() : 0);
    if (transformation & QImageIOHandler::TransformationRotate90)
        toUpright *= QTransform(0, 1, -1, 0, stored.height(), 0);
    // For example, take a stored 400 × 300 image with Rotate90 only, so the upright image is 300 ×
    // 400. Upright region (0,0,100,50) maps back through (X,Y)→(Y,300−X) to stored corners (0,300)
    // and (50,200), giving QRect(0,200,50,100). toAlignedRect() rounds fractional edges outward.
    return toUpright.inverted().mapRect(QRectF(upright)).toAlignedRect();
}

QImage forPainting(const QImage &image)
{
    // Premultiplied ARGB is used only when the decoded image has alpha; opaque images use RGB32.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

// The memory the reader's decode takes for its pixels at the stored size asked for: only that
// size when the reader scales while it decodes, else the whole image first.
qint64 decodeBytes(const QImageReader &reader, QSize storedSize)
{
    // For example, a 6000 × 4000 image asked for at 1500 × 1000 counts 6 MB when it scales while
    // decoding, or 96 MB without scaling.
    const bool scalesWhileDecoding = reader.supportsOption(QImageIOHandler::ScaledSize);
    return pixelsOf(scalesWhileDecoding ? storedSize : reader.size()) * bytesPerPixel;
}
} // namespace

PreviewImageLoader::PreviewImageLoader(QObject *parent)
    : QObject(parent)
{
    // A single thread runs decodes one after another, so at most one decode's pixels are being
    // produced at any moment.
    m_pool.setMaxThreadCount(1);
}

PreviewImageLoader::~PreviewImageLoader()
{
    // Every waiting decode is told to stop. waitForDone() then blocks until the running one
    // returns, so none outlives the loader; its queued delivery finds the QPointer null.
    for (const auto &[ticket, waiting] : m_waiting)
        waiting.cancelled->store(true);
    m_pool.waitForDone();
}

std::optional<QSize> PreviewImageLoader::imageSize(const Source &source)
{
    // No cancel flag is given, because only the header is read.
    const std::unique_ptr<QIODevice> device = openedDevice(source, nullptr);
    if (!device)
        return std::nullopt;
    QImageReader reader(device.get());
    const QSize stored = reader.size();
    // The pixel-count bound applies to every format, and the whole-image memory bound applies only
    // where the reader cannot scale.
    if (!reader.canRead() || stored.isEmpty() || pixelsOf(stored) > maximumSourcePixels)
        return std::nullopt;
    // An image the reader cannot scale while decoding has to fit whole.
    if (!reader.supportsOption(QImageIOHandler::ScaledSize)
        && decodeBytes(reader, stored) > allocationLimitBytes)
        return std::nullopt;
    return isTurned(reader) ? stored.transposed() : stored;
}

QSize PreviewImageLoader::sizeWithin(QSize imageSize, qint64 pixels)
{
    const qint64 own = pixelsOf(imageSize);
    if (own <= pixels)
        return imageSize;
    // The square root scales both sides equally. For example, 8000 × 6000 (48 MP) within 12 MP
    // gives a scale of 0.5, so 4000 × 3000. Truncation keeps the product within pixels.
    const qreal scale = std::sqrt(qreal(pixels) / qreal(own));
    return {std::max(1, int(imageSize.width() * scale)),
            std::max(1, int(imageSize.height() * scale))};
}

QSize PreviewImageLoader::displaySize(QSize imageSize, QSize screenSize)
{
    // The larger ratio is taken so the result covers the screen both ways. For example, 8000 ×
    // 6000 on 2560 × 1600 gives max(0.32, 0.267) = 0.32, so 2560 × 1920. A ratio of 1 or more
    // means the image is smaller than the screen one way, so it is kept whole.
    const qreal fill = std::max(qreal(screenSize.width()) / imageSize.width(),
                                qreal(screenSize.height()) / imageSize.height());
    const QSize filling = fill >= 1 ? imageSize
                                    : QSize(std::max(1, int(std::ceil(imageSize.width() * fill))),
                                            std::max(1, int(std::ceil(imageSize.height() * fill))));
    // The result is capped at 33,554,432 pixels, which is 128 MiB at four bytes each.
    return sizeWithin(filling, allocationLimitBytes / bytesPerPixel);
}

std::optional<QImage> PreviewImageLoader::decode(const Source &source, QSize size,
                                                 const std::atomic<bool> *cancelled)
{
    const std::unique_ptr<QIODevice> device = openedDevice(source, cancelled);
    if (!device || size.isEmpty())
        return std::nullopt;
    QImageReader reader(device.get());
    reader.setAutoTransform(true);
    // The reader scales the image as it is stored, before turning it upright.
    const QSize stored = isTurned(reader) ? size.transposed() : size;
    if (decodeBytes(reader, stored) > allocationLimitBytes
        || pixelsOf(reader.size()) > maximumSourcePixels)
        return std::nullopt;
    // A scaled size is set only when it differs, so a full-size decode takes the reader's plain
    // path.
    if (stored != reader.size())
        reader.setScaledSize(stored);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return forPainting(image);
}

std::optional<QImage> PreviewImageLoader::decodeRegion(const Source &source, const QRect &region,
                                                       QSize size,
                                                       const std::atomic<bool> *cancelled)
{
    const std::unique_ptr<QIODevice> device = openedDevice(source, cancelled);
    // The output itself must fit the bound before anything else is checked.
    if (!device || region.isEmpty() || size.isEmpty()
        || pixelsOf(size) * bytesPerPixel > allocationLimitBytes)
        return std::nullopt;
    QImageReader reader(device.get());
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    const QSize upright = isTurned(reader) ? stored.transposed() : stored;
    // region is in upright coordinates, so it is checked against the transposed size of a turned
    // image.
    if (stored.isEmpty() || pixelsOf(stored) > maximumSourcePixels
        || !QRect(QPoint(0, 0), upright).contains(region))
        return std::nullopt;

    // Qt's PNG reader decodes the whole image before it clips; ours keeps only the part.
    const bool clips = reader.supportsOption(QImageIOHandler::ClipRect);
    std::unique_ptr<QIODevice> pngDevice;
    std::optional<PngRegionReader> png;
    // The row reader gets a device of its own, because reader has already read the header from the
    // first one. Only untransformed PNGs qualify, so upright and stored coordinates agree.
    if (!clips && reader.format() == "png"
        && reader.transformation() == QImageIOHandler::TransformationNone) {
        pngDevice = openedDevice(source, cancelled);
        if (pngDevice)
            png.emplace(*pngDevice);
    }
    QImage part;
    if (clips) {
        // The reader clips and scales the image as it is stored, before turning it upright.
        reader.setClipRect(storedRect(region, reader.transformation(), stored));
        reader.setScaledSize(isTurned(reader) ? size.transposed() : size);
        part = reader.read();
    } else if (png && png->canRead()) {
        // While reading, the row reader holds one full stored row plus the part itself, and each
        // has to fit the bound.
        if (qint64(stored.width()) * bytesPerPixel > allocationLimitBytes
            || pixelsOf(region.size()) * bytesPerPixel > allocationLimitBytes)
            return std::nullopt;
        part = png->read(region, cancelled).value_or(QImage());
    } else {
        // The fallback decodes the whole image, which has to fit whole. With autoTransform on, the
        // result is upright, so region cuts it directly.
        if (pixelsOf(stored) * bytesPerPixel > allocationLimitBytes)
            return std::nullopt;
        part = reader.read().copy(region);
    }
    if (part.isNull())
        return std::nullopt;
    // The clipping reader may return its own size, and the PNG and fallback paths return the part
    // at full resolution; both are scaled to size here.
    if (part.size() != size)
        part = part.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return forPainting(part);
}

PreviewImageLoader::Ticket PreviewImageLoader::load(const Source &source, QSize size,
                                                    Completion completion)
{
    return start(
        [source, size](const std::atomic<bool> *cancelled) {
            return decode(source, size, cancelled);
        },
        std::move(completion));
}

PreviewImageLoader::Ticket PreviewImageLoader::loadRegion(const Source &source, const QRect &region,
                                                          QSize size, Completion completion)
{
    return start(
        [source, region, size](const std::atomic<bool> *cancelled) {
            return decodeRegion(source, region, size, cancelled);
        },
        std::move(completion));
}

PreviewImageLoader::Ticket PreviewImageLoader::start(Decode decode, Completion completion)
{
    // Ticket numbers start at 1 and only grow, so a cancelled ticket is never reused.
    const Ticket ticket = m_nextTicket++;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_waiting.emplace(ticket, Waiting {std::move(completion), cancelled});
    // The task holds its own share of the flag, so cancel() erasing the entry leaves the flag
    // alive for the running decode.
    m_pool.start(
        [self = QPointer<PreviewImageLoader>(this), ticket, decode = std::move(decode), cancelled] {
            // A decode cancelled while it waited in the queue never opens its source.
            if (cancelled->load())
                return;
            std::optional<QImage> image = decode(cancelled.get());
            // The result is queued to the loader's thread, and deliver() runs there only if the
            // loader still exists.
            QMetaObject::invokeMethod(
                self.data(),
                [self, ticket, image = std::move(image)] {
                    if (self)
                        self->deliver(ticket, image);
                },
                Qt::QueuedConnection);
        });
    return ticket;
}

void PreviewImageLoader::cancel(Ticket ticket)
{
    const auto waiting = m_waiting.find(ticket);
    // An unknown or already delivered ticket is ignored.
    if (waiting == m_waiting.end())
        return;
    waiting->second.cancelled->store(true);
    m_waiting.erase(waiting);
}

void PreviewImageLoader::deliver(Ticket ticket, std::optional<QImage> image)
{
    const auto waiting = m_waiting.find(ticket);
    if (waiting == m_waiting.end())
        return;
    // The completion is moved out and erased before it runs, so it may start or cancel loads,
    // including this ticket, without touching a freed entry.
    const Completion completion = std::move(waiting->second.completion);
    m_waiting.erase(waiting);
    completion(std::move(image));
}
