#include "recognition/checks/TwoStemCapitals.h"

#include "recognition/RecognitionFixtures.h"

#include <gtest/gtest.h>

// The capitals of two stems in bitmap fonts of real man pages, which the engine reads as H's, told
// apart by the ink between their stems; a real H, bold or regular, stays.
namespace {

TEST(TwoStemCapitalsTest, AnHIsTheCapitalTheInkBetweenItsStemsShows)
{
    const struct
    {
        const char *what;
        const char *fixture;
        bool lightOnDark;
        QRect glyph;
        std::optional<QChar> glyphIs;
    } cases[] = {
        // Headings in xterm's bold, each glyph drawn twice a pixel apart: the M's strokes fill the
        // gap under its top, the N's diagonal the middle.
        {"NAME in misc-fixed 6x13 bold: its M", "real/manpage-grep-fixed", false,
         QRect(15, 51, 6, 9), u'M'},
        {"... its N", "real/manpage-grep-fixed", false, QRect(3, 51, 6, 9), u'N'},
        {"NAME in 7x13 bold: its M", "real/manpage-head-7x13", false, QRect(17, 51, 6, 9), u'M'},
        {"... its N", "real/manpage-head-7x13", false, QRect(3, 51, 6, 9), u'N'},
        {"NAME in 6x12 struck twice: its M", "real/manpage-cut-6x12", false, QRect(15, 50, 6, 7),
         u'M'},
        {"... its N", "real/manpage-cut-6x12", false, QRect(3, 50, 6, 7), u'N'},
        {"NAME in 8x13 bold, light on dark: its M", "real/manpage-xargs-8x13", true,
         QRect(19, 50, 7, 10), u'M'},
        {"NAME in Terminus bold: its M", "real/manpage-chmod-terminus", true, QRect(19, 57, 7, 10),
         u'M'},
        {"... its N", "real/manpage-chmod-terminus", true, QRect(3, 57, 7, 10), u'N'},
        {"NAME in 9x18 bold, its N's diagonal short", "real/manpage-mkdir-9x18", true,
         QRect(4, 63, 7, 10), u'N'},
        // A W rises from the bottom, in a regular font as in a bold one.
        {"With in 7x13", "real/manpage-head-7x13", false, QRect(52, 181, 6, 9), u'W'},
        {"With in 6x12", "real/manpage-cut-6x12", false, QRect(45, 158, 5, 7), u'W'},
        {"When in 10x20 bold", "real/manpage-find-10x20", true, QRect(74, 626, 8, 13), u'W'},
        // Real H's: one bar at mid-height.
        {"-H in 10x20 bold", "real/manpage-find-10x20", true, QRect(184, 626, 9, 13), std::nullopt},
        {"AUTHOR in 9x18 bold", "real/manpage-mkdir-9x18", true, QRect(31, 675, 7, 11),
         std::nullopt},
        {"HEAD(1) in 7x13", "real/manpage-head-7x13", false, QRect(3, 25, 6, 9), std::nullopt},
        // Nor is an A, whose top joins its stems above its bar.
        {"NAME in Terminus bold: its A", "real/manpage-chmod-terminus", true, QRect(11, 57, 7, 10),
         std::nullopt},
        // A smoothed font's edges tell no shape of a bitmap font's.
        {"N in DejaVu Sans Mono", "real/manpage-less-dejavu", false, QRect(202, 38, 5, 8),
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QImage page = fixturePage(QString::fromLatin1(c.fixture), c.lightOnDark);
        EXPECT_EQ(TwoStemCapitals(page).glyphAt(c.glyph), c.glyphIs);
    }
}

} // namespace
