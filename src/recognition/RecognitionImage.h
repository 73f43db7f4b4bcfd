#pragma once

#include <QImage>
#include <QList>
#include <QRect>

#include <functional>

// An image made ready for the recognition engine: its ink, dark on white whatever the colours of
// each part of it (InkImage), cut into its lines of text (TextLayout), and the lines laid side by
// side in rows as wide as the image on a page of their own, each with only its own letters and
// with the scale at which the engine is to read it, so that its letters reach about the height
// the engine reads best (UI text of 11 to 13 px is far below it), in whole and half steps. The
// page keeps the image's own resolution (the engine's helper enlarges each line as it reads it),
// so it is about as large as the image's text, however many lines it holds. A picture without
// text gives an empty page.
class RecognitionImage
{
public:
    // The height of a line of text, from its tallest letters to its lowest, that the engine
    // reads best: a terminal's letters, narrow and close on their grid, higher.
    static constexpr double preferredTextHeight = 30;
    static constexpr double preferredTerminalTextHeight = 32;
    // Text is never enlarged more than this: enlarging further adds time, not accuracy.
    static constexpr double maximumUpscale = 4;
    // A pixel of the page darker than this is ink, a letter's faint edge too; darker than the
    // second, the body of a stroke.
    static constexpr uchar faintInk = 192;
    static constexpr uchar strokeInk = 128;

    RecognitionImage() = default;

    // The prepared form of image: the image is first made at most maxPixels large. cancelled
    // is asked between the steps; the result is null when it answers true, or when image is
    // null or holds no line of text.
    static RecognitionImage prepare(const QImage &image, qint64 maxPixels,
                                    const std::function<bool()> &cancelled = {});

    bool isNull() const { return m_pixels.isNull(); }
    // 8-bit grey, dark text on a light background: the page of lines.
    const QImage &pixels() const { return m_pixels; }
    // Where the lines of the page come from: each line's rectangle on the page and in the
    // original image, the scale to read it at, whether it is a row of a terminal, the place of
    // its block (a window, a panel) in reading order and the height of its letters.
    struct Placement
    {
        QRect page;
        QRectF original;
        double scale = 1;
        bool terminal = false;
        int block = 0;
        // The height of its letters, in the page's pixels.
        int textHeight = 0;
    };
    const QList<Placement> &placements() const { return m_placements; }
    // A part of the page to be read on its own: the rectangle of its rows (as wide as its widest
    // line) and the lines within it, count of them from first on.
    struct Part
    {
        QRect rect;
        qsizetype first = 0;
        qsizetype count = 0;
    };
    // The page cut between its lines into parts of at most maxPixels pixels and maxLines lines
    // each, top to bottom; none when a line alone is larger (or the page is empty).
    QList<Part> parts(qint64 maxPixels, qsizetype maxLines) const;
    // A box of the page in the original image's pixels, by the line it lies on.
    QRect toOriginal(const QRect &box) const;
    // The line a box of the page lies on: the one sharing most of it (null on an empty page).
    const Placement *placementOf(const QRect &box) const;

private:
    QImage m_pixels;
    QList<Placement> m_placements;
};
