#include "recognition/RecognitionImage.h"
#include "recognition/client/HelperTextRecognizer.h"
#include "recognition/image/InkImage.h"
#include "recognition/layout/TextLayout.h"
#include "support/RecognizedText.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

const QString twoLinesImage
    = QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/recognize-two-lines.png");

// A screenshot of a settings window: two columns of 12 px text, English beside Chinese.
QImage settingsScreenshot(const QString &name = QStringLiteral("light-12px"))
{
    return QImage(QStringLiteral(LARKSPOOL_SOURCE_DIR "/bench/data/ui-text/") + name
                  + QStringLiteral(".png"));
}

RecognizedWord word(const QString &text)
{
    return {text, {}, {}};
}

TEST(RecognizedTextTest, WordsJoinWithASpaceExceptBetweenTwoCjkCharactersOrBeforeACjkMark)
{
    const struct
    {
        QStringList words;
        QString line;
    } cases[] = {
        {{"Clipboard", "history"}, "Clipboard history"},
        {{"剪", "贴板", "历史"}, "剪贴板历史"},
        {{"价格", "100", "元"}, "价格 100 元"},
        {{"你好", "，", "世界", "。"}, "你好，世界。"},
        {{"Qt", "中文"}, "Qt 中文"},
        {{"2.1", "MB", "，", "见", "（", "Tab", "）", "。"}, "2.1 MB，见（Tab）。"},
        {{"ひらがな", "カタカナ", "한국어"}, "ひらがなカタカナ한국어"},
        {{"𠀀", "𠀁"}, "𠀀𠀁"},
        {{}, ""},
    };
    for (const auto &c : cases) {
        QList<RecognizedWord> words;
        for (const QString &text : c.words)
            words.append(word(text));
        EXPECT_EQ(joinRecognizedWords(words), c.line) << c.words.join('|').toStdString();
    }
}

// A screenshot of the fixture set with the boxes its truth gives its lines.
struct Fixture
{
    QImage image;
    QList<QPair<QRect, QString>> lines;

    // The box of the truth's line with the text, if it has one.
    std::optional<QRect> boxOf(QStringView text) const
    {
        const auto line = std::find_if(lines.cbegin(), lines.cend(),
                                       [text](const auto &l) { return l.second == text; });
        return line == lines.cend() ? std::nullopt : std::optional(line->first);
    }

    // The part of the screenshot within rect, with the truth's lines lying in it.
    Fixture cropped(const QRect &rect) const
    {
        Fixture part;
        part.image = image.copy(rect);
        for (const auto &[box, text] : lines) {
            if (rect.contains(box))
                part.lines.append({box.translated(-rect.topLeft()), text});
        }
        return part;
    }
};

// A fixture by its name; "real/NAME" is a screenshot of a real program (bench/data/ui-text-real).
Fixture fixture(const QString &name)
{
    Fixture fixture;
    const QString base = name.startsWith(QLatin1String("real/"))
        ? QStringLiteral(LARKSPOOL_SOURCE_DIR "/bench/data/ui-text-real/") + name.mid(5)
        : QStringLiteral(LARKSPOOL_SOURCE_DIR "/bench/data/ui-text/") + name;
    fixture.image = QImage(base + QStringLiteral(".png"));
    QFile truth(base + QStringLiteral(".tsv"));
    if (truth.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QString &row : QString::fromUtf8(truth.readAll()).split(u'\n')) {
            const QStringList f = row.split(u'\t');
            if (f.size() == 7)
                fixture.lines.append({QRect(QPoint(f[2].toInt(), f[3].toInt()),
                                            QPoint(f[4].toInt() - 1, f[5].toInt() - 1)),
                                      f[6]});
        }
    }
    return fixture;
}

// The two lines of the test image in the colour on the background (its coverage blended, as
// text is drawn).
QImage drawnText(const QColor &text, const QColor &background)
{
    const QImage coverage = QImage(twoLinesImage).convertToFormat(QImage::Format_ARGB32);
    QImage image(coverage.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(coverage.pixel(x, y));
            const auto mix = [alpha](int ink, int paper) {
                return (alpha * ink + (255 - alpha) * paper) / 255;
            };
            image.setPixel(x, y,
                           qRgb(mix(text.red(), background.red()),
                                mix(text.green(), background.green()),
                                mix(text.blue(), background.blue())));
        }
    }
    return image;
}

// A point inside the stem of the "l" of "Clipboard" in the test image.
QPoint strokeOfTwoLines()
{
    const QImage image(twoLinesImage);
    for (int x = 40; x < 200; ++x) {
        if (qAlpha(image.pixel(x, 40)) == 255)
            return QPoint(x, 40);
    }
    return QPoint();
}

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

// The lines found over most of the height of the truth line's box.
QList<QRect> linesOver(const QList<TextLayout::Line> &lines, const QRect &truth)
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
void expectALineOfItsOwn(const char *fixtureName, const char *text)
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

// The truth's line with the text is one line of the layout of the fixture's part within rect,
// lying within its box (a selected row's box holds its focus rectangle too) and over at least
// the share of its width.
void expectOneLine(const char *fixtureName, const QRect &rect, const char *text, double share = 0.9)
{
    SCOPED_TRACE(testing::Message() << fixtureName << ": " << text);
    const Fixture part = fixture(QString::fromLatin1(fixtureName)).cropped(rect);
    ASSERT_FALSE(part.image.isNull());
    const std::optional<QRect> truth = part.boxOf(QString::fromUtf8(text));
    ASSERT_TRUE(truth.has_value());
    const QList<QRect> over = linesOver(TextLayout::of(InkImage::of(part.image)).lines(), *truth);
    ASSERT_EQ(over.size(), 1);
    const QRect line = over.constFirst();
    EXPECT_GE(line.left(), truth->left() - 3);
    EXPECT_LE(line.right(), truth->right() + 3);
    EXPECT_GE(line.width(), share * truth->width());
}

TEST(TextLayoutTest, ARowOfATableOrAListIsOneLineWhileAFormsLabelAndValueAreTwo)
{
    const struct
    {
        const char *fixture;
        QRect part;
        const char *text;
        double share;
    } rows[] = {
        // A page's bordered table, each cell a background of its own, its header grey.
        {"real/browser-en", {0, 220, 480, 130}, "File Size Modified", 0.85},
        {"real/browser-en", {0, 220, 480, 130}, "larkspool-0.2.0.tar.xz 880 KB 12 Dec, 09:30", 0.9},
        {"real/browser-zh", {0, 255, 300, 110}, "校验文件 1 KB 12月13日", 0.85},
        // A bordered table of two columns, its header grey.
        {"real/desktop-1080-overlap", {700, 220, 480, 120}, "Key Action", 0.4},
        {"real/desktop-1080-overlap",
         {700, 220, 480, 120},
         "Delete Forget the selected entry",
         0.85},
        // A list in a dark theme, its selected row inside a dotted focus rectangle.
        {"real/zenity-list-dark", {0, 55, 462, 150}, "Name Folder Items", 0.85},
        {"real/zenity-list-dark", {0, 55, 462, 150}, "Scripts ~/bin 12", 0.85},
        {"real/zenity-list-dark", {0, 55, 462, 150}, "Downloads ~/Downloads 1093", 0.5},
        // A 10 px list's selected row, and its header, padded three pixels apart from the rows.
        {"real/list-small", {0, 50, 422, 150}, "Image screenshot-0912.png 09:35", 0.5},
        {"real/list-small", {0, 50, 422, 150}, "Kind Preview Copied", 0.85},
        // A check list's header, its titles parted by thin lines: the first, over the check
        // boxes' column, neither starts where they do nor has a background of its own (too
        // small a cell).
        {"real/zenity-checklist-zh", {0, 22, 482, 190}, "同步 文件夹 说明", 0.9},
        // A list of two columns without a header, in its box: its first row, one in the
        // middle, its selected row and its last.
        {"real/zenity-list-contacts", {0, 22, 442, 250}, "Ada Byron ada.byron@example.org", 0.9},
        {"real/zenity-list-contacts", {0, 22, 442, 250}, "Linus Berg l.berg@kernel-mail.net", 0.9},
        {"real/zenity-list-contacts", {0, 22, 442, 250}, "Mei Tanaka mei_tanaka@example.jp", 0.9},
        {"real/zenity-list-contacts", {0, 22, 442, 250}, "Zoe Clark zoe@clark.example", 0.9},
    };
    for (const auto &row : rows)
        expectOneLine(row.fixture, row.part, row.text, row.share);
    // A form's labels and the values in their fields beside them are lines of their own, without
    // the fields' edges (the labels' boxes hold the left edge of the frame around them); so are
    // labels and plain values on the window's background, however close their rows.
    for (const char *text : {"Full name", "Ada Lovelace", "Email address", "ada@example.org"})
        expectOneLine("real/zenity-form", {0, 22, 522, 200}, text, 0.75);
    for (const char *text : {"Current Usage", "Regular History 0/1000 items", "Disk Usage",
                             "0 bytes", "Image Storage Format", "JPEG (High Quality, Recommended)"})
        expectOneLine("settings-en-1", {0, 0, 762, 566}, text, 0.75);
    for (const char *text : {"Save as", "PNG (lossless, larger files)"})
        expectOneLine("window-preferences", {0, 0, 462, 326}, text, 0.75);
    // So are those of a dark form, a few pixels apart: its fields are a shade darker than the
    // dialog, within borders too little darker to part them from it.
    for (const char *text :
         {"Street and number", "Rua das Flores 28", "Delivery notes", "Ring twice"})
        expectOneLine("real/desktop-1080-forms", {50, 55, 520, 320}, text, 0.75);
}

TEST(TextLayoutTest, ACheckListsHeaderComesWithItsRows)
{
    // The header's first title, too small a cell to be a background of its own, was measured
    // against the dialog's background: the header came out among the dialog's lines, after its
    // buttons, apart from the list's rows.
    const Fixture list = fixture(QStringLiteral("real/zenity-checklist-zh"));
    ASSERT_FALSE(list.image.isNull());
    const QList<TextLayout::Line> lines = TextLayout::of(InkImage::of(list.image)).lines();
    const auto lineOver = [&](const char *text) -> qsizetype {
        const std::optional<QRect> truth = list.boxOf(QString::fromUtf8(text));
        for (qsizetype i = 0; truth && i < lines.size(); ++i) {
            if (lines.at(i).box.intersects(*truth))
                return i;
        }
        return -1;
    };
    const qsizetype header = lineOver("同步 文件夹 说明");
    const qsizetype row = lineOver("文档 工作文件和报告");
    const qsizetype button = lineOver("Cancel");
    ASSERT_GE(header, 0);
    ASSERT_GE(row, 0);
    ASSERT_GE(button, 0);
    EXPECT_EQ(lines.at(header).block, lines.at(row).block);
    EXPECT_EQ(row, header + 1);
    EXPECT_GT(button, row);
}

TEST(TextLayoutTest, ALinkStaysInItsSentenceWhileABulletAndARingIconAreNoLetters)
{
    // A sentence with two links in another colour, and a list's items after their bullets.
    const QRect page(0, 140, 500, 340);
    for (const char *text :
         {"See also: Accessibility on board, and the keyboard guide.",
          "Images keep their text for search.", "The history window opens twice as fast."})
        expectOneLine("real/browser-en", page, text);
    // The browser's address after the information sign, a ring around an i; in a dark theme the
    // sign follows the tool bar's buttons on the row, a line of their own, and is still none of
    // the address.
    expectOneLine("real/browser-en", {0, 0, 962, 80},
                  "file:///tmp/larkspool-capture/pages/release-notes.html");
    expectOneLine("real/desktop-1080-dark-toolbars", {0, 0, 960, 130},
                  "file:///tmp/larkspool-capture/pages/shortcuts.html");
    // A character leading a row is no icon, though round and holding strokes of its own.
    expectALineOfItsOwn("light-12px", "忽略来自密码管理器的复制");
}

