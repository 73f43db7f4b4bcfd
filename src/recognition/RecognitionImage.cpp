#include "RecognitionImage.h"

#include "recognition/image/InkImage.h"
#include "recognition/image/RunTogetherBold.h"
#include "recognition/layout/TextLayout.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Room around each line on the page: the engine finds a line's letters best with some white
// around them.
constexpr int pageMargin = 8;
constexpr int lineGap = 8;
constexpr int maximumRoom = 16;

// The scale of a line, towards the height the engine reads best: whole and half steps (a resampling
// that falls on the same phase for every glyph keeps their strokes alike, which the engine reads
// better than an exact fit), never smaller.
double lineScale(const TextLayout::Line &line)
{
    if (line.textHeight <= 0)
        return 1;
    const double preferred = line.terminal ? RecognitionImage::preferredTerminalTextHeight
                                           : RecognitionImage::preferredTextHeight;
    return std::clamp(std::round(2 * preferred / line.textHeight) / 2, 1.0,
                      RecognitionImage::maximumUpscale);
}

// The image scaled down by factor, smoothly, in bands of rows (each band scaled with a few rows
// of its neighbours, so that no seam shows), asking stop between the bands; null when it
// answers true.
QImage smaller(const QImage &image, double factor, const std::function<bool()> &stop)
{
    const QSize size(std::max(1, int(image.width() * factor)),
                     std::max(1, int(image.height() * factor)));
    QImage result(size, QImage::Format_RGB32);
    if (result.isNull())
        return {};
    constexpr int bandRows = 256;
    constexpr int context = 8;
    QPainter painter(&result);
    for (int top = 0; top < size.height(); top += bandRows) {
        if (stop())
            return {};
        const int bottom = std::min(size.height(), top + bandRows);
        const int sourceTop = std::max(0, int(std::floor(top / factor)) - context);
        const int sourceBottom
            = std::min(image.height(), int(std::ceil(bottom / factor)) + context);
        const QImage band
            = image.copy(0, sourceTop, image.width(), sourceBottom - sourceTop)
                  .scaled(size.width(),
                          std::max(1, int(std::lround((sourceBottom - sourceTop) * factor))),
                          Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const int offset = int(std::lround(sourceTop * factor));
        painter.drawImage(QRect(0, top, size.width(), bottom - top), band,
                          QRect(0, top - offset, size.width(), bottom - top));
    }
    return result;
}

} // namespace

RecognitionImage RecognitionImage::prepare(const QImage &image, qint64 maxPixels,
                                           const std::function<bool()> &cancelled)
{
    const auto stop = [&cancelled] { return cancelled && cancelled(); };
    if (image.isNull() || maxPixels <= 0 || stop())
        return {};
    const qint64 pixels = qint64(image.width()) * image.height();
    // Too large an image is made smaller first, so that the steps after it stay fast.
    QImage source = image;
    if (pixels > maxPixels) {
        source = smaller(image, std::sqrt(double(maxPixels) / double(pixels)), stop);
        if (source.isNull() || stop())
            return {};
    }
    const InkImage ink = InkImage::of(source, cancelled);
    if (ink.isNull() || stop())
        return {};
    const TextLayout layout = TextLayout::of(ink, cancelled);
    const QList<TextLayout::Line> &lines = layout.lines();
    if (lines.isEmpty() || stop())
        return {};

    // Each line with some room around it, side by side in rows as wide as the image, the rows
    // one below the other: the page holds about as many pixels as the image's text.
    QList<QRect> rects;
    for (const TextLayout::Line &line : lines) {
        const int room = std::clamp(line.textHeight / 4, 2, maximumRoom);
        rects.append(line.box.adjusted(-room, -room, room, room).intersected(ink.pixels().rect()));
    }
    const int pageWidth = ink.pixels().width() + 2 * pageMargin;
    QList<QPoint> places;
    QPoint place(pageMargin, pageMargin);
    int rowHeight = 0;
    for (const QRect &rect : rects) {
        if (place.x() > pageMargin && place.x() + rect.width() > pageWidth - pageMargin) {
            place = QPoint(pageMargin, place.y() + rowHeight + lineGap);
            rowHeight = 0;
        }
        places.append(place);
        place.rx() += rect.width() + lineGap;
        rowHeight = std::max(rowHeight, rect.height());
    }
    QImage page(pageWidth, place.y() + rowHeight + pageMargin, QImage::Format_Grayscale8);
    if (page.isNull())
        return {};
    page.fill(255);

    // The letters of a terminal's lines, its bold words that run together parted, told apart by
    // the strokes of all its lines. (Other lines' letters are made as they are laid out.)
    std::vector<QImage> letters(size_t(lines.size()));
    std::map<int, RunTogetherBold> bold;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (stop())
            return {};
        const TextLayout::Line &line = lines.at(i);
        if (!line.terminal)
            continue;
        letters[size_t(i)] = layout.letters(i, rects.at(i));
        bold[line.block].add(letters[size_t(i)], rects.at(i).left(), line.textHeight);
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const TextLayout::Line &line = lines.at(i);
        if (line.terminal)
            bold[line.block].partLetters(letters[size_t(i)], rects.at(i).left(), line.textHeight);
    }

    RecognitionImage prepared;
    const double toOriginalX = double(image.width()) / source.width();
    const double toOriginalY = double(image.height()) / source.height();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (stop())
            return {};
        const QRect &rect = rects.at(i);
        const QImage lineLetters
            = lines.at(i).terminal ? letters[size_t(i)] : layout.letters(i, rect);
        const QRect target(places.at(i), rect.size());
        for (int row = 0; row < rect.height(); ++row)
            std::memcpy(page.scanLine(target.top() + row) + target.left(),
                        lineLetters.constScanLine(row), size_t(rect.width()));
        prepared.m_placements.append(
            {target,
             QRectF(rect.x() * toOriginalX, rect.y() * toOriginalY, rect.width() * toOriginalX,
                    rect.height() * toOriginalY),
             lineScale(lines.at(i)), lines.at(i).terminal, lines.at(i).block,
             lines.at(i).textHeight});
    }
    prepared.m_pixels = std::move(page);
    return prepared;
}

