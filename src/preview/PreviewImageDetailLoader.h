#pragma once

#include "platform/core/Scheduler.h"
#include "preview/PreviewImageLoader.h"

#include <QImage>
#include <QRect>

#include <chrono>
#include <functional>
#include <optional>

// The pixels of a large image that its screen-sized decode lacks. Once the preview magnifies the
// image past that decode's pixels, the visible part (with a margin, so that a small pan needs
// nothing new) is decoded again, off the main thread, at the resolution the magnification
// needs, never more than the image's own pixels. A zoom or a pan has to rest for settleDelay
// before a decode starts, so that a wheel zoom or a drag decodes once, at its end; meanwhile the
// screen-sized decode is shown scaled. A decode asked for later, or for another image, makes an
// earlier one stale: it stops, and its result is dropped.
class PreviewImageDetailLoader
{
public:
    // Pixels of a part of the image, in its own pixels, at their own resolution.
    struct Detail
    {
        QRect imageRect;
        QImage pixels;

        // Pixels per image pixel.
        qreal scale() const { return qreal(pixels.width()) / imageRect.width(); }
    };

    static constexpr std::chrono::milliseconds settleDelay {150};
    // The share of the visible part's size decoded in addition on each side.
    static constexpr qreal margin = 0.25;

    explicit PreviewImageDetailLoader(Scheduler &scheduler);
    ~PreviewImageDetailLoader();
    PreviewImageDetailLoader(const PreviewImageDetailLoader &) = delete;
    PreviewImageDetailLoader &operator=(const PreviewImageDetailLoader &) = delete;

    // The image on display is the source's, of the size (upright, in its own pixels), shown from
    // a decode with baseScale pixels per image pixel.
    void setImage(const PreviewImageLoader::Source &source, QSize size, qreal baseScale);
    // No image, or one whose every pixel is decoded already: nothing to add.
    void clear();

    // The image now shows visible (in its own pixels) at scale screen pixels per image pixel.
    void showArea(const QRectF &visible, qreal scale);

    const std::optional<Detail> &detail() const { return m_detail; }
    // A decode waits for the view to rest, or runs.
    bool isScheduled() const { return m_pendingDecode.has_value(); }
    bool isDecoding() const { return m_decoding.has_value(); }

    // The detail arrived, or was dropped because the screen-sized decode serves again.
    std::function<void()> onDetailChanged;

private:
    // A part of the image at a resolution.
    struct Part
    {
        QRect imageRect;
        qreal scale = 0;
    };

    // Whether pixels of part serve the image shown as the last showArea() asked.
    bool serves(const Part &part) const;
    void decode();
    void finish(std::optional<QImage> pixels, const Part &part);
    void cancelDecode();
    void dropDetail();

    Scheduler &m_scheduler;
    PreviewImageLoader m_loader;
    PreviewImageLoader::Source m_source;
    QSize m_size;
    qreal m_baseScale = 1;
    QRectF m_visible;
    qreal m_scale = 0;
    // The image cannot be decoded in parts: the screen-sized decode is all there is.
    bool m_unavailable = false;
    std::optional<Detail> m_detail;
    std::optional<Scheduler::TaskId> m_pendingDecode;
    std::optional<Part> m_decoding;
    std::optional<PreviewImageLoader::Ticket> m_ticket;
    // Grows with every decode and every image, so that a result arriving late is dropped.
    quint64 m_generation = 0;
};