TEST(TextLayoutTest, AGreyedSquareIconBeforeALineIsNoLetterOfIt)
{
    // Pale status lines in English and Chinese, each after a greyed icon, a solid square as tall
    // as their letters (read as 图 or WE), which the truth's boxes, found from the ink, start at.
    const Fixture page = fixture(QStringLiteral("real/browser-paused-zh"));
    ASSERT_FALSE(page.image.isNull());
    const QList<TextLayout::Line> lines = TextLayout::of(InkImage::of(page.image)).lines();
    for (const char *text : {"此功能在当前版本中不可用", "No entries match the filter"}) {
        SCOPED_TRACE(text);
        const std::optional<QRect> truth = page.boxOf(QString::fromUtf8(text));
        ASSERT_TRUE(truth.has_value());
        const QList<QRect> over = linesOver(lines, *truth);
        ASSERT_EQ(over.size(), 1);
        EXPECT_GE(over.constFirst().left(), truth->left() + 12);
        EXPECT_LE(std::abs(over.constFirst().right() - truth->right()), 3);
    }
}

TEST(TextLayoutTest, AKeyCapsBoxIsNoLetterOfItsSentence)
{
    // Keys' names in grey boxes within English and Chinese sentences: each sentence is one line,
    // and no side of a box (an upright run of ink taller than the letters) is among its letters,
    // where it reads as a bracket.
    const QRect page(0, 60, 500, 440);
    const char *sentences[]
        = {"Press Ctrl+C to copy, then open the history.", "按 Esc 键关闭窗口，条目不会丢失。",
           "输入名称后按 回车 保存。", "Use Ctrl+P to pin or unpin the selected entry."};
    for (const char *text : sentences)
        expectOneLine("real/browser-keys-zh", page, text);
    const Fixture part = fixture(QStringLiteral("real/browser-keys-zh")).cropped(page);
    ASSERT_FALSE(part.image.isNull());
    const TextLayout layout = TextLayout::of(InkImage::of(part.image));
    for (const char *text : sentences) {
        SCOPED_TRACE(text);
        const std::optional<QRect> truth = part.boxOf(QString::fromUtf8(text));
        ASSERT_TRUE(truth.has_value());
        const auto line
            = std::find_if(layout.lines().cbegin(), layout.lines().cend(),
                           [&](const TextLayout::Line &l) { return l.box.intersects(*truth); });
        ASSERT_NE(line, layout.lines().cend());
        const QRect around = truth->adjusted(-2, -2, 2, 2);
        const QImage letters = layout.letters(line - layout.lines().cbegin(), around);
        int longest = 0;
        for (int x = 0; x < letters.width(); ++x) {
            int run = 0;
            for (int y = 0; y < letters.height(); ++y) {
                run = qGray(letters.pixel(x, y)) < 128 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        EXPECT_LT(longest, 16);
    }
}

TEST(TextLayoutTest, AKeyCapAloneOnItsLineIsText)
{
    // A help page's keys alone on their lines, each name in darker letters within a grey box
    // a little taller than they are: a box holding a word is no button or check box, whose
    // insides are no text, and the line was lost.
    const Fixture part
        = fixture(QStringLiteral("real/browser-keycaps-zh")).cropped({0, 160, 300, 180});
    ASSERT_FALSE(part.image.isNull());
    const QList<TextLayout::Line> lines = TextLayout::of(InkImage::of(part.image)).lines();
    for (const char *key : {"Esc", "Tab", "F1", "Del"}) {
        SCOPED_TRACE(key);
        // The box's truth is the key cap; the line, its letters alone.
        const std::optional<QRect> cap = part.boxOf(QString::fromLatin1(key));
        ASSERT_TRUE(cap.has_value());
        const auto within = [&cap](const TextLayout::Line &line) {
            return cap->contains(line.box) && line.box.width() * 2 >= cap->width();
        };
        EXPECT_EQ(std::count_if(lines.cbegin(), lines.cend(), within), 1);
    }
}

TEST(TextLayoutTest, AShortTitleAboveAPageAtTwiceTheScaleIsALine)
{
    // A browser at twice the scale under a window manager that draws its title bar at its own
    // size: the title (手册 - NetSurf) has letters half as tall as the page's and, short, fewer
    // marks than the bar was measured on its own from. Measured against the page's letters, it
    // was too low to hold any.
    const QImage page(QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/short-title-2x.png"));
    ASSERT_FALSE(page.isNull());
    const QRect title(915, 0, 95, 20);
    const QList<TextLayout::Line> lines = TextLayout::of(InkImage::of(page)).lines();
    EXPECT_EQ(std::count_if(lines.cbegin(), lines.cend(),
                            [&title](const TextLayout::Line &line) {
                                return title.contains(line.box) && line.box.width() >= 70;
                            }),
              1);
}

TEST(TextLayoutTest, ADialogsIconIsNoLetterOfTheTextBesideIt)
{
    // Dark dialogs, their icon (a diamond around a question mark) three times as tall as their
    // text, on a desktop of a page and of dialogs cascaded.
    expectOneLine("real/desktop-1080-max", {600, 270, 500, 160},
                  "You are about to close 14 tabs. Close them all?");
    expectOneLine("real/desktop-1080-cascade", {440, 110, 380, 80},
                  "Entries older than 90 days take 412 MB. Remov");
}

TEST(TextLayoutTest, ALetterTouchingTheFrameOfAWindowOverItStaysInItsLine)
{
    // The last t of the line touches the edge of the title bar of a dialog over the page.
    expectALineOfItsOwn(
        "real/desktop-1080-max",
        "Meetings never start before half past nine and never run over fifty minut");
    // The rounded sides of a drop-down list's frame are no letters of its value.
    expectALineOfItsOwn("settings-zh-0", "简体中文");
}

TEST(TextLayoutTest, ATableOrAListBetweenLinesOfTextComesBetweenThem)
{
    // The lines of the truth from the first to the last come out one after the other, though
    // those between lie on backgrounds of their own:
    const struct
    {
        const char *fixture;
        const char *first;
        const char *last;
    } cases[] = {
        // a browser's table, its header grey and each cell a background of its own, after the
        // heading above it and before the one below;
        {"real/browser-en", "Downloads", "What changed"},
        // a dialog's list in its box, with a scroll bar beside it, after the dialog's question
        // and before its buttons.
        {"real/zenity-list-contacts", "Who should get the link?", "Cancel"},
    };
    for (const auto &[name, first, last] : cases) {
        const Fixture page = fixture(QString::fromUtf8(name));
        ASSERT_FALSE(page.image.isNull()) << name;
        const QList<TextLayout::Line> lines = TextLayout::of(InkImage::of(page.image)).lines();
        const auto placeOf = [&](const QRect &truth) {
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (lines[i].box.intersects(truth))
                    return i;
            }
            return qsizetype(-1);
        };
        const auto from = std::find_if(page.lines.cbegin(), page.lines.cend(), [&](const auto &l) {
            return l.second == QString::fromUtf8(first);
        });
        const auto to = std::find_if(from, page.lines.cend(), [&](const auto &l) {
            return l.second == QString::fromUtf8(last);
        });
        ASSERT_NE(to, page.lines.cend()) << name;
        const qsizetype start = placeOf(from->first);
        ASSERT_GE(start, 0) << name;
        for (auto line = from + 1; line != to + 1; ++line)
            EXPECT_EQ(placeOf(line->first), start + (line - from))
                << name << ": " << line->second.toStdString();
    }
}

TEST(TextLayoutTest, RowsStayWholeColumnsAndWindowsApart)
{
    // A terminal's listing and compiler output: every row one line, whatever its gaps.
    const Fixture terminal = fixture(QStringLiteral("terminal-build"));
    ASSERT_FALSE(terminal.image.isNull());
    const QList<TextLayout::Line> terminalLines
        = TextLayout::of(InkImage::of(terminal.image)).lines();
    int rows = 0;
    for (const auto &[box, text] : terminal.lines) {
        if (!text.startsWith(QLatin1String("-rw")) && !text.startsWith(QLatin1String("drwx"))
            && !text.contains(QLatin1String("return rows")))
            continue;
        ++rows;
        const QList<QRect> over = linesOver(terminalLines, box);
        ASSERT_EQ(over.size(), 1) << text.toStdString();
        EXPECT_GE(over.constFirst().width() + 4, box.width()) << text.toStdString();
    }
    EXPECT_EQ(rows, 6);

    // Two columns of a settings window: no line crosses the gutter.
    const QImage settings = settingsScreenshot();
    ASSERT_FALSE(settings.isNull());
    const QList<TextLayout::Line> settingsLines = TextLayout::of(InkImage::of(settings)).lines();
    EXPECT_EQ(settingsLines.size(), 48);
    const int gutter = 350;
    for (const TextLayout::Line &line : settingsLines)
        EXPECT_TRUE(line.box.right() < gutter || line.box.left() > gutter)
            << line.box.left() << "-" << line.box.right() << " at " << line.box.top();

    // Two windows side by side on a dark desktop, the word "Clipboard" in each on one height:
    // two lines.
    QImage desktop(1100, 200, QImage::Format_RGB32);
    desktop.fill(QColor(31, 35, 43));
    {
        QPainter painter(&desktop);
        painter.fillRect(QRect(20, 20, 480, 160), QColor(239, 239, 239));
        painter.fillRect(QRect(510, 20, 570, 160), QColor(43, 45, 48));
        const QRect word(20, 15, 180, 55);
        painter.drawImage(QPoint(300, 60), drawnText(Qt::black, QColor(239, 239, 239)).copy(word));
        painter.drawImage(QPoint(520, 60),
                          drawnText(QColor(223, 225, 229), QColor(43, 45, 48)).copy(word));
    }
    const QList<TextLayout::Line> windows = TextLayout::of(InkImage::of(desktop)).lines();
    ASSERT_EQ(windows.size(), 2);
    for (const TextLayout::Line &line : windows)
        EXPECT_TRUE(line.box.right() < 500 || line.box.left() > 510) << line.box.left();

    // A page's bordered table beside a dark list of another window, two of their rows on one
    // height: the table's outer border is no line between cells of one row.
    for (const char *text : {"A-2291 Harbour Books 12 Tue 15 Dec", "Rapid Parcel 14:00 9.80",
                             "A-2302 Northwind Bikes 48 Wed 16 Dec", "Post Office 17:00 5.20"})
        expectOneLine("real/desktop-1080-orders", {20, 150, 1240, 195}, text, 0.85);
}

TEST(TextLayoutTest, AFormsLabelsAndValuesAreLinesOfTheirOwnWhileASentenceIsOne)
{
    // A form's values line up in a column a little further from their labels than the words of
    // a label are apart, or differ from them in colour (a version in grey, a link in blue beside
    // it), or lie far from their label in a field of nearly the window's colour; two tabs are
    // parted by their borders; the words of a sentence in a paragraph, of a heading and of the
    // paragraph below it, may line up by chance too; so may the dashes before the items of a
    // list in an editor's fixed-width face, which are no labels.
    const struct
    {
        const char *fixture;
        const char *text;
    } cases[] = {
        {"settings-en-1", "Current Usage"},
        {"settings-en-1", "Regular History 0/1000 items"},
        {"settings-en-1", "Disk Usage"},
        {"settings-en-1", "0 bytes"},
        {"settings-zh-4", "版本 0.1.0"},
        {"settings-zh-4", "检查更新"},
        {"window-dark-ui", "File name"},
        {"window-dark-ui", "Quarterly report.pdf"},
        {"window-dark-ui", "Advanced"},
        {"window-dark-ui", "高级设置"},
        {"dark-11px", "Paste the selected entry into the active window"},
        {"dark-11px", "Pinned entries are never removed automatically."},
        {"real/browser-guide-zh", "Getting started"},
        {"real/browser-guide-zh", "先安装 Qt 6 和 Tesseract，然后在项目目录中运行："},
        {"real/desktop-1080-dark-toolbars", "- spare USB-C cables, at least three"},
        {"real/desktop-1080-dark-toolbars", "- the projector remote from room 2.14"},
    };
    for (const auto &c : cases)
        expectALineOfItsOwn(c.fixture, c.text);
}

TEST(TextLayoutTest, CheckBoxesAndDropDownArrowsAreNoTextWhileRealLettersStay)
{
    // A row of check boxes, two checked, each box starting a line of its own; single check boxes
    // whose mark lies a word's gap before the label; drop-down lists whose arrow lies close after
    // the text. A check box's frame is too pale to be ink, its mark is not. Neither mark nor arrow
    // is part of a line: each line spans its label alone. A V in text stays, and so does a 口,
    // drawn as a square, and the O of a large bold serif heading, a ring as a radio button is.
    const struct
    {
        const char *fixture;
        const char *text;
    } cases[] = {
        {"window-preferences", "Modifiers"},
        {"window-preferences", "Super"},
        {"window-preferences", "Shift"},
        {"window-preferences", "Alt"},
        {"window-preferences", "Ctrl"},
        {"window-preferences", "PNG (lossless, larger files)"},
        {"window-preferences", "Recognise text in copied images"},
        {"window-preferences", "复制图片后显示通知"},
        {"settings-zh-0", "显示置顶按钮"},
        {"settings-en-1", "JPEG (High Quality, Recommended)"},
        {"light-12px", "Show the history with Ctrl+Shift+V"},
        {"window-paragraphs", "Press Super+Shift+V to open the history, type to search it,"},
        {"light-12px", "将所选条目粘贴到当前窗口"},
        {"dark-12px", "将所选条目粘贴到当前窗口"},
        {"real/desktop-1080-orders", "Open orders"},
    };
    for (const auto &c : cases)
        expectALineOfItsOwn(c.fixture, c.text);

    // zenity's light check list: a checked box on the selected row, filled with a tone of the
    // row's colour and framed by the row's dotted focus rectangle, its white tick read as "vv":
    // the row starts at its file's name. The digits of another row's date are no box.
    for (const char *row :
         {"~/Downloads/old/ 1.2 GB 2026-10-15", "notes (copy).txt 4 KB 2026-12-02"})
        expectOneLine("real/zenity-checklist-files", {0, 100, 542, 100}, row);
    // Its radio list: the chosen button on the selected row, a white dot on a ring of the row's
    // colour, was read as "@"; it lies in the column of the buttons of the rows around it.
    expectOneLine("real/zenity-radiolist-light", {0, 50, 522, 150},
                  "JSON (.json) 3.8 MB Everything, with times");

    // A text ending in a V in a field whose frame closes right after it: the V is no arrow.
    Fixture field = fixture(QStringLiteral("light-12px"));
    ASSERT_FALSE(field.image.isNull());
    const std::optional<QRect> shortcut = field.boxOf(u"Show the history with Ctrl+Shift+V");
    ASSERT_TRUE(shortcut.has_value());
    const QRect text = *shortcut;
    {
        QPainter painter(&field.image);
        painter.setPen(QColor(171, 171, 171));
        painter.drawRect(text.adjusted(-6, -5, 3, 5));
    }
    const QList<QRect> over = linesOver(TextLayout::of(InkImage::of(field.image)).lines(), text);
    ASSERT_EQ(over.size(), 1);
    EXPECT_LE(std::abs(over.constFirst().right() - text.right()), 3);
}

TEST(TextLayoutTest, LettersBesideASelectedRowKeepTheirDescenders)
{
    // A list on a dark window: the descenders of a row's "g" come within a pixel of the selected
    // row below it, and of the selected row's own "g" the row after it.
    const Fixture list = fixture(QStringLiteral("window-dark-ui"));
    ASSERT_FALSE(list.image.isNull());
    const QList<TextLayout::Line> lines = TextLayout::of(InkImage::of(list.image)).lines();
    for (const auto &[box, text] : list.lines) {
        if (text != QLatin1String("Budget 2024.xlsx") && text != QLatin1String("Meeting notes.txt"))
            continue;
        const QList<QRect> over = linesOver(lines, box);
        ASSERT_EQ(over.size(), 1) << text.toStdString();
        EXPECT_GE(over.constFirst().bottom() + 1, box.bottom()) << text.toStdString();
    }
}

TEST(TextLayoutTest, SelectedTextInAFieldIsALineOnItsHighlightWhichIsNoInk)
{
    // A field's text, selected: white letters on a highlight hardly taller than them, their tops
    // reaching its edge, too small to be a background of its own. It was one block of ink, the
    // letters holes in it, and no line at all. In a dark dialog, a highlight just as tall as the
    // letters: the dot of an i and the tops of the digits part its first row.
    const struct
    {
        const char *fixture;
        QRect dialog;
        const char *text;
        std::vector<QPoint> highlight; // in the fixture
    } fields[] = {
        {"real/desktop-1080-side",
         {1040, 400, 420, 170},
         "Invoices 2026",
         {{1083, 485}, {1127, 498}}},
        {"real/desktop-1080-forms",
         {985, 780, 360, 120},
         "receipts-2026",
         {{1003, 823}, {1040, 836}, {1081, 836}}},
    };
    for (const auto &c : fields) {
        expectOneLine(c.fixture, c.dialog, c.text);
        const Fixture part = fixture(QString::fromLatin1(c.fixture)).cropped(c.dialog);
        ASSERT_FALSE(part.image.isNull());
        const QImage ink = InkImage::of(part.image).pixels();
        for (const QPoint &highlight : c.highlight) {
            const QPoint at = highlight - c.dialog.topLeft();
            EXPECT_GT(qGray(ink.pixel(at)), 200) << c.fixture << " " << at.x() << " " << at.y();
        }
    }
}

TEST(TextLayoutTest, ABarHardlyTallerThanItsLettersIsOneBackground)
{
    // A browser's warning in white on a crimson bar whose letters reach from its top edge to
    // within a pixel of its bottom: the "d" of "build" and the comma below it cut the bar's
    // flat colour in two, but its sentence is one line.
    expectOneLine("real/browser-small", QRect(0, 60, 902, 40),
                  "Warning: you are using a preview build, copying is paused.", 0.5);
}

TEST(TextLayoutTest, FramesRulesAndPicturesAreNoLines)
{
    // A frame, rules, the ticks of a clock and a large picture, no letter among them, and the
    // two lines of the test image in the frame.
    QImage image(1000, 700, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(QRect(20, 20, 600, 180));
    painter.drawLine(20, 230, 980, 230);
    painter.drawLine(700, 250, 700, 680);
    for (int tick = 0; tick < 60; tick += 5) {
        const double angle = tick * 6 * M_PI / 180;
        painter.drawLine(QPointF(300 + 150 * std::cos(angle), 450 + 150 * std::sin(angle)),
                         QPointF(300 + 160 * std::cos(angle), 450 + 160 * std::sin(angle)));
    }
    painter.setBrush(Qt::black);
    painter.drawPolygon(QPolygon({{750, 260}, {980, 680}, {780, 680}}));
    painter.drawImage(QPoint(40, 40), QImage(twoLinesImage));
    painter.end();
    const TextLayout layout = TextLayout::of(InkImage::of(image));
    const QList<TextLayout::Line> &lines = layout.lines();
    ASSERT_EQ(lines.size(), 2);
    // Only the letters are left of the ink.
    for (qsizetype line = 0; line < lines.size(); ++line) {
        const QImage letters = layout.letters(line, image.rect());
        EXPECT_EQ(qGray(letters.pixel(20, 100)), 255);
        EXPECT_EQ(qGray(letters.pixel(800, 600)), 255);
        EXPECT_EQ(qGray(letters.pixel(300, 300)), 255);
    }
    for (const TextLayout::Line &line : lines)
        EXPECT_TRUE(QRect(40, 40, 520, 150).contains(line.box))
            << line.box.x() << "," << line.box.y() << " " << line.box.width() << "x"
            << line.box.height();

    // The buttons of a window's title bar, boxes a little apart from its title, are no part of
    // the title's line: the first starts at x 1613.
    const Fixture desktop = fixture(QStringLiteral("desktop-dark"));
    ASSERT_FALSE(desktop.image.isNull());
    const std::optional<QRect> title = desktop.boxOf(u"xclock");
    ASSERT_TRUE(title.has_value());
    const QList<QRect> over
        = linesOver(TextLayout::of(InkImage::of(desktop.image)).lines(), *title);
    ASSERT_EQ(over.size(), 1);
    EXPECT_LT(over.constFirst().right(), 1610);

    // A browser's toolbar over a page in larger print than its own: the left edge of the search
    // field, beside the address and twice as tall as its letters, is no line.
    const QImage browser(
        QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/toolbar-beside-larger-print.png"));
    ASSERT_FALSE(browser.isNull());
    const QList<TextLayout::Line> browserLines = TextLayout::of(InkImage::of(browser)).lines();
    EXPECT_EQ(browserLines.size(), 7);
    for (const TextLayout::Line &line : browserLines)
        EXPECT_GT(line.box.width(), 4) << line.box.x() << "," << line.box.y();
}

TEST(TextLayoutTest, EachLineHoldsItsOwnLettersAloneAndATerminalsRowsAreEnlargedAlike)
{
    // A terminal's rows lie close: the room around one reaches into its neighbours' letters,
    // which are taken out of it, as is the cursor's block after the last prompt.
    const Fixture terminal = fixture(QStringLiteral("terminal-build"));
    ASSERT_FALSE(terminal.image.isNull());
    const TextLayout layout = TextLayout::of(InkImage::of(terminal.image));
    const QList<TextLayout::Line> &lines = layout.lines();
    ASSERT_GE(lines.size(), 15);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const TextLayout::Line &line = lines.at(index);
        const QRect around = line.box.adjusted(0, -line.box.height(), 0, line.box.height())
                                 .intersected(terminal.image.rect());
        const QImage letters = layout.letters(index, around);
        int inkOutside = 0;
        for (int y = 0; y < letters.height(); ++y) {
            for (int x = 0; x < letters.width(); ++x) {
                const QPoint at = around.topLeft() + QPoint(x, y);
                if (!line.box.contains(at) && qGray(letters.pixel(x, y)) < 128)
                    ++inkOutside;
            }
        }
        EXPECT_EQ(inkOutside, 0) << "line at " << line.box.top();
        if (line.terminal) {
            EXPECT_EQ(line.textHeight, lines.constLast().textHeight)
                << "line at " << line.box.top();
        }
    }
    const std::optional<QRect> prompt = terminal.boxOf(u"dev@workstation:~/larkspool$");
    ASSERT_TRUE(prompt.has_value());
    const auto last = std::find_if(lines.cbegin(), lines.cend(), [&](const TextLayout::Line &line) {
        return line.box.intersects(*prompt);
    });
    ASSERT_NE(last, lines.cend());
    const QImage letters = layout.letters(last - lines.cbegin(), last->box);
    // No solid block of ink as wide as a letter.
    for (int y = 0; y + 8 <= letters.height(); ++y) {
        for (int x = 0; x + 4 <= letters.width(); ++x) {
            bool solid = true;
            for (int dy = 0; dy < 8 && solid; ++dy)
                for (int dx = 0; dx < 4 && solid; ++dx)
                    solid = qGray(letters.pixel(x + dx, y + dy)) < 128;
            ASSERT_FALSE(solid) << "block at " << x << "," << y;
        }
    }
}

TEST(TextLayoutTest, AFullStopOfASinglePixelStaysWithItsLine)
{
    // A line ending in a full stop of one dark pixel on its baseline, too small to be a mark of
    // its row.
    QImage image = drawnText(Qt::black, Qt::white).copy(0, 0, 520, 70);
    const QList<TextLayout::Line> before = TextLayout::of(InkImage::of(image)).lines();
    ASSERT_EQ(before.size(), 1);
    const QPoint stop(before.constFirst().box.right() + 3, 55);
    image.setPixel(stop, qRgb(0, 0, 0));
    const TextLayout layout = TextLayout::of(InkImage::of(image));
    ASSERT_EQ(layout.lines().size(), 1);
    const QRect around = layout.lines().constFirst().box.adjusted(-4, -4, 8, 4);
    const QImage letters = layout.letters(0, around);
    EXPECT_LT(qGray(letters.pixel(stop - around.topLeft())), 128);

    // A browser's grey small print (10 px): each paragraph's stop a single grey pixel two
    // pixels after its last letter, further than the room a line's box leaves after it.
    const Fixture page
        = fixture(QStringLiteral("real/browser-small")).cropped(QRect(0, 170, 902, 100));
    ASSERT_FALSE(page.image.isNull());
    const QList<TextLayout::Line> lines = TextLayout::of(InkImage::of(page.image)).lines();
    for (const char *text : {"Syncing again in eight minutes, or as soon as you copy something.",
                             "Copyright 2024 Larkspool contributors. Some rights reserved."}) {
        const std::optional<QRect> truth = page.boxOf(QString::fromLatin1(text));
        ASSERT_TRUE(truth.has_value()) << text;
        const QList<QRect> over = linesOver(lines, *truth);
        ASSERT_EQ(over.size(), 1) << text;
        EXPECT_GE(over.constFirst().right(), truth->right()) << text;
    }
}

TEST(TextLayoutTest, AWindowsTitleIsALineWithoutTheFrameAroundItsBarOrItsButtons)
{
    // Mousepad's title bar under openbox: the frame's top edge runs along the whole bar and hangs
    // down its sides, the buttons at its right end are boxes.
    expectOneLine("real/editor-python", {0, 0, 722, 22},
                  "/tmp/larkspool-capture/pages/rgb.py - Mousepad");

    // Inactive windows' title bars on a desktop: grey buttons in boxes of their own, and the
    // frame's dark right edge beside them as tall as they are (read as 回回四 |).
    const Fixture desktop = fixture(QStringLiteral("real/desktop-1080"));
    ASSERT_FALSE(desktop.image.isNull());
    const QRect terminalBar(0, 60, 800, 60);
    expectOneLine("real/desktop-1080", terminalBar, "dev@workstation: ~/larkspool");
    const Fixture terminal = desktop.cropped(terminalBar);
    const TextLayout terminalLayout = TextLayout::of(InkImage::of(terminal.image));
    for (const TextLayout::Line &line : terminalLayout.lines())
        EXPECT_LT(line.box.left(), 600) << line.box.top();
    const QRect browserButtons(1800, 78, 120, 24);
    const TextLayout desktopLayout = TextLayout::of(InkImage::of(desktop.image));
    for (const TextLayout::Line &line : desktopLayout.lines())
        EXPECT_FALSE(line.box.intersects(browserButtons)) << line.box.left();
}

TEST(TextLayoutTest, AWindowsIconAtTheEdgeOfItsTitleBarIsNoLine)
{
    // The title bars of zenity's question dialogs under openbox, inactive, on desktops: a small
    // blue diamond holding a question mark at the bar's left edge (read as 令), far from the grey
    // title in the bar's middle.
    const struct
    {
        const char *fixture;
        QRect bar;
        const char *title;
        QRect icon;
    } bars[] = {
        {"real/desktop-1080-forms", {981, 519, 270, 20}, "File already exists", {986, 524, 12, 12}},
        {"real/desktop-1080-cascade",
         {441, 97, 380, 18},
         "Remove old entries?",
         {446, 100, 12, 12}},
    };
    for (const auto &c : bars) {
        expectOneLine(c.fixture, c.bar, c.title);
        const QImage bar = fixture(QString::fromLatin1(c.fixture)).image.copy(c.bar);
        ASSERT_FALSE(bar.isNull());
        const QRect icon = c.icon.translated(-c.bar.topLeft());
        for (const TextLayout::Line &line : TextLayout::of(InkImage::of(bar)).lines())
            EXPECT_FALSE(line.box.intersects(icon)) << c.fixture << " " << line.box.left();
    }
}

TEST(TextLayoutTest, ATextCursorOrABlocksBarIsNoLetterWhileATerminalsBarIs)
{
    // A text cursor after a field's text and at the start of an editor's line (a solid bar a
    // pixel wide, as tall as the line with its spacing); a page's bar, three pixels wide and
    // coloured, beside a line of code (read as an l); gcc's bars before its carets, as tall as a
    // character, at the middle of their cells.
    const struct
    {
        const char *fixture;
        QRect part;
        const char *text;
        int left;
        int right;
    } cases[] = {
        {"real/zenity-form", {0, 22, 522, 200}, "Analytical Engines Ltd", 132, 275},
        {"real/editor-python",
         {0, 60, 722, 60},
         "\"\"\"Colour helpers for the preview panel.\"\"\"",
         5,
         389},
        {"real/browser-troubleshoot-zh", {0, 300, 400, 80}, "larkspool --reset-hotkeys", 21, 181},
        {"real/terminal-dark", {0, 225, 740, 140}, "|                ^", 53, 193},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const Fixture part = fixture(QString::fromLatin1(c.fixture)).cropped(c.part);
        ASSERT_FALSE(part.image.isNull());
        const std::optional<QRect> truth = part.boxOf(QString::fromUtf8(c.text));
        ASSERT_TRUE(truth.has_value());
        const QList<QRect> over
            = linesOver(TextLayout::of(InkImage::of(part.image)).lines(), *truth);
        ASSERT_EQ(over.size(), 1);
        EXPECT_NEAR(over.constFirst().left() + c.part.left(), c.left, 1);
        EXPECT_NEAR(over.constFirst().right() + c.part.left(), c.right, 1);
    }
}

TEST(TextLayoutTest, ATerminalsRowOfTildesIsOneLineWithTheCaretAmongThem)
{
    // Python's tildes under an error, each a speck of its own, lie lower than the caret among
    // them and than any letter.
    expectOneLine("real/terminal-light", {0, 105, 740, 85}, "~~~~~~^~~~~~~~~~~~~");
}

TEST(TextLayoutTest, TheDotOfAnIJustAboveItsRowIsItsOwnNotAnUnderscoreOfTheRowAbove)
{
    // lxterminal's listing: the dot of the i of "entries.txt", a speck of 2 x 1 px at 373,75,
    // lies a pixel above its row and three below the row above, where an underscore would lie.
    const Fixture listing
        = fixture(QStringLiteral("real/terminal-dark")).cropped(QRect(0, 54, 740, 90));
    ASSERT_FALSE(listing.image.isNull());
    const std::optional<QRect> truth
        = listing.boxOf(u"-rw-r--r-- 1 root root    91 Nov  8  2024 entries.txt");
    ASSERT_TRUE(truth.has_value());
    const TextLayout layout = TextLayout::of(InkImage::of(listing.image));
    const QPoint dot(373, 75 - 54);
    int ownLines = 0;
    for (qsizetype index = 0; index < layout.lines().size(); ++index) {
        const QRect around = layout.lines().at(index).box.adjusted(0, -4, 0, 4);
        if (!around.contains(dot))
            continue;
        const bool own = layout.lines().at(index).box.intersects(*truth);
        ownLines += own ? 1 : 0;
        EXPECT_EQ(qGray(layout.letters(index, around).pixel(dot - around.topLeft())) < 128, own)
            << "line at " << layout.lines().at(index).box.top();
    }
    EXPECT_EQ(ownLines, 1);
}

TEST(TextLayoutTest, ALineOfLargerPrintTakesInTheTopStrokesOfItsCharacters)
{
    // A browser's Chinese page at 13 px with a word at 15 px alone on its line, 注意: the dot of
    // 注 and the top of 意 lie a pale pixel above the rest of them, the word as a whole taller
    // than the page's usual letters. Left out, the line is read as other characters or not at
    // all.
    const Fixture part
        = fixture(QStringLiteral("real/browser-contents-zh")).cropped(QRect(0, 170, 500, 230));
    ASSERT_FALSE(part.image.isNull());
    const std::optional<QRect> truth = part.boxOf(u"注意");
    ASSERT_TRUE(truth.has_value());
    const QList<QRect> over = linesOver(TextLayout::of(InkImage::of(part.image)).lines(), *truth);
    ASSERT_EQ(over.size(), 1);
    EXPECT_LE(over.constFirst().top(), truth->top() + 1);
    EXPECT_GE(over.constFirst().bottom(), truth->bottom() - 1);
}

TEST(TextLayoutTest, TheBarOnTheLeftOfATintedTipBoxIsNoPartOfItsLine)
{
    // Tip boxes of a browser's page in Noto Sans CJK at 18 px: a 4 px bar, blue or amber, on the
    // left of a tinted box, as tall as the box, beside a line of Chinese or English (led by an
    // icon, or by a glyph the font lacks drawn as a box). The bar borders the page's white on
    // one side and the box's tint on the other, so its ink is a little stronger on one side.
    // Taken into the line, it makes a line of twice the text's height that reads as nothing.
    const QImage image(QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/tinted-tip-boxes.png"));
    ASSERT_FALSE(image.isNull());
    constexpr int barRight = 10;
    int textLines = 0;
    for (const TextLayout::Line &line : TextLayout::of(InkImage::of(image)).lines()) {
        SCOPED_TRACE(testing::Message() << line.box.x() << "," << line.box.y() << " "
                                        << line.box.width() << "x" << line.box.height());
        EXPECT_FALSE(line.box.left() <= barRight && line.box.width() > 4 * barRight);
        textLines += line.box.left() > barRight + 4 ? 1 : 0;
    }
    EXPECT_EQ(textLines, 5);
}

TEST(TextLayoutTest, ALabelsLineTakesInThePaleTopStrokesOfItsCharacters)
{
    // Short Chinese labels of a settings window at 11, 12 and 13 px, a column each, in bands 40
    // px high below a whole line of text: the dot and bar on top of 言, 语 and 设 lie a pale
    // pixel apart from the rest of them, and no character of the label is whole without its
    // top. In the last band two labels are set one above the other as tight as their size allows.
    // Each column is laid out alone, as a window of text of one size.
    const QImage image(QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/small-chinese-labels.png"));
    ASSERT_FALSE(image.isNull());
    const int pixelSizes[] = {11, 12, 13};
    constexpr int columnWidth = 120;
    constexpr int bandHeight = 40;
    for (int column = 0; column < 3; ++column) {
        const InkImage ink
            = InkImage::of(image.copy(column * columnWidth, 0, columnWidth, image.height()));
        const QList<TextLayout::Line> lines = TextLayout::of(ink).lines();
        for (int band = 1; band <= 4; ++band) {
            SCOPED_TRACE(testing::Message() << pixelSizes[column] << " px, band " << band);
            const QRect area(0, band * bandHeight, columnWidth, bandHeight);
            QRect inked;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (qGray(ink.pixels().pixel(x, y)) < 128)
                        inked |= QRect(x, y, 1, 1);
            QList<QRect> boxes;
            QRect together;
            for (const TextLayout::Line &line : lines) {
                if (line.box.intersects(area)) {
                    boxes.append(line.box);
                    together |= line.box;
                }
            }
            ASSERT_EQ(boxes.size(), band < 4 ? 1 : 2);
            EXPECT_TRUE(together.contains(inked))
                << "ink " << inked.top() << "-" << inked.bottom() << ", lines " << together.top()
                << "-" << together.bottom();
            for (const QRect &box : std::as_const(boxes))
                EXPECT_LE(box.height(), pixelSizes[column]) << "line at " << box.top();
        }
    }
}

TEST(RecognitionImageTest, LinesAreLaidOutEnlargedWithinThePixelBoundAndBoxesMapBack)
{
    const QImage small = settingsScreenshot();
    ASSERT_FALSE(small.isNull());

    // 12 px text is to be enlarged towards the height the engine reads best; the page itself
    // keeps the screenshot's resolution.
    const RecognitionImage enlarged = RecognitionImage::prepare(small, 64'000'000);
    ASSERT_FALSE(enlarged.isNull());
    EXPECT_EQ(enlarged.pixels().format(), QImage::Format_Grayscale8);
    EXPECT_LE(qint64(enlarged.pixels().width()) * enlarged.pixels().height(),
              qint64(small.width()) * small.height());
    EXPECT_EQ(enlarged.placements().size(), 48);
    for (const RecognitionImage::Placement &placement : enlarged.placements()) {
        EXPECT_GE(placement.scale, 1.5);
        EXPECT_LE(placement.scale, RecognitionImage::maximumUpscale);
        EXPECT_TRUE(enlarged.pixels().rect().contains(placement.page));
    }

    // Each line of the page comes back to its place in the screenshot, a part of it to the
    // same part.
    for (const RecognitionImage::Placement &placement : enlarged.placements()) {
        const QRect back = enlarged.toOriginal(placement.page);
        EXPECT_LE(std::abs(back.left() - placement.original.left()), 1);
        EXPECT_LE(std::abs(back.top() - placement.original.top()), 1);
        EXPECT_LE(std::abs(back.right() + 1 - placement.original.right()), 1);
        const QRect leftHalf(placement.page.topLeft(),
                             QSize(placement.page.width() / 2, placement.page.height()));
        EXPECT_NEAR(enlarged.toOriginal(leftHalf).width(), placement.original.width() / 2, 1.5);
    }

    const RecognitionImage bounded = RecognitionImage::prepare(small, 1'000'000);
    ASSERT_FALSE(bounded.isNull());
    EXPECT_LE(qint64(bounded.pixels().width()) * bounded.pixels().height(), 2'000'000);

    QImage blank(800, 400, QImage::Format_RGB32);
    blank.fill(QColor(31, 35, 43));
    EXPECT_TRUE(RecognitionImage::prepare(blank, 4'000'000).isNull());
    EXPECT_TRUE(RecognitionImage::prepare(QImage(), 100).isNull());
    EXPECT_TRUE(RecognitionImage::prepare(small, 4'000'000, [] { return true; }).isNull());
}

// A page tiled with the two-line image: it keeps the engine busy for several seconds.
QImage busyPage()
{
    const QImage tile(twoLinesImage);
    QImage page(tile.width() * 4, tile.height() * 24, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    for (int y = 0; y < page.height(); y += tile.height())
        for (int x = 0; x < page.width(); x += tile.width())
            painter.drawImage(x, y, tile);
    return page;
}

using Phase = HelperTextRecognizer::Phase;

// One engine serves most tests of the suite: starting it reads the language data.
class HelperTextRecognizerTest : public ::testing::Test
{
protected:
    static HelperTextRecognizer::Options options() { return testRecognizerOptions(); }

    static void SetUpTestSuite()
    {
        s_recognizer = std::make_unique<HelperTextRecognizer>(options());
    }
    static void TearDownTestSuite() { s_recognizer.reset(); }

    static std::optional<TextRecognizer::Result>
    recognize(const QImage &image, HelperTextRecognizer &recognizer = *s_recognizer)
    {
        return recognizedText(recognizer, image);
    }

    // Expects each of lines among the lines read on the picture of tests/data named file.
    // A picture of tests/data and lines it is to read.
    struct PageLines
    {
        const char *file;
        std::vector<const char *> lines;
    };

    static void expectLinesOf(const char *file, const std::vector<const char *> &lines)
    {
        const QImage image(QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/")
                           + QLatin1String(file));
        ASSERT_FALSE(image.isNull()) << file;
        const auto result = recognize(image);
        ASSERT_TRUE(result.has_value());
        const QStringList read = result->text.transcript().split(u'\n');
        for (const char *line : lines)
            EXPECT_TRUE(read.contains(QString::fromUtf8(line))) << file << ": " << line << "\n"
                                                                << read.join(u'\n').toStdString();
    }

    static std::unique_ptr<HelperTextRecognizer> s_recognizer;
};

std::unique_ptr<HelperTextRecognizer> HelperTextRecognizerTest::s_recognizer;

TEST_F(HelperTextRecognizerTest, ReadsEnglishAndChineseLinesWithTheirBoxes)
{
    const QImage image(twoLinesImage);
    ASSERT_FALSE(image.isNull());
    const auto result = recognize(image);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->outcome, TextRecognizer::Outcome::Recognized) << result->error.toStdString();
    ASSERT_EQ(result->text.lines.size(), 2) << result->text.transcript().toStdString();
    EXPECT_EQ(result->text.transcript(), QStringLiteral("Clipboard history\n剪贴板历史"));

    // The image draws the English line with its baseline at y 56 and the Chinese one at y 118,
    // both from x 24.
    const RecognizedLine &english = result->text.lines[0];
    ASSERT_EQ(english.words.size(), 2);
    EXPECT_EQ(english.words[0].text, QStringLiteral("Clipboard"));
    EXPECT_TRUE(QRect(15, 15, 200, 55).contains(english.words[0].box));
    EXPECT_LT(english.words[0].box.right(), english.words[1].box.left());
    EXPECT_EQ(english.words[1].symbols.size(), 7);

    const RecognizedLine &chinese = result->text.lines[1];
    EXPECT_TRUE(QRect(15, 70, 250, 75).contains(chinese.box))
        << chinese.box.x() << "," << chinese.box.y() << " " << chinese.box.width() << "x"
        << chinese.box.height();
    EXPECT_GT(chinese.box.top(), english.box.bottom());

    // The same lines in white on a transparent background.
    QImage white = image.convertToFormat(QImage::Format_ARGB32);
    white.invertPixels(QImage::InvertRgb);
    const auto light = recognize(white);
    ASSERT_TRUE(light.has_value());
    EXPECT_EQ(light->text.transcript(), QStringLiteral("Clipboard history\n剪贴板历史"));
}

TEST_F(HelperTextRecognizerTest, ReadsSmallTextInTwoColumnsAsSeparateLines)
{
    // The top of the settings screenshot: 12 px English on the left, Chinese on the right, rows
    // aligned, a gutter of three em between them.
    const QImage screenshot = settingsScreenshot().copy(0, 0, 900, 200);
    const auto result = recognize(screenshot);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->outcome, TextRecognizer::Outcome::Recognized);
    const QString transcript = result->text.transcript();
    for (const char *expected : {"Launch Larkspool at login", "Show the history with Ctrl+Shift+V",
                                 "Keep up to 500 entries", "检查更新"}) {
        EXPECT_TRUE(result->text.transcript().contains(QString::fromUtf8(expected)))
            << expected << " in\n"
            << transcript.toStdString();
    }
    // Rows read left to right, every line in one column, boxes in the screenshot's pixels.
    const int gutter = 320;
    for (const RecognizedLine &line : result->text.lines) {
        EXPECT_TRUE(line.box.right() < gutter || line.box.left() > gutter)
            << line.text.toStdString();
        EXPECT_TRUE(QRect(0, 0, 900, 200).contains(line.box)) << line.text.toStdString();
        EXPECT_LT(line.box.height(), 24) << line.text.toStdString();
    }
    const qsizetype launch = transcript.indexOf(QStringLiteral("Launch"));
    EXPECT_LT(transcript.indexOf(QStringLiteral("General")), launch);
    EXPECT_LT(transcript.indexOf(QStringLiteral("检查更新")), launch);
}

TEST_F(HelperTextRecognizerTest, TheLinesOfEachWindowComeOutTogether)
{
    // Two windows of one colour side by side on a dark desktop, their lines on the same heights;
    // in the left one the second line is a selected row, which stays in its window's text.
    const QColor window(239, 239, 239);
    const QColor selected(48, 140, 198);
    const QImage onWindow = drawnText(Qt::black, window);
    const QImage onSelected = drawnText(Qt::white, selected);
    const QRect english(0, 0, 520, 70);
    const QRect chinese(0, 70, 520, 80);
    QImage desktop(1200, 280, QImage::Format_RGB32);
    desktop.fill(QColor(31, 35, 43));
    {
        QPainter painter(&desktop);
        painter.fillRect(QRect(20, 20, 560, 240), window);
        painter.fillRect(QRect(620, 20, 560, 240), window);
        painter.fillRect(QRect(20, 110, 560, 80), selected);
        painter.drawImage(QPoint(40, 30), onWindow.copy(english));
        painter.drawImage(QPoint(40, 110), onSelected.copy(chinese));
        painter.drawImage(QPoint(640, 30), onWindow.copy(chinese));
        painter.drawImage(QPoint(640, 110), onWindow.copy(english));
    }
    const auto result = recognize(desktop);
    ASSERT_TRUE(result.has_value());
    const QList<RecognizedLine> &lines = result->text.lines;
    ASSERT_EQ(lines.size(), 4) << result->text.transcript().toStdString();
    EXPECT_EQ(result->text.transcript().toStdString(),
              "Clipboard history\n剪贴板历史\n剪贴板历史\nClipboard history");
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].box.left() > 600, i >= 2) << lines[i].text.toStdString();
}

TEST_F(HelperTextRecognizerTest, ReadsATerminalsLowercaseLQuotesAndUnderscoresAsTheyAre)
{
    // An xterm (12 px DejaVu Sans Mono, light on dark) showing a JSON file: its lowercase l
    // read as a capital, its underscores as spaces and its straight quotes as curly ones would
    // change what a user pastes.
    const QImage screenshot = fixture(QStringLiteral("terminal-data")).image;
    ASSERT_FALSE(screenshot.isNull());
    const auto result = recognize(screenshot);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->outcome, TextRecognizer::Outcome::Recognized);
    // Compared as users' paste targets read them: a full-width comma is a comma.
    const QStringList lines
        = result->text.transcript().normalized(QString::NormalizationForm_KC).split(u'\n');
    for (const char *expected :
         {"\"name\": \"larkspool\",", "\"limit\": 500,", "\"keep_days\": 30,",
          "\"pinned_first\": true", "\"hotkey\": \"Super+Shift+V\",",
          "\"languages\": [\"en\", \"zh-Hans\"]"}) {
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected << " in\n"
                                                                 << lines.join(u'\n').toStdString();
    }
}

TEST_F(HelperTextRecognizerTest, ReadsTheNarrowLettersOfBoldText)
{
    // A dialog's bold question on a desktop: the stems of its l and i are solid bars, as high as
    // a letter, yet no terminal's cursor.
    const QImage desktop = fixture(QStringLiteral("desktop-pattern")).image;
    ASSERT_FALSE(desktop.isNull());
    const auto result = recognize(desktop);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->text.transcript().split(u'\n').contains(
        QStringLiteral("Delete the 3 selected entries?")))
        << result->text.transcript().toStdString();
}

