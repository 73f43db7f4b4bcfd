#include "recognition/image/InkImage.h"

#include "recognition/RecognitionFixtures.h"
#include "recognition/layout/TextLayout.h"

#include <QPainter>

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(InkImageTest, TextBecomesDarkOnLightWhateverColoursItWasDrawnIn)
{
    // Black, white and grey text, selected rows, coloured words on dark and on light, and the
    // two-line image in black and in white on transparent.
    const struct
    {
        const char *name;
        QColor text;
        QColor background;
    } cases[] = {
        {"black on white", Qt::black, Qt::white},
        {"light grey on dark", QColor(212, 212, 212), QColor(28, 30, 34)},
        {"grey small print on light", QColor(128, 128, 132), QColor(239, 239, 239)},
        {"white on accent", Qt::white, QColor(47, 111, 222)},
        {"red on dark", QColor(224, 108, 117), QColor(28, 30, 34)},
        {"blue on dark", QColor(97, 175, 239), QColor(28, 30, 34)},
        {"green on dark", QColor(152, 195, 121), QColor(28, 30, 34)},
        {"yellow on white", QColor(229, 229, 16), Qt::white},
        {"dark blue on grey", QColor(0, 0, 160), QColor(150, 150, 150)},
    };
    const QPoint stroke = strokeOfTwoLines();
    ASSERT_FALSE(stroke.isNull());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const InkImage ink = InkImage::of(drawnText(c.text, c.background));
        ASSERT_FALSE(ink.isNull());
        EXPECT_EQ(ink.pixels().format(), QImage::Format_Grayscale8);
        EXPECT_LT(qGray(ink.pixels().pixel(stroke)), 60);
        EXPECT_GT(qGray(ink.pixels().pixel(5, 5)), 220);
    }

    const QImage black(twoLinesImage);
    ASSERT_FALSE(black.isNull());
    QImage white = black.convertToFormat(QImage::Format_ARGB32);
    white.invertPixels(QImage::InvertRgb);
    for (const QImage &image : {black, white}) {
        const InkImage ink = InkImage::of(image);
        EXPECT_LT(qGray(ink.pixels().pixel(stroke)), 60);
        EXPECT_GT(qGray(ink.pixels().pixel(5, 5)), 220);
    }
}

TEST(InkImageTest, TexturesAndFaintShadesAreNoInk)
{
    // A desktop pattern of faint lines beside a window with a soft gradient and specks.
    QImage image(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QColor colour(34, 38, 46);
            if (x % 6 == 0 || y % 6 == 0)
                colour = QColor(52, 58, 70);
            if (x >= 200)
                colour = QColor(200 + y / 10, 200 + y / 10, 205 + y / 12);
            if (x >= 200 && (x * 7 + y * 13) % 97 == 0)
                colour = colour.darker(115);
            image.setPixelColor(x, y, colour);
        }
    }
    const InkImage ink = InkImage::of(image);
    // (Where the window meets the desktop, a pixel may count as either's.)
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(x - 200) > 2)
                darkest = std::min(darkest, qGray(ink.pixels().pixel(x, y)));
    EXPECT_GT(darkest, 150);
    EXPECT_TRUE(TextLayout::of(ink).lines().isEmpty());
    // The desktop and the window are areas of their own.
    EXPECT_NE(ink.areaAt(100, 100), ink.areaAt(300, 100));
    EXPECT_TRUE(InkImage::of(QImage()).isNull());
    EXPECT_TRUE(InkImage::of(image, [] { return true; }).isNull());
}

