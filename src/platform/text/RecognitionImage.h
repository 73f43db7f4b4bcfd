#pragma once

#include <QImage>
#include <QRect>

#include <functional>

// An image made ready for the recognition engine, the way OCR tools prepare screenshots: grey,
// transparent parts laid on a background that contrasts with what is drawn on them, light text
// on dark turned into dark text on light, faint contrast stretched, and scaled so that its text
// reaches about the height the engine reads best (UI text of 11 to 13 px is far below it), in
// whole and half steps, within a bound on pixels.
class RecognitionImage
{
public:
    // The height of a line of text, from its tallest letters to its lowest, that the engine
    // reads best.
    static constexpr double preferredTextHeight = 21;
    // Text is never enlarged more than this: enlarging further adds time, not accuracy.
    static constexpr double maximumUpscale = 3;

    RecognitionImage() = default;

    // The prepared form of image, at most maxPixels large. cancelled is asked between the
    // steps; the result is null when it answers true, or when image is null.
    static RecognitionImage prepare(const QImage &image, qint64 maxPixels,
                                    const std::function<bool()> &cancelled = {});

    bool isNull() const { return m_pixels.isNull(); }
    // 8-bit grey, dark text on a light background.
    const QImage &pixels() const { return m_pixels; }
    // Prepared pixels per pixel of the original image.
    double scale() const { return m_scale; }
    // The usual height of the lines of text, in prepared pixels; 0 when no text was seen.
    int textHeight() const { return m_textHeight; }
    // A box of the prepared image in the original image's pixels.
    QRect toOriginal(const QRect &box) const;

    // The usual height of the lines of dark text on this light 8-bit grey image, in pixels; 0
    // when none is seen.
    static double estimatedTextHeight(const QImage &grey);

private:
    QImage m_pixels;
    double m_scale = 1;
    double m_scaleX = 1;
    double m_scaleY = 1;
    int m_textHeight = 0;
};