TEST_F(HelperTextRecognizerTest, ReadsALargeBoldHeadingWhole)
{
    // Headings of large bold letters on a browser's page: their thick strokes are no backgrounds
    // (剪, 板 and 史 at 52 px; the R at twice the scale), nor is the l's stem a cursor's block.
    // At twice the scale, 44 to 64 px: strokes closing in small counters (册, 题), boxed in by
    // their own frame (目, 图) or narrow (the 占 of 贴) are no backgrounds either, and the top
    // of 常, a box of ink around a strip of page, is no highlight behind selected text.
    const struct
    {
        const char *fixture;
        QRect part;
        const char *text;
    } headings[] = {
        {"real/browser-zh", {0, 60, 400, 90}, "剪贴板历史"},
        {"real/desktop-4k", {1700, 230, 520, 70}, "Release notes"},
        {"bold-chinese-headings-2x.png", {0, 5, 800, 90}, "Larkspool 2.4 用户手册"},
        {"bold-chinese-headings-2x.png", {0, 200, 400, 70}, "常见问题"},
        {"bold-chinese-headings-2x.png", {0, 545, 560, 95}, "剪贴板历史与标签"},
        {"bold-chinese-headings-2x.png", {0, 660, 420, 95}, "题目 : 图像识别"},
    };
    for (const auto &heading : headings) {
        SCOPED_TRACE(heading.text);
        const QString name = QString::fromLatin1(heading.fixture);
        const QImage page = name.endsWith(u".png")
            ? QImage(QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/") + name)
            : fixture(name).image;
        const QImage part = page.copy(heading.part);
        ASSERT_FALSE(part.isNull());
        const auto result = recognize(part);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->text.transcript(), QString::fromUtf8(heading.text));
    }
}

