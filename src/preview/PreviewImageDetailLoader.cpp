#include "PreviewImageDetailLoader.h"

#include "platform/core/Log.h"

#include <cmath>

namespace {
// Pixels scaled up by no more than this still look sharp: no decode for so little.
constexpr qreal unnoticedEnlargement = 1.05;
constexpr int bytesPerPixel = 4;
} // namespace

PreviewImageDetailLoader::PreviewImageDetailLoader(Scheduler &scheduler)
    : m_scheduler(scheduler)
{ }

PreviewImageDetailLoader::~PreviewImageDetailLoader()
{
    cancelDecode();
}

void PreviewImageDetailLoader::setImage(const PreviewImageLoader::Source &source, QSize size,
                                        qreal baseScale)
{
    clear();
    m_source = source;
    m_size = size;
    m_baseScale = baseScale;
}

void PreviewImageDetailLoader::clear()
{
    cancelDecode();
    ++m_generation;
    m_source = {};
    m_size = {};
    m_baseScale = 1;
    m_visible = {};
    m_scale = 0;
    m_unavailable = false;
    m_detail.reset();
}

void PreviewImageDetailLoader::showArea(const QRectF &visible, qreal scale)
{
    m_visible = visible;
    m_scale = scale;
    if (m_size.isEmpty() || m_unavailable)
        return;
    if (std::min(scale, 1.0) <= m_baseScale * unnoticedEnlargement || visible.isEmpty()) {
        // The screen-sized decode serves: a detail would only take memory.
        cancelDecode();
        dropDetail();
        return;
    }
    if (m_detail && serves({m_detail->imageRect, m_detail->scale()})) {
        cancelDecode();
        return;
    }
    if (m_decoding && serves(*m_decoding)) {
        // Only the wait for the view to rest is called off: the decode under way serves.
        if (m_pendingDecode)
            m_scheduler.cancel(*m_pendingDecode);
        m_pendingDecode.reset();
        return;
    }
    if (m_pendingDecode)
        m_scheduler.cancel(*m_pendingDecode);
    m_pendingDecode = m_scheduler.schedule(settleDelay, [this] {
        m_pendingDecode.reset();
        decode();
    });
}

bool PreviewImageDetailLoader::serves(const Part &part) const
{
    const QRect needed = m_visible.toAlignedRect().intersected(QRect(QPoint(0, 0), m_size));
    return part.imageRect.contains(needed) && part.scale >= std::min(m_scale, 1.0) * 0.999;
}

void PreviewImageDetailLoader::decode()
{
    const QRect image(QPoint(0, 0), m_size);
    const qreal scale = std::min(m_scale, 1.0);
    const QRectF around
        = m_visible.adjusted(-m_visible.width() * margin, -m_visible.height() * margin,
                             m_visible.width() * margin, m_visible.height() * margin);
    // A part is asked for only when its own pixels are within the bound, which some formats
    // take before scaling; without the margin when the margin would pass it. So a decode that
    // fails tells that the image cannot be decoded in parts at all.
    QRect region = around.toAlignedRect().intersected(image);
    const auto fits = [](const QRect &rect) {
        return qint64(rect.width()) * rect.height() * bytesPerPixel
            <= PreviewImageLoader::allocationLimitBytes;
    };
    if (!fits(region))
        region = m_visible.toAlignedRect().intersected(image);
    if (region.isEmpty() || !fits(region))
        return;
    cancelDecode();
    const QSize size(std::max(1, int(std::ceil(region.width() * scale - 1e-9))),
                     std::max(1, int(std::ceil(region.height() * scale - 1e-9))));
    const Part part {region, qreal(size.width()) / region.width()};
    m_decoding = part;
    m_ticket = m_loader.loadRegion(
        m_source, region, size,
        [this, part, generation = ++m_generation](std::optional<QImage> pixels) {
            if (generation == m_generation)
                finish(std::move(pixels), part);
        });
}

void PreviewImageDetailLoader::finish(std::optional<QImage> pixels, const Part &part)
{
    m_ticket.reset();
    m_decoding.reset();
    if (!pixels) {
        m_unavailable = true;
        logLine(QStringLiteral("Preview: the image could not be decoded again in detail; it "
                               "stays shown from its screen-sized decode"));
        dropDetail();
        return;
    }
    m_detail = Detail {part.imageRect, std::move(*pixels)};
    if (onDetailChanged)
        onDetailChanged();
    // The view may have moved on while this was decoded.
    showArea(m_visible, m_scale);
}

void PreviewImageDetailLoader::cancelDecode()
{
    if (m_pendingDecode)
        m_scheduler.cancel(*m_pendingDecode);
    m_pendingDecode.reset();
    if (m_ticket)
        m_loader.cancel(*m_ticket);
    m_ticket.reset();
    m_decoding.reset();
}

void PreviewImageDetailLoader::dropDetail()
{
    if (!m_detail)
        return;
    m_detail.reset();
    if (onDetailChanged)
        onDetailChanged();
}
