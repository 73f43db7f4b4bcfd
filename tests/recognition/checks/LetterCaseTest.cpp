#include "recognition/checks/LetterCase.h"

#include "recognition/RecognitionFixtures.h"

#include <gtest/gtest.h>

// Letters whose capital is the small letter drawn taller, on real screenshots: each read in the
// wrong case becomes the case its ink's height shows, or stays as read where the height tells
// nothing.
namespace {

// A line of a screenshot: its rectangle, its baseline, and the boxes of the small letters, capitals
// and digits read on it (or, for a terminal's row, the heights its grid shows).
struct Line
{
    const char *fixture;
    QRect rect;
    int baseline;
    QList<QRect> small;
    QList<QRect> capitals;
    QList<QRect> digits;
    NarrowGlyphs::Heights given;
};

// GTK's side bar: Videos; small letters e, o, s.
const Line videos {"real/chooser-gtk-en",
                   QRect(QPoint(39, 302), QPoint(82, 313)),
                   312,
                   {QRect(61, 306, 6, 7), QRect(69, 306, 6, 7), QRect(77, 306, 5, 7)},
                   {},
                   {},
                   {}};
// GTK's list: budget 2024.ods; small letters u, e, o, s, digits 2, 0, 2, 4.
const Line ods {
    "real/chooser-gtk-en",
    QRect(QPoint(191, 167), QPoint(742, 181)),
    177,
    {QRect(199, 171, 6, 7), QRect(223, 171, 6, 7), QRect(276, 171, 6, 7), QRect(292, 171, 5, 7)},
    {},
    {QRect(240, 169, 6, 9), QRect(248, 169, 6, 9), QRect(256, 169, 6, 9), QRect(264, 169, 7, 9)},
    {}};
// A zenity list: CSV (.csv); small letters c, s, v; no other capital or digit to compare with.
const Line csv {"real/zenity-radiolist-light",
                QRect(QPoint(63, 133), QPoint(348, 147)),
                143,
                {QRect(103, 137, 5, 7), QRect(110, 137, 5, 7), QRect(117, 137, 6, 7)},
                {},
                {},
                {}};
// xterm's FreeMono, thin enough to break: the S of SORT(1) falls apart in two strokes; the
// terminal's grid shows capitals 8 rows high and small letters 6.
const Line sort {
    "real/manpage-sort-freemono", QRect(QPoint(4, 26), QPoint(778, 38)), 35, {}, {}, {},
    {8, std::nullopt, 6}};

TEST(LetterCaseTest, ALetterBecomesTheCaseItsHeightShowsOrStaysAsRead)
{
    const struct
    {
        const char *what;
        const Line &line;
        QRect glyph;
        QChar read;
        bool amidLetters;
        std::optional<QChar> glyphIs;
    } cases[] = {
        {"Videos as videos", videos, QRect(39, 304, 9, 9), u'v', true, u'V'},
        {"Videos", videos, QRect(39, 304, 9, 9), u'V', true, std::nullopt},
        {"the o of Videos", videos, QRect(69, 306, 6, 7), u'o', true, std::nullopt},
        {"the s of Videos as S", videos, QRect(77, 306, 5, 7), u'S', true, std::nullopt},
        // The line's digits stand clearly higher than its small letters: an o read as a zero or a
        // capital amid letters is a small o, a zero of the year stays.
        {".ods as .0ds", ods, QRect(276, 171, 6, 7), u'0', true, u'o'},
        {".ods as .Ods", ods, QRect(276, 171, 6, 7), u'O', true, u'o'},
        {"the 0 of 2024", ods, QRect(248, 169, 6, 9), u'0', false, std::nullopt},
        {"the 0 of 2024 beside letters", ods, QRect(248, 169, 6, 9), u'0', true, std::nullopt},
        {"CSV as csv", csv, QRect(64, 135, 7, 9), u'c', true, u'C'},
        {"CSV as CsV", csv, QRect(73, 135, 6, 9), u's', true, u'S'},
        {"CSV as CSv", csv, QRect(80, 135, 9, 9), u'v', true, u'V'},
        // Nothing on the line stands clearly higher than its small letters: a small c read as a
        // capital stays.
        {".csv as .Csv", csv, QRect(103, 137, 5, 7), u'C', true, std::nullopt},
        // The S's lower stroke alone fits its box's sides; the box stands as high as a capital.
        {"SORT", sort, QRect(4, 27, 7, 9), u'S', true, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Line &line = c.line;
        const QImage page = fixture(QString::fromLatin1(line.fixture))
                                .image.convertToFormat(QImage::Format_Grayscale8);
        ASSERT_FALSE(page.isNull());
        NarrowGlyphs::Heights heights = line.given;
        if (!line.small.isEmpty())
            heights = {NarrowGlyphs::heightOf(page, line.rect, line.baseline, line.capitals),
                       NarrowGlyphs::heightOf(page, line.rect, line.baseline, line.digits),
                       LetterCase::smallHeightOf(page, line.rect, line.baseline, line.small)};
        const LetterCase letters(page, line.rect, line.baseline, heights);
        EXPECT_EQ(letters.glyphAt(c.read, c.glyph, c.amidLetters), c.glyphIs);
    }
}

} // namespace