TEST_F(HelperTextRecognizerTest, ReadsAWordOfTwoChineseCharactersAloneOnItsLine)
{
    // Bold two-character headings alone on their lines on a browser's page at 13 px, and a
    // settings page's heading beside its sidebar's item and its window's title: the engine's
    // search for lines finds none in them, or a character alone. The icons of a settings page,
    // read as one line each, come out as a character or two and stay no text.
    const struct
    {
        const char *fixture;
        QRect part;
        const char *word;
        qsizetype count;
    } cases[] = {
        {"real/browser-contents-zh", {0, 195, 400, 120}, "目录", 1},
        {"real/browser-contents-zh", {0, 195, 400, 120}, "步骤", 1},
        {"settings-zh-0", {}, "通用", 3},
        {"settings-zh-4", {}, "目", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.fixture << ": " << c.word);
        const QImage image = fixture(QString::fromLatin1(c.fixture)).image;
        ASSERT_FALSE(image.isNull());
        const auto result = recognize(c.part.isNull() ? image : image.copy(c.part));
        ASSERT_TRUE(result.has_value());
        const QStringList lines = result->text.transcript().split(u'\n');
        EXPECT_EQ(lines.count(QString::fromUtf8(c.word)), c.count)
            << result->text.transcript().toStdString();
    }
}