TEST(InkImageTest, PaleGreyTextIsInkToItsThinnestStrokes)
{
    // A page's hints in #c0c0c0, whose thin stems (the l and i of "letters", "typing", the dots
    // of 没) stand out less than the rest of their letters, and its footer in #ccc at 12 px,
    // whose smoothed strokes step away from the page by so little that they were taken for part
    // of it: each column of a line holding a pixel at least two thirds as far from the page as
    // the line's strongest holds ink.
    const Fixture page = fixture(QStringLiteral("real/browser-keys-zh")).cropped({0, 60, 500, 440});
    ASSERT_FALSE(page.image.isNull());
    const InkImage ink = InkImage::of(page.image);
    const QRgb paper = page.image.pixel(4, 4);
    for (const QString &text :
         {QStringLiteral("Search the history by typing a few letters"),
          QStringLiteral("没有固定的条目"), QStringLiteral("Larkspool 2.4 帮助中心 Privacy")}) {
        SCOPED_TRACE(text.toStdString());
        const std::optional<QRect> box = page.boxOf(text);
        ASSERT_TRUE(box.has_value());
        const auto contrast
            = [&](int x, int y) { return qGray(paper) - qGray(page.image.pixel(x, y)); };
        int strongest = 0;
        for (int y = box->top(); y <= box->bottom(); ++y)
            for (int x = box->left(); x <= box->right(); ++x)
                strongest = std::max(strongest, contrast(x, y));
        int strokes = 0;
        int inked = 0;
        for (int x = box->left(); x <= box->right(); ++x) {
            bool stroke = false;
            bool inkedColumn = false;
            for (int y = box->top(); y <= box->bottom(); ++y) {
                stroke = stroke || contrast(x, y) * 3 >= strongest * 2;
                inkedColumn = inkedColumn || qGray(ink.pixels().pixel(x, y)) < 128;
            }
            strokes += stroke ? 1 : 0;
            inked += stroke && inkedColumn ? 1 : 0;
        }
        EXPECT_GT(strokes, 50);
        EXPECT_EQ(inked, strokes);
    }
    // A lone pale frame, and pale specks beside dark letters, stay no ink.
    QImage image = drawnText(Qt::black, Qt::white);
    {
        QPainter painter(&image);
        painter.setPen(QColor(204, 204, 204));
        painter.drawRect(QRect(image.width() - 40, 10, 24, 16));
        painter.fillRect(QRect(strokeOfTwoLines() + QPoint(-6, 0), QSize(2, 2)),
                         QColor(210, 210, 210));
    }
    const InkImage framed = InkImage::of(image);
    EXPECT_GT(qGray(framed.pixels().pixel(image.width() - 40, 18)), 220);
    EXPECT_GT(qGray(framed.pixels().pixel(strokeOfTwoLines() + QPoint(-6, 0))), 220);
}

