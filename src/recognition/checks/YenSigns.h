#pragma once

#include "platform/text/RecognizedText.h"

#include <QImage>
#include <QList>
#include <QRect>

// A yen sign read where a terminal shows a V (or a v) of a bitmap font: in bold, its strokes drawn
// twice a pixel apart, the engine takes the thick point of the V for a yen's stem. A yen's bars
// cross its stem below the V of its top, so its ink widens again below the middle; a V's narrows
// from its two arms at the top to its point at the bottom, with nothing across, and its point is
// short where a Y's stem is long. A glyph whose ink
// is not plainly a V's, or not crisp as a bitmap font's, stays as read.
class YenSigns
{
public:
    // page: 8-bit grey, dark letters on white.
    explicit YenSigns(const QImage &page);

    // Whether the ink at box on the page is a V's.
    bool isAV(const QRect &box) const;

    // Makes each yen sign among the words' symbols whose ink is a V's a V (a capital: the height of
    // the line's letters tells a small one after), and corrects the words' texts; symbolBoxes
    // holds the box on the page of each symbol (word by word, in order).
    void correct(QList<RecognizedWord> &words, const QList<QRect> &symbolBoxes) const;

private:
    const QImage &m_page;
};