TEST_F(HelperTextRecognizerTest, ReadsTheFullWidthQuestionMarkEndingAChineseLine)
{
    // A browser's page at 16 px: the engine leaves the question mark after a line's last
    // character out at the size it reads the line at, and reads it at another.
    const Fixture page = fixture(QStringLiteral("real/browser-quickstart-zh"));
    ASSERT_FALSE(page.image.isNull());
    const auto result = recognize(page.image.copy(0, 200, 400, 120));
    ASSERT_TRUE(result.has_value());
    QStringList lines;
    for (const QString &line : result->text.transcript().split(u'\n'))
        lines.append(line.normalized(QString::NormalizationForm_KC).remove(u' '));
    for (const char *expected : {"如何更改快捷键?请打开设置。", "为什么图片中的文字无法搜索?"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected)))
            << expected << " in " << lines.join(u'|').toStdString();
}

TEST_F(HelperTextRecognizerTest, ReadsPaleSmallPrintWhileGreyedButtonsStayNoText)
{
    // Footers of browsers' pages in #bbb and #ccc at 11 and 12 px, English in DejaVu Serif and
    // Sans and Chinese: read whole, and so is a tip in #aab2bb on a light blue band (#e6ecf2)
    // across a white page (joined to the page's background, the band left it of two colours, no
    // plain page, and the tip's letters lost strokes). The browser's greyed back and forward
    // buttons (pale arrows with two pale rings each) and its reload button stay no text.
    const struct
    {
        const char *fixture;
        QRect part;
        QStringList lines;
    } cases[] = {
        {"real/browser-downloads-zh",
         {0, 355, 520, 50},
         {QStringLiteral("Copyright 2026 The Larkspool developers. Privacy Terms"),
          QStringLiteral("本页面最后由发布小组更新")}},
        {"real/browser-keys-zh",
         {0, 440, 450, 60},
         {QStringLiteral("Larkspool 2.4 帮助中心 Privacy")}},
        {"real/browser-pinned-zh", {0, 22, 135, 40}, {}},
        // A settings window's greyed buttons that scroll its tabs: each frame beside the arrow
        // of the other, a run of four faint marks of two heights.
        {"settings-zh-0", {2, 20, 70, 40}, {}},
        {"real/browser-paused-zh",
         {0, 280, 520, 32},
         {QStringLiteral("Tip: pinned entries are kept after a restart")}},
        // Text of low contrast: #bbb on a #e4e4e4 band (hardly a mark of it stands out as far as
        // a pale letter's partner must), and a hint at 14 px and a footer at 12 px in #ccc on
        // white, thin strokes of their characters fainter still.
        {"real/browser-paused-zh",
         {0, 365, 520, 32},
         {QStringLiteral("Read-only: synced from work laptop")}},
        {"real/browser-pinned-zh", {0, 255, 300, 32}, {QStringLiteral("在搜索框中输入关键词")}},
        {"real/browser-pinned-zh",
         {0, 400, 300, 28},
         {QStringLiteral("本文档适用于 Larkspool 2.4 及更高版本")}},
        // A pale comma hanging below the foot of the letter before it, in #d0d0d0 at 11 px.
        {"real/browser-footers-zh",
         {0, 241, 260, 22},
         {QStringLiteral("see also: search, tags, pins")}},
        // A date in #bdbdbd on a #e4e4e4 band at 11 px: its wide digits, each with only its two
        // neighbours near enough, made no run of faint marks and were left out ("Dec 2 26").
        {"real/browser-device-zh",
         {0, 494, 520, 28},
         {QStringLiteral("Last sync: 16 Dec 2026, 07:45")}},
        // Chinese of 12 to 14 px, #bbb on #ddd to #c0c0c0 on #e6e6e6: a horizontal stroke drawn
        // across two rows, its lighter row taken into the band, had its darker row measured
        // against that row and left out (同步已在此设备上关闭 lost, 固定的条目 read 国定的条局).
        {"real/browser-device-zh", {0, 138, 520, 22}, {QStringLiteral("同步已在此设备上关闭")}},
        {"real/browser-device-zh", {0, 242, 520, 28}, {QStringLiteral("固定的条目无法删除")}},
        {"real/browser-device-zh",
         {0, 352, 520, 26},
         {QStringLiteral("历史记录已满，请清理旧条目")}},
        // The dot of an i in #bbb on #ddd and in #c0c0c0 on #e6e6e6, as faint as its stem: left
        // out, the i read as a 1 ("Sync 1s turned off").
        {"real/browser-device-zh",
         {0, 110, 520, 24},
         {QStringLiteral("Sync is turned off for this device")}},
        {"real/browser-device-zh",
         {0, 325, 520, 27},
         {QStringLiteral("History is full: 500 of 500 entries")}},
        // A line of low contrast, #b0b0b0 on a #e0e0e0 band at 12 px: its ink whole, each mark
        // at full black and its smoothed edges white, its strokes came out thinner and harder
        // than those of the same text in black, and the engine read nothing.
        {"real/browser-paused-zh", {0, 455, 520, 26}, {QStringLiteral("剪贴板历史已暂停")}},
        // A greyed icon, a #c8c8c8 square of 10 px before a pale line, is no letter of it (read
        // 图 or WE).
        {"real/browser-paused-zh", {0, 252, 520, 24}, {QStringLiteral("此功能在当前版本中不可用")}},
        {"real/browser-paused-zh",
         {0, 427, 520, 22},
         {QStringLiteral("No entries match the filter")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        const QImage image = fixture(QString::fromLatin1(c.fixture)).image;
        ASSERT_FALSE(image.isNull());
        const auto result = recognize(image.copy(c.part));
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->text.transcript().toStdString(), c.lines.join(u'\n').toStdString());
    }
    // A browser's page in WenQuanYi Micro Hei at 10 and 11 px, #999 to #ccc: the comma and the
    // full stop of the pale lines stand out from the pale fringes of the digits and letters
    // beside them by less than from the page. Lost, they left gaps wide enough to part each line
    // in two columns.
    const QImage footer(
        QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/pale-wenquanyi-footer.png"));
    ASSERT_FALSE(footer.isNull());
    const auto result = recognize(footer);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(
        result->text.transcript().toStdString(),
        "Copyright 2026 Larkspool project. All rights reserved.\n版权所有 2026 Larkspool 项目\n"
        "Last updated 9 November 2026, 17:05");
    // A footer at 11 px in #d8d8d8 on white: in "age was gen" no letter is tall enough to reach
    // past the one beside it, so none has three faint marks beside it; the run of them is text
    // all the same.
    const QImage shortLetters(
        QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/pale-short-letters.png"));
    ASSERT_FALSE(shortLetters.isNull());
    const auto shortResult = recognize(shortLetters);
    ASSERT_TRUE(shortResult.has_value());
    EXPECT_EQ(shortResult->text.transcript().toStdString(),
              "This page was generated automatically");
}

TEST_F(HelperTextRecognizerTest, ReadsASmallChineseLabelAtTheSizeItIsSurestAt)
{
    // A dark dialog's 13 px label "文件夹": at the size that suits its Latin neighbours the
    // engine reads its last character as 来, unsurely; at another it reads it right, surely.
    const QImage window = fixture(QStringLiteral("window-dark-ui")).image;
    ASSERT_FALSE(window.isNull());
    const auto result = recognize(window);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->text.transcript().split(u'\n').contains(QStringLiteral("文件夹")))
        << result->text.transcript().toStdString();
}

TEST_F(HelperTextRecognizerTest, ReadsTheWordsOfALineLeftToRight)
{
    // Mousepad's Python code: the engine gives the words of a docstring's line right to left.
    const QImage code = fixture(QStringLiteral("real/editor-python")).image;
    ASSERT_FALSE(code.isNull());
    const auto result = recognize(code);
    ASSERT_TRUE(result.has_value());
    bool docstring = false;
    for (const RecognizedLine &line : result->text.lines) {
        SCOPED_TRACE(line.text.toStdString());
        for (qsizetype i = 1; i < line.words.size(); ++i)
            EXPECT_LT(line.words[i - 1].box.left(), line.words[i].box.left());
        const qsizetype name = line.text.indexOf(QStringLiteral("\"\"\"rgb_"));
        if (name >= 0 && line.text.contains(QStringLiteral("a, b, c"))) {
            docstring = true;
            EXPECT_LT(name, line.text.indexOf(QStringLiteral("a, b, c")));
        }
    }
    EXPECT_TRUE(docstring) << result->text.transcript().toStdString();
}

TEST_F(HelperTextRecognizerTest,
       ReadsLatinLettersWithTheLatinModelUnlessAnotherIsClearlySurerOrReadsChineseAmongThem)
{
    // A line of Python on a terminal, which the Chinese model reads a little more surely than the
    // Latin one, taking its l for an L and its i for an l (Load("slzes.]son")); a key's lone V
    // beside its label, which the Latin model reads as "Vv", far less surely than the Chinese one
    // reads it right; and a table's rows of Latin words with a Chinese one, which the Latin model
    // reads surely but for the Chinese word, read as capitals ("BWA", "FARA", "Mi"), while the
    // Chinese model, reading the whole row, is unsure of the cell after a wide gap (“Protocol).
    const struct
    {
        const char *fixture;
        QRect part;
        const char *line;
    } cases[] = {
        {"real/terminal-light",
         {0, 105, 740, 85},
         "print(average(load(\"sizes.json\")[\"sizes\"]))"},
        {"window-preferences", {0, 50, 462, 70}, "V"},
        {"real/browser-guide-zh", {0, 350, 340, 95}, "Debian 12 GCC 12 已测试"},
        {"real/browser-sync-zh", {0, 386, 540, 100}, "Port Protocol 用途"},
        {"real/browser-sync-zh", {0, 386, 540, 100}, "7401 TCP 传输条目"},
    };
    for (const auto &c : cases) {
        const QImage part = fixture(QString::fromLatin1(c.fixture)).image.copy(c.part);
        ASSERT_FALSE(part.isNull());
        const auto result = recognize(part);
        ASSERT_TRUE(result.has_value());
        const QStringList lines = result->text.transcript().split(u'\n');
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.line))) << c.line << " in\n"
                                                               << lines.join(u'\n').toStdString();
    }
}

