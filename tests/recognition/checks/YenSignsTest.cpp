#include "recognition/checks/YenSigns.h"

#include "recognition/RecognitionFixtures.h"

#include <gtest/gtest.h>

// The V's of bitmap fonts of real man pages, which the engine reads as yen signs, told by their
// ink from the glyphs of other shapes.
namespace {

TEST(YenSignsTest, AVIsTwoArmsClosingInToAShortPoint)
{
    const struct
    {
        const char *what;
        const char *fixture;
        bool lightOnDark;
        QRect glyph;
        bool isAV;
    } cases[] = {
        {"-V in misc-fixed 6x13 bold", "real/manpage-grep-fixed", false, QRect(51, 428, 6, 8),
         true},
        {"-v in 9x18 bold, light on dark", "real/manpage-mkdir-9x18", true, QRect(76, 408, 7, 7),
         true},
        // A Y's arms close in too, onto a long stem.
        {"the Y of SYNOPSIS in 6x13 bold", "real/manpage-grep-fixed", false, QRect(9, 90, 6, 9),
         false},
        // An A's part as they go down.
        {"the A of NAME in 6x13 bold", "real/manpage-grep-fixed", false, QRect(9, 51, 6, 9), false},
        // A smoothed font's edges tell no shape of a bitmap font's.
        {"N in DejaVu Sans Mono", "real/manpage-less-dejavu", false, QRect(202, 38, 5, 8), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QImage page = fixturePage(QString::fromLatin1(c.fixture), c.lightOnDark);
        EXPECT_EQ(YenSigns(page).isAV(c.glyph), c.isAV);
    }
}

} // namespace
