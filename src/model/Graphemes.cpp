/*
 * Counts and cuts text in grapheme clusters with QTextBoundaryFinder, walking boundaries forward
 * from the start or backward from the end.
 */
#include "Graphemes.h"

#include <QTextBoundaryFinder>

namespace Graphemes {

qsizetype count(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    while (finder.toNextBoundary() >= 0)
        ++n;
    return n;
}

QString first(const QString &text, qsizetype n)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    // For "ab" and n 3, the third step finds no boundary and all of the text is returned; for n 0
    // the loop never runs and the result is empty.
    for (qsizetype taken = 0; taken < n; ++taken) {
        end = finder.toNextBoundary();
        if (end < 0)
            return text;
    }
    return text.left(end);
}

QString last(const QString &text, qsizetype n)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    qsizetype start = text.size();
    for (qsizetype taken = 0; taken < n; ++taken) {
        start = finder.toPreviousBoundary();
        if (start <= 0)
            return text;
    }
    return text.mid(start);
}

} // namespace Graphemes