TEST_F(HelperTextRecognizerTest, ReadsALineItReadsUnsurelyAtHalfAStepSmallerOrLarger)
{
    // Mousepad's docstring, in code of 14 px: enlarged to the size that suits its letters, the
    // engine parts its words wrongly (rgb_ to a bc), unsurely; half a step smaller, it reads them
    // right.
    const QImage code = fixture(QStringLiteral("real/editor-python")).image;
    ASSERT_FALSE(code.isNull());
    const auto result = recognize(code);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->text.transcript().split(u'\n').contains(
        QStringLiteral("\"\"\"rgb_to_abc(r, g, b) --> a, b, c\"\"\"")))
        << result->text.transcript().toStdString();
}

TEST_F(HelperTextRecognizerTest, AWordReadWithAStrayMarkInARowIsReadAgainAlone)
{
    // zenity's check list: reading the row whole, the Latin model reads a file's size with a stray
    // full stop (3.1. MB), unsurely; read alone, surely, without it. A table's row of a Chinese
    // cell and a Latin one, read by the Chinese model: a share with a stray 9 ((989%)).
    const struct
    {
        const char *fixture;
        QRect part;
        const char *line;
    } cases[] = {
        {"real/zenity-checklist-files", {0, 100, 542, 100}, "IMG_2041.jpg 3.1 MB 2026-12-09"},
        {"real/browser-troubleshoot-zh", {0, 352, 340, 85}, "图片没有保存 Disk is full (98%)"},
    };
    for (const auto &c : cases) {
        const QImage part = fixture(QString::fromLatin1(c.fixture)).image.copy(c.part);
        ASSERT_FALSE(part.isNull());
        const auto result = recognize(part);
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->text.transcript().split(u'\n').contains(QString::fromUtf8(c.line)))
            << c.line << " in\n"
            << result->text.transcript().toStdString();
    }
}

