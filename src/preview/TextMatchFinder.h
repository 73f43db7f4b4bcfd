#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// One match of a search in a text, in UTF-16 units.
struct TextRange
{
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    friend bool operator==(const TextRange &, const TextRange &) = default;
};

// The case-insensitive search of the preview: matches never overlap, every match is counted and
// at most a given number of them is kept.
namespace TextMatchFinder {

struct Matches
{
    QList<TextRange> ranges; // in text order, at most the limit
    qsizetype total = 0; // every match, beyond the limit too
    bool capped = false; // fewer ranges kept than counted
};

// Every match of query in text, scanning from the start; each next match begins after the end
// of the one before.
Matches findCappedMatches(QStringView text, const QString &query, qsizetype limit);

// Whether the matches of previousQuery (an uncapped result) hold every match of query, so that
// refine() gives exactly what findCappedMatches() gives. That needs query to grow
// previousQuery at its end and previousQuery to be unable to overlap itself: otherwise the
// earlier scan skipped occurrences that the longer query may start at.
bool canRefine(const QString &previousQuery, const QString &query);

// The matches of query among the places previous matches began, as findCappedMatches() would
// find them: a candidate inside the match before it is passed over. Only for canRefine() pairs.
Matches refine(QStringView text, const QList<TextRange> &previous, const QString &query);

} // namespace TextMatchFinder
