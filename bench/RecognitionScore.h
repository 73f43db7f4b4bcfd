#pragma once

// How well a recognition read a screenshot whose truth is known: the lines of text it shows,
// each with its language, the block it belongs to (a window, a panel, a column: lines of
// different blocks side by side must never become one line) and its box in the picture's
// pixels. Texts are compared after NFKC (full- and half-width punctuation alike) without
// whitespace.
//
// - Exact: a truth line read exactly by an output line at its place (each output line counts
//   for one truth line). Spaced: an exact line whose spaces are also those of its truth line
//   (runs of whitespace taken as one space).
// - Equal: an output line whose text is that of a truth line at its place (nothing added to it,
//   nothing merged into it, nothing misread), counted over the output lines.
// - Broken: a truth line spread over two or more output lines lying side by side on its row.
// - Merged: an output line covering truth lines of two blocks.
// - Invented: an output line at no truth line, or one whose characters are mostly not those of
//   the truth lines it lies on (a box, an icon or a texture read as text).
// - Out of order: an output line of one block that comes out between two output lines of
//   another block (the lines of two windows side by side mixed row by row).
// - Rows out of order: an output line that comes out of its block's order, the truth's order of
//   that block's lines (a selected row read before the rows above it): the fewest output lines
//   to take out of each block for the rest to follow the truth.
// - Words out of order: an output line of two words or more whose words do not come left to
//   right, each starting after the one before it starts.

#include "platform/text/RecognizedText.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <map>
#include <vector>

namespace RecognitionScore {

struct TruthLine
{
    int block = 0;
    QString language;
    QRect box;
    QString text;
};

// The truth file beside a picture: "block<TAB>language<TAB>left<TAB>top<TAB>right<TAB>bottom
// <TAB>text" per line.
inline QList<TruthLine> readTruth(const QString &path)
{
    QFile file(path);
    QList<TruthLine> lines;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char('\t'));
        if (fields.size() != 7)
            continue;
        lines.append({fields[0].toInt(), fields[1],
                      QRect(QPoint(fields[2].toInt(), fields[3].toInt()),
                            QPoint(fields[4].toInt() - 1, fields[5].toInt() - 1)),
                      fields[6]});
    }
    return lines;
}

inline QString comparable(const QString &text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    return text.normalized(QString::NormalizationForm_KC).remove(whitespace);
}

// A text compared with its spaces: after NFKC, runs of whitespace as one space.
inline QString spaced(const QString &text)
{
    return text.normalized(QString::NormalizationForm_KC).simplified();
}

// The length of the longest common subsequence of a and b.
inline int commonLength(const QString &a, const QString &b)
{
    std::vector<int> previous(size_t(b.size()) + 1, 0);
    std::vector<int> current(previous.size(), 0);
    for (qsizetype i = 0; i < a.size(); ++i) {
        for (qsizetype j = 0; j < b.size(); ++j)
            current[size_t(j) + 1] = a[i] == b[j]
                ? previous[size_t(j)] + 1
                : std::max(previous[size_t(j) + 1], current[size_t(j)]);
        std::swap(previous, current);
    }
    return previous.back();
}

inline qint64 area(const QRect &box)
{
    return box.isEmpty() ? 0 : qint64(box.width()) * box.height();
}

// Whether an output line's box covers a good part of a truth line's.
inline bool covers(const QRect &output, const QRect &truth)
{
    return area(output.intersected(truth)) * 4 >= area(truth);
}

struct Score
{
    int english = 0;
    int englishExact = 0;
    int chinese = 0;
    int chineseExact = 0;
    int englishSpaced = 0;
    int chineseSpaced = 0;
    int broken = 0;
    int merged = 0;
    int invented = 0;
    int outOfOrder = 0;
    int rowsOutOfOrder = 0;
    int output = 0;
    int equal = 0;
    int wordLines = 0;
    int wordsOutOfOrder = 0;
    QStringList notes;

    Score &operator+=(const Score &other)
    {
        english += other.english;
        englishExact += other.englishExact;
        chinese += other.chinese;
        chineseExact += other.chineseExact;
        englishSpaced += other.englishSpaced;
        chineseSpaced += other.chineseSpaced;
        broken += other.broken;
        merged += other.merged;
        invented += other.invented;
        outOfOrder += other.outOfOrder;
        rowsOutOfOrder += other.rowsOutOfOrder;
        output += other.output;
        equal += other.equal;
        wordLines += other.wordLines;
        wordsOutOfOrder += other.wordsOutOfOrder;
        return *this;
    }
};

