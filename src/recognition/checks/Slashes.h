#pragma once

#include "platform/text/RecognizedText.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

#include <optional>

// The slashes of paths and addresses told by their own ink, where an engine reading for words
// takes one for a letter in a proportional font (~/notes as ~jnotes, /tmp as Itmp, // as W, an
// underlined link's / as A), or reads one twice, as a letter and a slash (pages/ as pagesj/). A
// slash is a shape no letter has: one thin straight stroke leaning right, from about the top of
// the capitals down to at or below the baseline, with no dot above it and no hook at its foot. A
// j hooks and has a dot, a y and an A have two arms, an I and an l stand upright and end on the
// baseline (in an italic font too): their ink stays as read.
class Slashes
{
public:
    // page: 8-bit grey, dark letters on white; line: the line's rectangle on it; baseline: the row
    // most of its letters end on; textHeight: the height of its letters.
    Slashes(const QImage &page, const QRect &line, int baseline, int textHeight);

    // Corrects the line's words: a symbol read as a letter whose ink is slashes alone becomes as
    // many slashes; a symbol beside a slash whose ink is that slash's, or its neighbours' and the
    // slash's, is dropped. symbolBoxes holds the box on the page of each of their symbols (word by
    // word, in order) and is kept in step with them.
    void correct(QList<RecognizedWord> &words, QList<QRect> &symbolBoxes) const;

private:
    // The slashes a symbol's box on the page holds, each as the rectangle of its ink; none when
    // other ink of note lies in the box, or no slash. The strokes of which the boxes before and
    // after it (none at the ends) hold more are their symbols', and left out unless the box holds
    // nothing else; text is what the symbol was read as.
    std::optional<QList<QRect>> slashesIn(const QString &text, const QRect &box,
                                          const QRect &before, const QRect &after) const;
    // Columns either side of a symbol where its neighbours' strokes are seen whole.
    int neighbourMargin() const;
    // The strokes of ink in the columns of box and margin either side, over the whole line's
    // height, an underline's rows left out; none when a stroke is larger than a glyph's.
    std::optional<QList<QList<QPoint>>> strokesAround(const QRect &box, int margin) const;
    // The slashes of strokes (found around box) that are box's symbol's, as for slashesIn.
    std::optional<QList<QRect>> slashesAmong(const QList<QList<QPoint>> &strokes, const QRect &box,
                                             const QRect &before, const QRect &after) const;
    // Whether a stroke (of the strokes around it) is a slash.
    bool isSlash(const QList<QPoint> &stroke, const QList<QList<QPoint>> &strokes) const;
    // Whether a stroke, with within of its points in a symbol's columns, is rather the
    // neighbour's before or after it.
    static bool isNeighbours(const QList<QPoint> &stroke, qsizetype within, const QRect &before,
                             const QRect &after);
    // Whether a symbol's box holds one of slashes (the ink of its neighbours' slashes) and
    // otherwise only its neighbours' ink: the same ink read a second time.
    bool isReadAgain(const QRect &box, const QRect &before, const QRect &after,
                     const QList<QRect> &slashes) const;

    const QImage &m_page;
    QRect m_line;
    int m_baseline = 0;
    int m_textHeight = 0;
};
