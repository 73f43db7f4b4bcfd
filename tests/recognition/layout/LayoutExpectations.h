#pragma once

#include "recognition/RecognitionFixtures.h"
#include "recognition/image/InkImage.h"
#include "recognition/layout/TextLayout.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

// What the layout tests expect of the lines found on a fixture.

// The lines found over most of the height of the truth line's box.
inline QList<QRect> linesOver(const QList<TextLayout::Line> &lines, const QRect &truth)
{
    QList<QRect> over;
    for (const TextLayout::Line &line : lines) {
        const QRect shared = line.box.intersected(truth);
        if (!shared.isEmpty() && shared.height() * 2 >= truth.height())
            over.append(line.box);
    }
    return over;
}

// The line of the fixture's truth with the text is one line of the fixture's layout, spanning it
// to within 3 px either side.
inline void expectALineOfItsOwn(const char *fixtureName, const char *text)
{
    SCOPED_TRACE(testing::Message() << fixtureName << ": " << text);
    const Fixture form = fixture(QString::fromLatin1(fixtureName));
    ASSERT_FALSE(form.image.isNull());
    const std::optional<QRect> truth = form.boxOf(QString::fromUtf8(text));
    ASSERT_TRUE(truth.has_value());
    const QList<QRect> over = linesOver(TextLayout::of(InkImage::of(form.image)).lines(), *truth);
    ASSERT_EQ(over.size(), 1);
    EXPECT_LE(std::abs(over.constFirst().left() - truth->left()), 3);
    EXPECT_LE(std::abs(over.constFirst().right() - truth->right()), 3);
}

// The box of the truth's line with the text on the fixture's part within rect, and the one line
// of the part's layout over it (both in the part's pixels); none, with a failure, where the truth
// has no such line or the layout finds other than one line over it.
struct LineOverTruth
{
    QRect line;
    QRect truth;
};
inline std::optional<LineOverTruth> theLineOver(const char *fixtureName, const QRect &rect,
                                                const QString &text)
{
    const Fixture part = fixture(QString::fromLatin1(fixtureName)).cropped(rect);
    if (part.image.isNull()) {
        ADD_FAILURE() << "no picture " << fixtureName;
        return std::nullopt;
    }
    const std::optional<QRect> truth = part.boxOf(text);
    if (!truth) {
        ADD_FAILURE() << "no truth line " << qPrintable(text);
        return std::nullopt;
    }
    const QList<QRect> over = linesOver(TextLayout::of(InkImage::of(part.image)).lines(), *truth);
    if (over.size() != 1) {
        ADD_FAILURE() << over.size() << " lines over " << qPrintable(text);
        return std::nullopt;
    }
    return LineOverTruth {over.constFirst(), *truth};
}

// The truth's line with the text is one line of the layout of the fixture's part within rect,
// lying within its box (a selected row's box holds its focus rectangle too) and over at least
// the share of its width.
inline void expectOneLine(const char *fixtureName, const QRect &rect, const char *text,
                          double share = 0.9)
{
    SCOPED_TRACE(testing::Message() << fixtureName << ": " << text);
    const std::optional<LineOverTruth> found
        = theLineOver(fixtureName, rect, QString::fromUtf8(text));
    ASSERT_TRUE(found.has_value());
    EXPECT_GE(found->line.left(), found->truth.left() - 3);
    EXPECT_LE(found->line.right(), found->truth.right() + 3);
    EXPECT_GE(found->line.width(), share * found->truth.width());
}

// Each of the lines found that meets the part (all of them, by default) lies over a line of the
// fixture's truth: none is made of an icon, a sign or a frame alone.
inline void expectEachOverATruthLine(const Fixture &fixture, const QList<TextLayout::Line> &lines,
                                     const std::optional<QRect> &part = std::nullopt)
{
    for (const TextLayout::Line &line : lines) {
        if (part && !line.box.intersects(*part))
            continue;
        EXPECT_TRUE(std::any_of(
            fixture.lines.cbegin(), fixture.lines.cend(),
            [&line](const auto &truthLine) { return truthLine.first.intersects(line.box); }))
            << line.box.left() << "," << line.box.top();
    }
}
