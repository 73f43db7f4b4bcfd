#pragma once

#include "platform/text/RecognizedText.h"

#include <QChar>
#include <QImage>
#include <QList>
#include <QRect>

#include <optional>

// The capitals drawn as two upright stems with ink between them (H, M, N and W) told apart by
// where that ink lies, where the engine takes the others for an H in a bitmap font: in a bold one
// drawn twice a pixel apart, whose strokes fill the gaps between the stems, or in a small one.
// An H's stems are joined by one bar at mid-height and by nothing else; an M's ink hangs from the
// top between them and meets at the middle, an N's runs from the top of the left stem to the
// foot of the right one, a W's rises from the bottom. A glyph whose ink is not plainly of two
// stems, or not crisp as a bitmap font's (a smoothed font's edges), stays as read.
class TwoStemCapitals
{
public:
    // page: 8-bit grey, dark letters on white.
    explicit TwoStemCapitals(const QImage &page);

    // The capital an H read at box on the page is by its ink: an M, an N or a W; none when the ink
    // is an H's, or shows none of them plainly.
    std::optional<QChar> glyphAt(const QRect &box) const;

    // Corrects the H's among the words' symbols, and the words' texts; symbolBoxes holds the box on
    // the page of each symbol (word by word, in order).
    void correct(QList<RecognizedWord> &words, const QList<QRect> &symbolBoxes) const;

private:
    const QImage &m_page;
};