QList<RecognitionImage::Part> RecognitionImage::parts(qint64 maxPixels, qsizetype maxLines) const
{
    QList<Part> parts;
    for (qsizetype first = 0; first < m_placements.size();) {
        // The lines are laid in rows top to bottom, each row's left to right: a part is as wide
        // as the rightmost of its lines, from the top of its first line's row to its lowest.
        const QRect &top = m_placements.at(first).page;
        QRect rect(0, top.top(), top.right() + 1, top.height());
        qsizetype count = 0;
        for (qsizetype i = first; i < m_placements.size() && count < maxLines; ++i, ++count) {
            const QRect &line = m_placements.at(i).page;
            const QRect grown(0, rect.top(), std::max(rect.width(), line.right() + 1),
                              std::max(rect.bottom(), line.bottom()) + 1 - rect.top());
            if (qint64(grown.width()) * grown.height() > maxPixels)
                break;
            rect = grown;
        }
        if (count == 0)
            return {};
        parts.append({rect, first, count});
        first += count;
    }
    return parts;
}

const RecognitionImage::Placement *RecognitionImage::placementOf(const QRect &box) const
{
    const Placement *line = nullptr;
    qint64 most = -1;
    for (const Placement &placement : m_placements) {
        const QRect shared = placement.page.intersected(box);
        const qint64 area = shared.isEmpty() ? 0 : qint64(shared.width()) * shared.height();
        if (area > most) {
            most = area;
            line = &placement;
        }
    }
    return line;
}

QRect RecognitionImage::toOriginal(const QRect &box) const
{
    const Placement *line = placementOf(box);
    if (!line)
        return {};
    const double sx = line->original.width() / line->page.width();
    const double sy = line->original.height() / line->page.height();
    const auto x
        = [&](int pageX) { return line->original.left() + (pageX - line->page.left()) * sx; };
    const auto y
        = [&](int pageY) { return line->original.top() + (pageY - line->page.top()) * sy; };
    // Never beyond the line's own part of the image.
    const QRect bounds = line->original.toAlignedRect();
    const int left = std::max(bounds.left(), int(std::floor(x(box.left()))));
    const int top = std::max(bounds.top(), int(std::floor(y(box.top()))));
    const int right = std::min(bounds.right() + 1, int(std::ceil(x(box.right() + 1))));
    const int bottom = std::min(bounds.bottom() + 1, int(std::ceil(y(box.bottom() + 1))));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}
