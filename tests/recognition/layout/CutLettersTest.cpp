#include "recognition/layout/LayoutExpectations.h"

#include <gtest/gtest.h>

// A window lying over a line of text cuts a letter at its edge: the sliver left of the letter is
// no part of the line, which ends (or starts) at the last letter shown whole. A window's own
// text, a pixel or more from its frame, keeps its letters.
namespace {

TEST(TextLayoutTest, APieceOfALetterCutByAWindowOverItsLineIsNoPartOfTheLine)
{
    const struct
    {
        const char *fixture;
        QRect part;
        const char *text;
        // The window's edge beside the line (in the part's pixels), and whether the line lies
        // left of it; or none, for a line whose first letter, by a window's frame, is whole.
        std::optional<int> edge;
        bool leftOfEdge = false;
    } cases[] = {
        // A dialog's sentence under a dark dialog: the left curve of a 0 against its frame.
        {"real/desktop-1080-cascade",
         {0, 40, 900, 200},
         "The nightly backup of 2,318 entries finished at",
         440,
         true},
        // A page's line on the right of a dark question: the last stem of a w against its frame.
        {"real/desktop-1080-max",
         {400, 220, 1000, 220},
         "atch them every Sunday night.",
         1029,
         false},
        // A terminal's row a pixel from its window's frame: its w is whole.
        {"real/desktop-1080-overlap", {0, 440, 800, 200}, "write the release notes", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<LineOverTruth> found
            = theLineOver(c.fixture, c.part, QString::fromUtf8(c.text));
        ASSERT_TRUE(found.has_value());
        const QRect line = found->line;
        if (!c.edge) {
            // (Its first letter, by the frame: a terminal's row ends where its grid does.)
            EXPECT_LE(line.left(), found->truth.left());
        } else if (c.leftOfEdge) {
            EXPECT_LT(line.right(), *c.edge - c.part.left() - 2);
        } else {
            EXPECT_GT(line.left(), *c.edge - c.part.left() + 2);
        }
    }
}

} // namespace
