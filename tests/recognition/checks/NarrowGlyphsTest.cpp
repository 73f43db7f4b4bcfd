#include "recognition/checks/NarrowGlyphs.h"

#include "recognition/RecognitionFixtures.h"

#include <gtest/gtest.h>

// Narrow upright glyphs of real screenshots told apart by their ink: each glyph read as each of
// its look-alikes becomes the glyph its ink shows, or stays as read.
namespace {

// A line of a screenshot: its rectangle, its baseline, and the boxes of capitals and digits read
// on it.
struct Line
{
    const char *fixture;
    bool lightOnDark;
    QRect rect;
    int baseline;
    QList<QRect> capitals;
    QList<QRect> digits;
};

// PCManFM's size column in DejaVu Sans: 178.0 KiB.
const Line pcmanfm {"real/files-pcmanfm-en",
                    false,
                    QRect(QPoint(164, 232), QPoint(755, 245)),
                    242,
                    {QRect(617, 234, 6, 9), QRect(630, 234, 7, 9)},
                    {}};
// Qt's file dialog, a size column: 23.44 KiB. The i's dot fades into the row below it.
const Line qtDialog {"real/chooser-qt-en",
                     false,
                     QRect(QPoint(133, 141), QPoint(594, 154)),
                     150,
                     {QRect(412, 142, 7, 9), QRect(424, 142, 6, 9)},
                     {}};
// GTK's side bar: Other Locations.
const Line gtk {
    "real/chooser-gtk-en", false, QRect(QPoint(39, 349), QPoint(139, 359)), 359, {}, {}};
// FeatherPad's text: Packing list for the trip to Lisbon.
const Line featherPad {
    "real/qt-featherpad-sidepane", false, QRect(QPoint(160, 87), QPoint(431, 99)), 96,
    {QRect(160, 88, 6, 9)},        {}};
// QTerminal's CJK monospace font: lrwxrwxrwx 1 root root 22 ...
const Line qterminal {"real/terminal-qterminal-colours-zh",
                      true,
                      QRect(QPoint(6, 274), QPoint(624, 287)),
                      286,
                      {},
                      {QRect(241, 277, 8, 10), QRect(251, 277, 8, 10)}};
// LXTerminal's monospace font: ~/.config/larkspool/larkspool.conf, and a line with 2.4.1.
const Line lxterminal {
    "real/terminal-lxterminal-mixed-zh", true, QRect(QPoint(3, 96), QPoint(316, 112)), 108, {}, {}};
const Line lxterminalVersion {
    "real/terminal-lxterminal-mixed-zh", true, QRect(QPoint(3, 50), QPoint(442, 65)), 62, {}, {}};

TEST(NarrowGlyphsTest, AGlyphBecomesTheOneItsInkShowsOrStaysAsRead)
{
    const struct
    {
        const char *what;
        const Line &line;
        QRect glyph;
        QChar read;
        std::optional<QChar> glyphIs;
    } cases[] = {
        // The i of KiB, its dot apart from its stem, read as an I or a 1 between the K and the B;
        // the 1 of 178.0, as high as the K and the B.
        {"KiB as KIB", pcmanfm, QRect(625, 233, 3, 10), u'I', u'i'},
        {"KiB as K1B", pcmanfm, QRect(625, 233, 3, 10), u'1', u'i'},
        {"KiB as KIB, the dot fading", qtDialog, QRect(420, 141, 2, 10), u'I', u'i'},
        {"178.0", pcmanfm, QRect(577, 234, 5, 9), u'1', std::nullopt},
        {"178.0 as I78.0", pcmanfm, QRect(577, 234, 5, 9), u'I', std::nullopt},
        // The L of Other Locations, no ink left of its stem.
        {"Other Locations", gtk, QRect(80, 351, 6, 9), u'L', std::nullopt},
        // The l of list, its foot curled off to the right, read as an L and as an I.
        {"list as List", featherPad, QRect(223, 87, 6, 10), u'L', u'l'},
        {"list as Iist", featherPad, QRect(223, 87, 6, 10), u'I', u'l'},
        // The l of lrwxrwxrwx, a row higher than the digits (the line shows no capitals), read as
        // an L and as a 1; the 1 after it, as high as the digits, read as a 1 and as an L.
        {"lrwx as Lrwx", qterminal, QRect(6, 276, 7, 11), u'L', u'l'},
        {"lrwx as 1rwx", qterminal, QRect(6, 276, 7, 11), u'1', u'l'},
        {"1 root", qterminal, QRect(106, 277, 5, 10), u'1', std::nullopt},
        {"1 root as L root", qterminal, QRect(106, 277, 5, 10), u'L', std::nullopt},
        // The l of larkspool, its foot curled off to the right, read as an L; the 1 of 2.4.1, its
        // foot meeting its stem, read as a 1 and as an L.
        {"larkspool as Larkspool", lxterminal, QRect(151, 97, 6, 12), u'L', u'l'},
        {"2.4.1", lxterminalVersion, QRect(61, 51, 9, 12), u'1', std::nullopt},
        {"2.4.1 as 2.4.L", lxterminalVersion, QRect(61, 51, 9, 12), u'L', std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Line &line = c.line;
        const QImage page = fixturePage(QString::fromLatin1(line.fixture), line.lightOnDark);
        ASSERT_FALSE(page.isNull());
        const NarrowGlyphs::Heights heights {
            NarrowGlyphs::heightOf(page, line.rect, line.baseline, line.capitals),
            NarrowGlyphs::heightOf(page, line.rect, line.baseline, line.digits)};
        const NarrowGlyphs glyphs(page, line.rect, line.baseline, line.rect.height(), heights);
        EXPECT_EQ(glyphs.glyphAt(c.read, c.glyph), c.glyphIs);
    }
}

} // namespace