inline Score scoreOf(const RecognizedText &text, const QList<TruthLine> &truth)
{
    Score score;
    const QList<RecognizedLine> &read = text.lines;
    score.output = int(read.size());
    std::vector<bool> used(size_t(read.size()), false);
    for (const TruthLine &line : truth) {
        const bool english = line.language == QLatin1String("en");
        (english ? score.english : score.chinese) += 1;
        const QString wanted = comparable(line.text);
        const QRect near = line.box.adjusted(-line.box.height(), -line.box.height(),
                                             line.box.height(), line.box.height());
        bool exact = false;
        for (qsizetype i = 0; i < read.size() && !exact; ++i) {
            if (!used[size_t(i)] && read[i].box.intersects(near)
                && comparable(read[i].text) == wanted) {
                used[size_t(i)] = true;
                exact = true;
                if (spaced(read[i].text) == spaced(line.text))
                    (english ? score.englishSpaced : score.chineseSpaced) += 1;
                else
                    score.notes.append(QStringLiteral("spaces: ") + line.text
                                       + QStringLiteral(" (read: ") + read[i].text
                                       + QLatin1Char(')'));
            }
        }
        (english ? score.englishExact : score.chineseExact) += exact ? 1 : 0;
        score.equal += exact ? 1 : 0;

        // The output lines on the truth line's row, each mostly within its width.
        QList<QRect> pieces;
        QStringList readThere;
        for (const RecognizedLine &output : read) {
            if (output.box.intersects(line.box))
                readThere.append(output.text);
            const int middle = output.box.center().y();
            const int shared = output.box.intersected(line.box).width();
            if (middle >= line.box.top() && middle <= line.box.bottom()
                && shared * 10 >= output.box.width() * 6)
                pieces.append(output.box);
        }
        std::sort(pieces.begin(), pieces.end(),
                  [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
        int apart = pieces.isEmpty() ? 0 : 1;
        for (qsizetype i = 1; i < pieces.size(); ++i)
            apart += pieces[i].left() > pieces[i - 1].right() ? 1 : 0;
        if (apart >= 2) {
            ++score.broken;
            score.notes.append(QStringLiteral("broken: ") + line.text + QStringLiteral(" (read: ")
                               + readThere.join(QStringLiteral(" | ")) + QLatin1Char(')'));
        } else if (!exact) {
            score.notes.append(QStringLiteral("missed: ") + line.text + QStringLiteral(" (read: ")
                               + readThere.join(QStringLiteral(" | ")) + QLatin1Char(')'));
        }
    }
    // The block of each output line: that of the truth line it covers most of, if any, with
    // that line's place in the truth.
    std::vector<int> blockOfOutput(size_t(read.size()), -1);
    std::vector<qsizetype> truthOfOutput(size_t(read.size()), -1);
    for (qsizetype i = 0; i < read.size(); ++i) {
        qint64 most = 0;
        for (qsizetype t = 0; t < truth.size(); ++t) {
            const TruthLine &line = truth[t];
            const qint64 shared = area(read[i].box.intersected(line.box));
            if (covers(read[i].box, line.box) && shared > most) {
                most = shared;
                blockOfOutput[size_t(i)] = line.block;
                truthOfOutput[size_t(i)] = t;
            }
        }
    }
    // Per block, the output lines kept in the truth's order: the longest run (not necessarily
    // contiguous) whose truth lines never go back; the others are out of order.
    std::map<int, std::vector<size_t>> outputOfBlock;
    for (size_t i = 0; i < blockOfOutput.size(); ++i) {
        if (blockOfOutput[i] >= 0)
            outputOfBlock[blockOfOutput[i]].push_back(i);
    }
    for (const auto &[block, outputs] : outputOfBlock) {
        std::vector<size_t> longest(outputs.size(), 1);
        std::vector<std::ptrdiff_t> before(outputs.size(), -1);
        size_t end = 0;
        for (size_t i = 0; i < outputs.size(); ++i) {
            for (size_t j = 0; j < i; ++j) {
                if (truthOfOutput[outputs[j]] <= truthOfOutput[outputs[i]]
                    && longest[j] + 1 > longest[i]) {
                    longest[i] = longest[j] + 1;
                    before[i] = std::ptrdiff_t(j);
                }
            }
            if (longest[i] > longest[end])
                end = i;
        }
        std::vector<bool> inOrder(outputs.size(), false);
        for (std::ptrdiff_t i = std::ptrdiff_t(end); i >= 0; i = before[size_t(i)])
            inOrder[size_t(i)] = true;
        for (size_t i = 0; i < outputs.size(); ++i) {
            if (inOrder[i])
                continue;
            ++score.rowsOutOfOrder;
            score.notes.append(QStringLiteral("row out of order: ")
                               + read[qsizetype(outputs[i])].text);
        }
    }
    for (size_t i = 0; i < blockOfOutput.size(); ++i) {
        const int own = blockOfOutput[i];
        bool between = false;
        for (size_t first = 0; first < i && !between && own >= 0; ++first) {
            const int other = blockOfOutput[first];
            if (other < 0 || other == own)
                continue;
            for (size_t last = i + 1; last < blockOfOutput.size() && !between; ++last)
                between = blockOfOutput[last] == other;
        }
        if (between) {
            ++score.outOfOrder;
            score.notes.append(QStringLiteral("out of order: ") + read[qsizetype(i)].text);
        }
    }
    for (const RecognizedLine &output : read) {
        if (output.words.size() < 2)
            continue;
        ++score.wordLines;
        for (qsizetype i = 1; i < output.words.size(); ++i) {
            if (output.words[i].box.left() < output.words[i - 1].box.left()) {
                ++score.wordsOutOfOrder;
                score.notes.append(QStringLiteral("words out of order: ") + output.text);
                break;
            }
        }
    }
    for (const RecognizedLine &output : read) {
        QList<int> blocks;
        QString beneath;
        for (const TruthLine &line : truth) {
            if (!output.box.intersects(line.box))
                continue;
            beneath += comparable(line.text);
            if (covers(output.box, line.box) && !blocks.contains(line.block))
                blocks.append(line.block);
        }
        if (blocks.size() >= 2) {
            ++score.merged;
            score.notes.append(QStringLiteral("merged: ") + output.text);
        }
        const QString own = comparable(output.text);
        if (beneath.isEmpty() || commonLength(own, beneath) * 2 < own.size()) {
            ++score.invented;
            score.notes.append(QStringLiteral("invented: ") + output.text);
        }
    }
    return score;
}

} // namespace RecognitionScore