TEST_F(HelperTextRecognizerTest, ReadsAPathTheLatinModelIsUnsureOfAtHalfAStepLarger)
{
    // A browser's address bar at twice the scale: the Chinese model, surer than the Latin one at
    // the address's own size, reads its slashes as letters (file:Wtmpylarkspool); the Latin model
    // reads it right, and surer, half a step larger.
    const QImage bar = fixture(QStringLiteral("real/desktop-4k")).image.copy(2028, 138, 712, 48);
    ASSERT_FALSE(bar.isNull());
    const auto result = recognize(bar);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text.transcript(),
              QStringLiteral("file:///tmp/larkspool-capture/pages/release-notes.html"));
}

TEST_F(HelperTextRecognizerTest, ReadsAddressesOfOneWordAndTheirKernedSlashes)
{
    // NetSurf's address bar: an address is one word to the engine, as unsure as its least sure
    // character, and one stray mark (probe/ read probej/) dropped the whole line; where the
    // slash is kerned close to the letters beside it (e/j, e/f), it was read as a semicolon.
    expectLinesOf(
        "browser-address-bars.png",
        {"file:///tmp/larkspool-probe/lily.html", "file:///tmp/larkspool-probe/holiday.html",
         "file:///tmp/larkspool-probe/jelly.html", "file:///tmp/larkspool-probe/full-list.html"});
}

TEST_F(HelperTextRecognizerTest, ReadsTheDotsOfItsIsOverALineWithoutTallLetters)
{
    // A browser's page at twice the scale: words in monospace on grey and in the page's font,
    // none of their letters taller than an x, so the dots of their i's lie above the line, apart
    // from it. Without them --version read --Version, and ascii nothing.
    const QImage words(QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/dotted-words-2x.png"));
    ASSERT_FALSE(words.isNull());
    const auto result = recognize(words);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text.transcript(),
              QStringLiteral("--version\nrunning\nascii\n--version\nrunning\nascii"));
}

TEST_F(HelperTextRecognizerTest, ReadsMiddleDotsAndMarksReadTwiceOnce)
{
    // NetSurf's Chinese release notes, at 1x and at twice the scale: a footer's links parted by
    // middle dots, which the engine read as hyphens, angle brackets and semicolons, once as a
    // dot and a hyphen over the same ink; a Chinese comma after a Latin word, read both as the
    // word's comma and as a Chinese character (2.1 MB, ，); and the l of Ctrl read again as a
    // capital I (CtrlI+Alt+H).
    const PageLines pages[] = {
        {"browser-release-notes-zh.png",
         {"下载大小约 2.1 MB，校验文件见下方。", "Download mirrors: Berlin · Tokyo · Seattle",
          "Last updated 18 Nov 2026 · 3 files", "Terms · Privacy · Status · Help"}},
        {"browser-release-notes-zh-2x.png",
         {"按 Ctrl+Alt+H 打开历史窗口。", "Last updated 18 Nov 2026 · 3 files",
          "Terms · Privacy · Status · Help"}},
    };
    for (const auto &page : pages)
        expectLinesOf(page.file, page.lines);
}

TEST_F(HelperTextRecognizerTest, ReadsWordsInBoxesOfTheirOwnWithTheirSentence)
{
    // NetSurf at twice the scale: a command set in code on a grey box, key caps and tags on
    // backgrounds of their own within their lines. Each box was a line of its own, after its
    // sentence's other words. At 1x the tags, too small to be backgrounds of their own, were
    // parted where the page's white between two of them looked like a line between two tabs.
    const PageLines pages[] = {
        {"browser-inline-boxes-2x.png",
         {"运行 larkspool --clear 清除历史。",
          "The file ~/.config/larkspool.conf holds your settings.", "按 Esc 关闭，按 Enter 粘贴。",
          "Tags: work links todo"}},
        {"browser-inline-boxes.png",
         {"Run larkspool --version to see the version.", "Tags: work links todo"}},
    };
    for (const auto &page : pages)
        expectLinesOf(page.file, page.lines);
}

TEST_F(HelperTextRecognizerTest, ReadsTheLOfATableCellInWenQuanYiAsAnL)
{
    // NetSurf's Chinese guide in WenQuanYi Micro Hei: the l of a cell's text/html, read as an
    // exclamation mark.
    expectLinesOf("browser-guide-wenquanyi.png", {"text/html 网页片段 48 KB"});
}

TEST_F(HelperTextRecognizerTest, ABoldChineseCharacterIsNoRadioButton)
{
    // NetSurf's 18 px bold heading 命令行 over 13 px text: its first character, one mark of
    // about square bounds clearly taller than the text's letters, with strokes through the
    // middle of each side and none in its corners, was taken for a chosen radio button, the
    // blended edges between its strokes for the button's fill, and left out.
    const QImage page(
        QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/bold-chinese-heading-over-code.png"));
    ASSERT_FALSE(page.isNull());
    const auto result = recognize(page);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text.transcript().split(u'\n').value(0), QStringLiteral("命令行"))
        << result->text.transcript().toStdString();
}

TEST_F(HelperTextRecognizerTest, ReadsAnAddressInAChineseSentenceWithTheLatinModel)
{
    // NetSurf's Chinese page: the Chinese model reads the sentence, but the slashes of the
    // address in it as a letter (https:Wexample.org); the Latin model reads the address alone
    // right.
    const QImage sentence
        = fixture(QStringLiteral("real/browser-guide-zh")).image.copy(0, 276, 600, 36);
    ASSERT_FALSE(sentence.isNull());
    const auto result = recognize(sentence);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text.transcript().remove(u' ').normalized(QString::NormalizationForm_KC),
              QStringLiteral("源代码位于https://example.org/larkspool,欢迎提交补丁。"))
        << result->text.transcript().toStdString();
}

TEST_F(HelperTextRecognizerTest, ReadsAWindowsTitleAloneBesideItsIconAndButtons)
{
    // The title bars of NetSurf and Mousepad under openbox: white letters with a dark shadow on a
    // blue gradient, an icon before them (a ball with a dark outline) and buttons after them,
    // which were read as Q and as mE]; the slash and t of /tmp, bold and touching at 9 px, were
    // read as /[t.
    const struct
    {
        const char *fixture;
        int width;
        const char *end;
    } cases[] = {
        {"real/browser-small", 902, "Sync status - NetSurf"},
        {"real/editor-python", 722, "/tmp/larkspool-capture/pages/rgb.py - Mousepad"},
    };
    for (const auto &c : cases) {
        const QImage bar = fixture(QString::fromLatin1(c.fixture)).image.copy(0, 0, c.width, 22);
        ASSERT_FALSE(bar.isNull());
        const auto result = recognize(bar);
        ASSERT_TRUE(result.has_value());
        ASSERT_EQ(result->text.lines.size(), 1) << result->text.transcript().toStdString();
        EXPECT_TRUE(result->text.transcript().endsWith(QString::fromUtf8(c.end)))
            << result->text.transcript().toStdString();
    }
}

TEST_F(HelperTextRecognizerTest, AQuoteReadOnTheEdgeOfACharacterIsDropped)
{
    // NetSurf's Chinese table: the engine reads the 1 of "1 KB" as ”1, the quote's box two pixels
    // wide on the 1's left edge.
    const QImage table = fixture(QStringLiteral("real/browser-zh")).image.copy(0, 255, 300, 110);
    ASSERT_FALSE(table.isNull());
    const auto result = recognize(table);
    ASSERT_TRUE(result.has_value());
    QStringList lines = result->text.transcript().split(u'\n');
    for (QString &line : lines)
        line.remove(u' ');
    EXPECT_TRUE(lines.contains(QStringLiteral("校验文件1KB12月13日")))
        << lines.join(u'\n').toStdString();
}

TEST_F(HelperTextRecognizerTest, AMarkReadWhereThePageHoldsNoInkIsDropped)
{
    // A selected row of a list of names and addresses in DejaVu Serif: the engine reads a quote
    // in the blank gap before the address.
    const QImage list
        = fixture(QStringLiteral("real/zenity-list-contacts")).image.copy(0, 22, 442, 250);
    ASSERT_FALSE(list.isNull());
    const auto result = recognize(list);
    ASSERT_TRUE(result.has_value());
    const QStringList lines = result->text.transcript().split(u'\n');
    const auto row = std::find_if(lines.begin(), lines.end(), [](const QString &line) {
        return line.startsWith(QLatin1String("Mei Tanaka"));
    });
    ASSERT_NE(row, lines.end()) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(row->startsWith(QLatin1String("Mei Tanaka mei"))) << row->toStdString();
}

TEST_F(HelperTextRecognizerTest, ReadsAnUnderscoreTheEngineTakesForASpaceButNoneUnderALink)
{
    const struct
    {
        const char *fixture;
        QRect part;
        const char *text;
    } lines[] = {
        // A selected row of a list in DejaVu Serif.
        {"real/zenity-list-contacts", {0, 120, 442, 40}, "Mei Tanaka mei_tanaka@example.jp"},
        // A link on a page, underlined as low as an underscore lies.
        {"real/browser-sync-zh", {0, 610, 400, 45}, "Learn more about encryption"},
    };
    for (const auto &line : lines) {
        const auto result
            = recognize(fixture(QString::fromLatin1(line.fixture)).image.copy(line.part));
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->text.transcript().split(u'\n').contains(QString::fromUtf8(line.text)))
            << result->text.transcript().toStdString();
    }
}

TEST_F(HelperTextRecognizerTest, ReadsASelectedRowInsideItsDottedFocusRectangle)
{
    // A list in Adwaita's dark theme: the row chosen with the keyboard is selected and framed by
    // a dotted focus rectangle, which hid its end.
    const QImage list
        = fixture(QStringLiteral("real/zenity-list-dark")).image.copy(0, 55, 462, 150);
    ASSERT_FALSE(list.isNull());
    const auto result = recognize(list);
    ASSERT_TRUE(result.has_value());
    const QStringList lines = result->text.transcript().split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("Downloads ~/Downloads 1093")))
        << lines.join(u'\n').toStdString();
}

TEST_F(HelperTextRecognizerTest, ATerminalsCaretRowsAreNoChinese)
{
    // lxterminal: gcc's caret and tilde rows under an error were read as Chinese (| 必一, 1 入):
    // the marks are far lower than the terminal's letters.
    const QImage errors
        = fixture(QStringLiteral("real/terminal-dark")).image.copy(0, 170, 740, 200);
    ASSERT_FALSE(errors.isNull());
    const auto result = recognize(errors);
    ASSERT_TRUE(result.has_value());
    for (const RecognizedLine &line : result->text.lines) {
        for (const QChar c : line.text)
            EXPECT_NE(c.script(), QChar::Script_Han) << line.text.toStdString();
    }
    // The rows around them are read.
    EXPECT_TRUE(result->text.transcript().contains(QStringLiteral("return rows")))
        << result->text.transcript().toStdString();
}

