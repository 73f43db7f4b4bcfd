/*
 * Checks that LetterHeights, built from letters whose case is sure together with the top row of
 * each, settles a reading's case from the row its top reaches. In these cases a V or Z whose top
 * sits at the line's x-height row becomes lower case, and a low 0 beside a letter becomes o. A
 * taller top, a letter of a shape of its own, a Chinese character, or a line lacking either height
 * keeps the reading as it is.
 */
#include "recognition/helper/engines/LetterHeights.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A terminal's line whose capitals and digits reach row 10 and whose x-height starts at row 13
// (.csv 4096 in a CJK monospace font).
const std::vector<LetterHeights::Letter> line {
    {"c", 13}, {"s", 13}, {"d", 10}, {"4", 10}, {"0", 10}, {"9", 10}, {"6", 10}, {"o", 13},
};

TEST(LetterHeightsTest, ALetterTakesTheCaseItsHeightShows)
{
    struct Case
    {
        const char *name;
        std::vector<LetterHeights::Letter> sure;
        std::string text;
        // The first row of the letter's ink. Rows count down from the top, so in this line's terms
        // 10 is a capital's height and 13 the x-height.
        int top = 0;
        bool besideLetter = false;
        std::string letter;
    };
    const std::vector<Case> cases {
        {"a V as high as the x-height", line, "V", 13, true, "v"},
        {"a Z as high as the x-height", line, "Z", 13, true, "z"},
        {"a Z no nearer the x-height than two thirds of the way", line, "Z", 12, true, "Z"},
        {"a V as tall as the capitals", line, "V", 10, true, "V"},
        {"a V half-way, its box taking in a neighbour's stroke", line, "V", 11, true, "V"},
        {"a low 0 beside a letter (.0dt)", line, "0", 13, true, "o"},
        {"a low 0 between digits", line, "0", 13, false, "0"},
        {"a tall 0 beside a letter", line, "0", 10, true, "0"},
        {"a letter of a shape of its own", line, "L", 13, true, "L"},
        {"a lower-case letter", line, "v", 13, true, "v"},
        {"a line without capitals' height", {{"c", 13}, {"s", 13}}, "V", 13, true, "V"},
        {"a line without x-height", {{"d", 10}, {"4", 10}}, "V", 13, true, "V"},
        {"capitals and x-height a row apart", {{"d", 12}, {"s", 13}}, "V", 13, true, "V"},
        {"a Chinese character", line, "中", 13, true, "中"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a new LetterHeights from its own sure letters, so a line without one of
        // the two heights is judged on those letters alone.
        EXPECT_EQ(LetterHeights(c.sure).letterOf(c.text, c.top, c.besideLetter), c.letter);
    }
}

} // namespace