TEST(InkImageTest, TheDotsOfPaleLettersAreInk)
{
    // A hint in #bbb at 13 px on a grey band: the dots of its i's share no row with the letters
    // beside them, yet they are of their letters. Every pixel of the line at least two thirds as
    // far from the band as the line's strongest is ink.
    const Fixture page = fixture(QStringLiteral("real/browser-pinned-zh"));
    ASSERT_FALSE(page.image.isNull());
    const std::optional<QRect> box = page.boxOf(u"Search pinned entries by name");
    ASSERT_TRUE(box.has_value());
    const InkImage ink = InkImage::of(page.image);
    const QRgb band = page.image.pixel(box->topLeft() - QPoint(2, 2));
    const auto contrast = [&](int x, int y) { return qGray(band) - qGray(page.image.pixel(x, y)); };
    int strongest = 0;
    for (int y = box->top(); y <= box->bottom(); ++y)
        for (int x = box->left(); x <= box->right(); ++x)
            strongest = std::max(strongest, contrast(x, y));
    int strokes = 0;
    int inked = 0;
    for (int y = box->top(); y <= box->bottom(); ++y) {
        for (int x = box->left(); x <= box->right(); ++x) {
            if (contrast(x, y) * 3 < strongest * 2)
                continue;
            ++strokes;
            inked += qGray(ink.pixels().pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    EXPECT_GT(strokes, 100);
    EXPECT_EQ(inked, strokes);
}

TEST(InkImageTest, AnIconInTwoColoursIsNoInkButShadowedTextIs)
{
    // On a window's title bar: an icon of a red cross with a blue bar across it, and a white
    // title with a dark shadow.
    const QColor bar(150, 180, 230);
    QImage image(500, 90, QImage::Format_RGB32);
    image.fill(bar);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(230, 70, 20), 4));
        painter.drawLine(10, 20, 40, 60);
        painter.drawLine(40, 20, 10, 60);
        painter.fillRect(QRect(22, 20, 6, 40), QColor(20, 20, 230));
    }
    const QImage shadow = drawnText(QColor(40, 50, 70), bar);
    const QImage coverage = QImage(twoLinesImage).convertToFormat(QImage::Format_ARGB32);
    for (int y = 1; y < std::min(coverage.height(), image.height()); ++y) {
        for (int x = 1; x < std::min(coverage.width(), image.width() - 60); ++x) {
            const int alpha = qAlpha(coverage.pixel(x, y));
            const QColor under = QColor::fromRgb(shadow.pixel(x - 1, y - 1));
            const auto mix = [alpha](int ink, int paper) {
                return (alpha * ink + (255 - alpha) * paper) / 255;
            };
            image.setPixel(
                x + 60, y,
                qRgb(mix(255, under.red()), mix(255, under.green()), mix(255, under.blue())));
        }
    }
    const InkImage ink = InkImage::of(image);
    int iconInk = 0;
    for (int y = 15; y < 65; ++y)
        for (int x = 5; x < 45; ++x)
            iconInk += qGray(ink.pixels().pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_EQ(iconInk, 0);
    EXPECT_LT(qGray(ink.pixels().pixel(strokeOfTwoLines() + QPoint(60, 0))), 128);
}

TEST(InkImageTest, LettersLoseTheirShadowButAPictureKeepsItsInside)
{
    // White letters with a dark shadow a pixel below and right of them on a title bar's blue
    // gradient: the shadow, darker than the bar, is no ink; a window's icon, a blue ball with a
    // dark outline, keeps its lighter inside.
    const QImage title = fixture(QStringLiteral("real/editor-python")).image.copy(0, 0, 722, 22);
    ASSERT_FALSE(title.isNull());
    const InkImage ink = InkImage::of(title);
    const auto inked = [&ink](int x, int y) { return qGray(ink.pixels().pixel(x, y)) < 128; };
    // The slash's stroke, and its shadow right of it.
    EXPECT_TRUE(inked(214, 10));
    EXPECT_FALSE(inked(216, 10));
    const QImage icon = fixture(QStringLiteral("real/browser-small")).image.copy(0, 0, 40, 22);
    ASSERT_FALSE(icon.isNull());
    const InkImage iconInk = InkImage::of(icon);
    int inside = 0;
    for (int y = 8; y < 15; ++y)
        for (int x = 9; x < 16; ++x)
            inside += qGray(iconInk.pixels().pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(inside, 10);
}

TEST(InkImageTest, TheThickStrokesOfALargeBoldHeadingAreInkWhileAnIconsTileIsABackground)
{
    // A browser's 52 px bold Chinese heading: the strokes of 剪, 板 and 史, flat and thick, were
    // taken for backgrounds with their counters as ink on them.
    const Fixture page = fixture(QStringLiteral("real/browser-zh")).cropped({0, 60, 400, 90});
    ASSERT_FALSE(page.image.isNull());
    const std::optional<QRect> heading = page.boxOf(u"剪贴板历史");
    ASSERT_TRUE(heading.has_value());
    const InkImage ink = InkImage::of(page.image);
    const int cell = heading->width() / 5;
    for (int character = 0; character < 5; ++character) {
        int inked = 0;
        for (int y = heading->top(); y <= heading->bottom(); ++y)
            for (int x = heading->left() + character * cell;
                 x < heading->left() + (character + 1) * cell; ++x)
                inked += qGray(ink.pixels().pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_GT(inked, cell * heading->height() / 4) << "character " << character;
    }
    // An application's icon on a settings page: a rounded square tile of a gradient with a
    // picture on it, filling less than half its bounds, is a background of its own.
    const QImage settings = fixture(QStringLiteral("settings-zh-4")).image;
    ASSERT_FALSE(settings.isNull());
    const InkImage settingsInk = InkImage::of(settings);
    EXPECT_NE(settingsInk.areaAt(256, 118), settingsInk.areaAt(240, 118));
}

TEST(InkImageTest, TheStripBetweenAnInverseStatusLineAndTheWindowsEdgeIsNoInk)
{
    // A terminal's dark background runs in a strip two pixels high between man's light status
    // bar and the light edge of the window under it: no stroke of a letter, though it lies
    // between two areas of the bar's colour.
    const Fixture page = fixture(QStringLiteral("real/manpage-xargs-8x13"));
    ASSERT_FALSE(page.image.isNull());
    const InkImage ink = InkImage::of(page.image);
    // The bar's last row holds the letters' descenders; the strip lies under it.
    for (const int y : {543, 544}) {
        int inked = 0;
        for (int x = 3; x < 640; ++x)
            inked += qGray(ink.pixels().pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_EQ(inked, 0) << "row " << y;
    }
    // The descender of the p of "page", ending on the bar's last row, stays ink.
    EXPECT_LT(qGray(ink.pixels().pixel(68, 542)), 128);
}

} // namespace
