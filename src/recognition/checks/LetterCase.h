#pragma once

#include "recognition/checks/NarrowGlyphs.h"

#include <QChar>
#include <QImage>
#include <QList>
#include <QRect>

#include <optional>

// The letters whose capital is the small letter drawn taller (c, o, s, u, v, w, x, z), told apart
// by the height of their ink, where an engine reading for words takes one for the other ("Videos"
// read as "videos", ".cxx" as ".CXX", "CSV" as "csv"), and a small o read as a zero amid letters
// (".ods" as ".0ds"). A small letter stands as high as the line's other small letters without
// ascenders; a capital clearly higher. A glyph whose height lies between, or a line whose small
// letters are not known, or whose capitals (or ascenders) stand too little above them to tell,
// stays as read.
class LetterCase
{
public:
    // page: 8-bit grey, dark letters on white; line: the line's rectangle on it; baseline: the row
    // most of its letters end on; heights: those of its capitals and small letters, where known.
    LetterCase(const QImage &page, const QRect &line, int baseline, NarrowGlyphs::Heights heights);

    // The rows from the top of the small letters read at boxes (without ascenders or
    // descenders) to the baseline: the middle of their heights; none where fewer than least show
    // it.
    static std::optional<int> smallHeightOf(const QImage &page, const QRect &line, int baseline,
                                            const QList<QRect> &boxes, qsizetype least = 3);
    // Whether a symbol read as text is a small letter without ascenders or descenders.
    static bool isSmall(const QString &text);
    // ... one that is no capital drawn smaller (a, e, m, n, r): a word's own small letters, where
    // it shows them, may show its letters higher than the line's do (a line may mix sizes).
    static bool isSurelySmall(const QString &text);

    // The glyph a symbol read as one of these letters (or a zero between letters: amidLetters),
    // at box on the page, is by its height; none when it is as read or its height tells nothing.
    std::optional<QChar> glyphAt(QChar read, const QRect &box, bool amidLetters) const;

private:
    const QImage &m_page;
    QRect m_line;
    int m_baseline = 0;
    NarrowGlyphs::Heights m_heights;
};
