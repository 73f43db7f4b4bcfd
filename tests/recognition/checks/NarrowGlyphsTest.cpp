#include "recognition/checks/NarrowGlyphs.h"

#include "recognition/RecognitionFixtures.h"

#include <gtest/gtest.h>

// Narrow upright glyphs of real screenshots told apart by their ink: each glyph read as each of
// its look-alikes becomes the glyph its ink shows, or stays as read.
namespace {

// A screenshot as a page of dark ink on white.
QImage pageOf(const QString &name, bool lightOnDark)
{
    QImage page = fixture(name).image.convertToFormat(QImage::Format_Grayscale8);
    if (lightOnDark)
        page.invertPixels();
    return page;
}

TEST(NarrowGlyphsTest, AGlyphBecomesTheOneItsInkShowsOrStaysAsRead)
{
    const struct
    {
        const char *what;
        const char *fixture;
        bool lightOnDark;
        QRect line;
        int baseline;
        QList<QRect> capitals;
        QRect glyph;
        QChar read;
        std::optional<QChar> glyphIs;
    } cases[] = {
        // PCManFM's size column in DejaVu Sans: the i of KiB, its dot apart from its stem, read
        // as an I or a 1 between the K and the B; the 1 of 178.0, as high as the K and the B.
        {"KiB as KIB",
         "real/files-pcmanfm-en",
         false,
         QRect(QPoint(164, 232), QPoint(755, 245)),
         242,
         {QRect(617, 234, 6, 9), QRect(630, 234, 7, 9)},
         QRect(625, 233, 3, 10),
         u'I',
         u'i'},
        {"KiB as K1B",
         "real/files-pcmanfm-en",
         false,
         QRect(QPoint(164, 232), QPoint(755, 245)),
         242,
         {QRect(617, 234, 6, 9), QRect(630, 234, 7, 9)},
         QRect(625, 233, 3, 10),
         u'1',
         u'i'},
        {"178.0",
         "real/files-pcmanfm-en",
         false,
         QRect(QPoint(164, 232), QPoint(755, 245)),
         242,
         {QRect(617, 234, 6, 9), QRect(630, 234, 7, 9)},
         QRect(577, 234, 5, 9),
         u'1',
         std::nullopt},
        {"178.0 as I78.0",
         "real/files-pcmanfm-en",
         false,
         QRect(QPoint(164, 232), QPoint(755, 245)),
         242,
         {QRect(617, 234, 6, 9), QRect(630, 234, 7, 9)},
         QRect(577, 234, 5, 9),
         u'I',
         std::nullopt},
        // GTK's side bar: the L of Other Locations, no ink left of its stem.
        {"Other Locations",
         "real/chooser-gtk-en",
         false,
         QRect(QPoint(39, 349), QPoint(139, 359)),
         359,
         {},
         QRect(80, 351, 6, 9),
         u'L',
         std::nullopt},
        // FeatherPad's text: the l of list, its top a row above the P of Packing, read as an I
        // or a 1; its flag on the left, read as an L.
        {"list as Iist",
         "real/qt-featherpad-sidepane",
         false,
         QRect(QPoint(160, 87), QPoint(431, 99)),
         96,
         {QRect(160, 88, 6, 9)},
         QRect(223, 87, 6, 10),
         u'I',
         u'l'},
        {"list as 1ist",
         "real/qt-featherpad-sidepane",
         false,
         QRect(QPoint(160, 87), QPoint(431, 99)),
         96,
         {QRect(160, 88, 6, 9)},
         QRect(223, 87, 6, 10),
         u'1',
         u'l'},
        {"list as List",
         "real/qt-featherpad-sidepane",
         false,
         QRect(QPoint(160, 87), QPoint(431, 99)),
         96,
         {},
         QRect(223, 87, 6, 10),
         u'L',
         u'l'},
        // QTerminal's CJK monospace font: the l of lrwxrwxrwx, its flag on the left of its top,
        // read as an L; the 1 after it, its flag slanting down, read as a 1 and as an L.
        {"lrwx as Lrwx",
         "real/terminal-qterminal-colours-zh",
         true,
         QRect(QPoint(6, 274), QPoint(624, 287)),
         286,
         {},
         QRect(6, 276, 7, 11),
         u'L',
         u'l'},
        {"1 root",
         "real/terminal-qterminal-colours-zh",
         true,
         QRect(QPoint(6, 274), QPoint(624, 287)),
         286,
         {},
         QRect(106, 277, 5, 10),
         u'1',
         std::nullopt},
        {"1 root as L root",
         "real/terminal-qterminal-colours-zh",
         true,
         QRect(QPoint(6, 274), QPoint(624, 287)),
         286,
         {},
         QRect(106, 277, 5, 10),
         u'L',
         std::nullopt},
        // LXTerminal's monospace font: the l of larkspool, its foot curled off to the right,
        // read as an L; the 1 of 2.4.1, its foot meeting its stem, read as a 1 and as an L.
        {"larkspool as Larkspool",
         "real/terminal-lxterminal-mixed-zh",
         true,
         QRect(QPoint(3, 96), QPoint(316, 112)),
         108,
         {},
         QRect(151, 97, 6, 12),
         u'L',
         u'l'},
        {"2.4.1",
         "real/terminal-lxterminal-mixed-zh",
         true,
         QRect(QPoint(3, 50), QPoint(442, 65)),
         62,
         {},
         QRect(61, 51, 9, 12),
         u'1',
         std::nullopt},
        {"2.4.1 as 2.4.L",
         "real/terminal-lxterminal-mixed-zh",
         true,
         QRect(QPoint(3, 50), QPoint(442, 65)),
         62,
         {},
         QRect(61, 51, 9, 12),
         u'L',
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QImage page = pageOf(QString::fromLatin1(c.fixture), c.lightOnDark);
        ASSERT_FALSE(page.isNull());
        const NarrowGlyphs glyphs(
            page, c.line, c.baseline, c.line.height(),
            NarrowGlyphs::capitalHeightOf(page, c.line, c.baseline, c.capitals));
        EXPECT_EQ(glyphs.glyphAt(c.read, c.glyph), c.glyphIs);
    }
}

} // namespace