TEST_F(HelperTextRecognizerTest, WhiteLettersOnACrimsonBarKeepTheirDescendersAndTops)
{
    // White letters on a crimson bar hardly taller than them, the window's or page's white
    // around it: Mousepad's warning to root, whose descenders reach a row above the white below
    // (they were taken for the bar's edge: Warnina: vou are usinq), and a browser's warning,
    // whose tops touch the white above (they were grown into it, or taken for the bar's edge:
    // vvarning ... Dul | IC). On a desktop, Mousepad's bar starts right under the page's white:
    // the stem of harm's h touches it, and beside its arch the bar between them is narrower than
    // at its top (only the top was ink: ^arm).
    const struct
    {
        const char *fixture;
        QRect part;
        const char *text;
    } cases[] = {
        {"real/editor-python", QRect(0, 44, 722, 26),
         "Warning: you are using the root account. You may harm your system."},
        {"real/browser-small", QRect(0, 64, 902, 36),
         "Warning: you are using a preview build, copying is paused."},
        {"real/desktop-1080-forms", QRect(990, 98, 680, 28),
         "Warning: you are using the root account. You may harm your system."},
    };
    for (const auto &c : cases) {
        const QImage bar = fixture(QString::fromLatin1(c.fixture)).image.copy(c.part);
        ASSERT_FALSE(bar.isNull());
        const auto result = recognize(bar);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->text.transcript(), QString::fromLatin1(c.text)) << c.fixture;
    }
}

TEST_F(HelperTextRecognizerTest, ACheckListsBoxesAndARadioListsButtonsAreNoText)
{
    // zenity's Chinese check list: an unchecked box, a square with rounded corners framed in
    // pale grey on the list's white, was read as 口 or 加 before its row. Its radio list: a
    // button not chosen, a ring in pale grey clearly taller than the letters, was read as ©, O
    // or @ (the row's words are compared without their spaces).
    const struct
    {
        const char *fixture;
        std::vector<const char *> rows;
    } lists[] = {
        {"real/zenity-checklist-zh",
         {"文档工作文件和报告", "图片手机上传的照片", "音乐播放列表和专辑"}},
        {"real/zenity-radiolist-light",
         {"Plaintext(.txt)1.2MBTextentriesonly", "Archive(.zip)41MBPicturesincluded"}},
    };
    for (const auto &list : lists) {
        const QImage image = fixture(QString::fromLatin1(list.fixture)).image;
        ASSERT_FALSE(image.isNull());
        const auto result = recognize(image);
        ASSERT_TRUE(result.has_value());
        QStringList lines = result->text.transcript().split(u'\n');
        for (QString &line : lines)
            line.remove(QRegularExpression(QStringLiteral("\\s")));
        for (const char *row : list.rows)
            EXPECT_TRUE(lines.contains(QString::fromUtf8(row))) << row << " in\n"
                                                                << lines.join(u'\n').toStdString();
    }
}

TEST_F(HelperTextRecognizerTest, ABlankImageHasNoText)
{
    QImage blank(800, 400, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const auto result = recognize(blank);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->outcome, TextRecognizer::Outcome::Recognized);
    EXPECT_TRUE(result->text.isEmpty()) << result->text.transcript().toStdString();
}

TEST_F(HelperTextRecognizerTest, RequestsForOneKeyShareARecognitionAndCancellingStopsIt)
{
    const QImage page = busyPage();
    QElapsedTimer timer;
    // The page read to the end, the engine already running.
    ASSERT_TRUE(recognize(QImage(twoLinesImage)).has_value());
    timer.start();
    const auto whole = recognize(page);
    const qint64 wholeTime = timer.elapsed();
    ASSERT_TRUE(whole.has_value());
    ASSERT_EQ(whole->outcome, TextRecognizer::Outcome::Recognized);

    // The same page again, cancelled as soon as the engine reads it, in each of its phases.
    for (const Phase phase : {Phase::layout, Phase::recognition}) {
        SCOPED_TRACE(phase == Phase::layout ? "layout" : "recognition");
        bool firstCalled = false;
        bool secondCalled = false;
        const auto first = s_recognizer->recognize(
            QStringLiteral("page"), page, TextRecognizer::Priority::Utility,
            [&](const TextRecognizer::Result &) { firstCalled = true; });
        const auto second = s_recognizer->recognize(
            QStringLiteral("page"), page, TextRecognizer::Priority::UserInitiated,
            [&](const TextRecognizer::Result &) { secondCalled = true; });
        EXPECT_NE(first, second);
        ASSERT_TRUE(waitUntil([&] { return s_recognizer->phase() == phase; }, 60s));

        // While one request still waits, the recognition goes on; once none does, it stops
        // long before it would have ended.
        s_recognizer->cancel(first);
        EXPECT_FALSE(s_recognizer->waitUntilIdle(0ms));
        timer.restart();
        s_recognizer->cancel(second);
        ASSERT_TRUE(s_recognizer->waitUntilIdle(60s));
        EXPECT_LT(timer.elapsed(), wholeTime / 4);
        QCoreApplication::processEvents();
        EXPECT_FALSE(firstCalled);
        EXPECT_FALSE(secondCalled);
    }
    const auto after = recognize(QImage(twoLinesImage));
    ASSERT_TRUE(after.has_value());
    EXPECT_FALSE(after->text.isEmpty());
}

TEST_F(HelperTextRecognizerTest, ARequestOfTheUserGoesBeforeARunningPreAnalysis)
{
    const QImage page = busyPage();
    std::vector<QString> answered;
    s_recognizer->recognize(QStringLiteral("page"), page, TextRecognizer::Priority::Utility,
                            [&](const TextRecognizer::Result &result) {
                                EXPECT_EQ(result.outcome, TextRecognizer::Outcome::Recognized);
                                EXPECT_FALSE(result.text.isEmpty());
                                answered.push_back(QStringLiteral("page"));
                            });
    ASSERT_TRUE(waitUntil([&] { return s_recognizer->phase() == Phase::recognition; }, 60s));
    s_recognizer->recognize(
        QStringLiteral("small"), QImage(twoLinesImage), TextRecognizer::Priority::UserInitiated,
        [&](const TextRecognizer::Result &) { answered.push_back(QStringLiteral("small")); });
    // The pre-analysis is put aside, not dropped: it runs again once the user's request is done.
    ASSERT_TRUE(waitUntil([&] { return answered.size() == 2; }, 120s));
    EXPECT_EQ(answered, (std::vector<QString> {QStringLiteral("small"), QStringLiteral("page")}));
}

TEST_F(HelperTextRecognizerTest, AnImagePastItsTimeFailsAndTheNextIsReadAgain)
{
    HelperTextRecognizer::Options hurried = options();
    hurried.deadline = 300ms;
    HelperTextRecognizer recognizer(hurried);
    const auto late = recognize(busyPage(), recognizer);
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(late->outcome, TextRecognizer::Outcome::Failed);
    EXPECT_TRUE(late->error.contains(QStringLiteral("took longer"))) << late->error.toStdString();

    // Without a helper to run the engine, recognition fails (it is no lack of language data).
    HelperTextRecognizer::Options missing = options();
    missing.program = QStringLiteral("/nonexistent/larkspool-text-recognizer");
    HelperTextRecognizer withoutHelper(missing);
    const auto failed = recognize(QImage(twoLinesImage), withoutHelper);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->outcome, TextRecognizer::Outcome::Failed);
    EXPECT_TRUE(withoutHelper.isSupported());
}

TEST(HelperTextRecognizerIdleTest, TheEngineIsReleasedAfterItsIdleTime)
{
    HelperTextRecognizer::Options options;
    options.languages = {QStringLiteral("eng")};
    options.idleRelease = 50ms;
    HelperTextRecognizer recognizer(options);
    EXPECT_FALSE(recognizer.isEngineLoaded()) << "loaded with the first request only";
    std::optional<TextRecognizer::Result> result;
    recognizer.recognize({}, QImage(twoLinesImage), TextRecognizer::Priority::Utility,
                         [&result](const TextRecognizer::Result &r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 30s));
    EXPECT_FALSE(result->text.isEmpty()) << "the engine read the image";
    EXPECT_TRUE(waitUntil([&] { return !recognizer.isEngineLoaded(); }, 10s));
    EXPECT_TRUE(recognizer.isSupported());
}

TEST(HelperTextRecognizerIdleTest, MissingLanguageDataIsUnsupported)
{
    HelperTextRecognizer::Options options;
    options.languages = {QStringLiteral("no_such_language")};
    HelperTextRecognizer recognizer(options);
    std::optional<TextRecognizer::Result> result;
    recognizer.recognize({}, QImage(twoLinesImage), TextRecognizer::Priority::Utility,
                         [&result](const TextRecognizer::Result &r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 30s));
    EXPECT_EQ(result->outcome, TextRecognizer::Outcome::Unsupported);
    EXPECT_FALSE(recognizer.isSupported());
}

// The processes this process started that still exist (running or not yet reaped).
QList<pid_t> children()
{
    QList<pid_t> found;
    for (const QString &task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : file.readAll().simplified().split(' ')) {
            if (!child.isEmpty())
                found.append(pid_t(child.toInt()));
        }
    }
    return found;
}

std::optional<TextRecognizer::Result> recognizeWith(HelperTextRecognizer &recognizer)
{
    std::optional<TextRecognizer::Result> result;
    recognizer.recognize({}, QImage(twoLinesImage), TextRecognizer::Priority::UserInitiated,
                         [&result](const TextRecognizer::Result &r) { result = r; });
    waitUntil([&] { return result.has_value(); }, 60s);
    return result;
}

TEST(TextRecognitionHelperTest,
     AHelperKilledWhileIdleIsReapedAtOnceAndTheNextRecognitionStartsAnother)
{
    HelperTextRecognizer::Options options;
    options.languages = {QStringLiteral("eng")};
    options.idleRelease = std::chrono::minutes(10);
    HelperTextRecognizer recognizer(options);
    const QList<pid_t> before = children();
    const auto first = recognizeWith(recognizer);
    ASSERT_TRUE(first.has_value());
    ASSERT_FALSE(first->text.isEmpty());
    QList<pid_t> helpers = children();
    for (const pid_t pid : before)
        helpers.removeAll(pid);
    ASSERT_EQ(helpers.size(), 1);
    const pid_t helper = helpers.constFirst();
    ASSERT_TRUE(recognizer.isEngineLoaded());

    // Killed while it waits for work: reaped at once, not left a zombie until the next image.
    ASSERT_EQ(::kill(helper, SIGKILL), 0);
    EXPECT_TRUE(waitUntil([&] { return !recognizer.isEngineLoaded(); }, 5s));
    EXPECT_TRUE(waitUntil([&] { return !children().contains(helper); }, 5s))
        << "the helper stays a zombie";

    const auto next = recognizeWith(recognizer);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->outcome, TextRecognizer::Outcome::Recognized);
    EXPECT_EQ(next->text.transcript(), first->text.transcript());
}

TEST(TextRecognitionHelperTest, AHelperThatStopsAnsweringIsNoticedByItsEnd)
{
    // A helper that says it is ready, leaves a process behind holding its socket, takes the
    // image and answers nothing: its socket stays open when it ends.
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("silent-helper"));
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "printf 'ready eng\\n' >&3\n"
                     "sleep 120 &\n"
                     "echo $! > \"$0.left-behind\"\n"
                     "echo $$ > \"$0.pid\"\n"
                     "exec sleep 120\n");
    }
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const auto pidIn = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
    };
    const auto leftBehind = qScopeGuard([&] {
        if (const pid_t pid = pidIn(program + QStringLiteral(".left-behind")); pid > 0)
            ::kill(pid, SIGKILL);
    });

    HelperTextRecognizer::Options options;
    options.languages = {QStringLiteral("eng")};
    options.program = program;
    options.deadline = std::chrono::minutes(2);
    HelperTextRecognizer recognizer(options);
    std::optional<TextRecognizer::Result> result;
    recognizer.recognize({}, QImage(twoLinesImage), TextRecognizer::Priority::UserInitiated,
                         [&result](const TextRecognizer::Result &r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return recognizer.phase() == Phase::layout; }, 30s));
    ASSERT_TRUE(waitUntil([&] { return pidIn(program + QStringLiteral(".pid")) > 0; }, 10s));
    const pid_t helper = pidIn(program + QStringLiteral(".pid"));

    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(::kill(helper, SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 30s));
    EXPECT_LT(timer.elapsed(), 10'000) << "noticed by the deadline only";
    EXPECT_EQ(result->outcome, TextRecognizer::Outcome::Failed);
    EXPECT_FALSE(children().contains(helper));
}

} // namespace
