#include "recognition/checks/Slashes.h"

#include "recognition/RecognitionFixtures.h"
#include "recognition/RecognitionImage.h"
#include "recognition/image/InkImage.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

// Slashes of real screenshots told by their ink from the letters an engine reads for them, with
// the boxes it gave their symbols; and the real letters beside a slash, which stay as read.
namespace {

// A word read on a line of a screenshot, a symbol at a time with its box.
struct ReadWord
{
    const char *what;
    const char *fixture;
    QRect line;
    QList<std::pair<QString, QRect>> symbols;
    QString read;
};

// The room around a line its ink is found in.
constexpr int margin = 24;

// The row most of the symbols' ink ends on.
int baselineOf(const QImage &page, const QList<QRect> &boxes)
{
    std::vector<int> bottoms;
    for (const QRect &box : boxes) {
        for (int y = box.bottom(); y >= box.top(); --y) {
            const uchar *row = page.constScanLine(y);
            if (std::any_of(row + box.left(), row + box.right() + 1,
                            [](uchar grey) { return grey < RecognitionImage::strokeInk; })) {
                bottoms.push_back(y);
                break;
            }
        }
    }
    std::nth_element(bottoms.begin(), bottoms.begin() + bottoms.size() / 2, bottoms.end());
    return bottoms.at(bottoms.size() / 2);
}

QString corrected(const ReadWord &read)
{
    // The ink of the line's part of the screenshot, as the recognizer prepares it.
    const QImage screenshot = fixture(QString::fromLatin1(read.fixture)).image;
    const QRect part = read.line.adjusted(-margin, -margin, margin, margin) & screenshot.rect();
    const QImage page = InkImage::of(screenshot.copy(part)).pixels();
    RecognizedWord word;
    QList<QRect> boxes;
    for (const auto &[text, box] : read.symbols) {
        const QRect onPage = box.translated(-part.topLeft());
        word.symbols.append({text, onPage});
        word.text += text;
        word.box |= onPage;
        boxes.append(onPage);
    }
    QList<RecognizedWord> words {word};
    const QRect line = read.line.translated(-part.topLeft());
    Slashes(page, line, baselineOf(page, boxes), line.height()).correct(words, boxes);
    EXPECT_EQ(boxes.size(), words.front().symbols.size()) << read.what;
    return words.front().text;
}

TEST(SlashesTest, ALetterReadForASlashOrASlashReadTwiceBecomesOneSlash)
{
    const ReadWord cases[] = {
        // A file list's DejaVu Sans, light on dark: the slash reaches below the baseline.
        {"~/notes as ~jnotes",
         "real/desktop-1080-tiles",
         QRect(QPoint(812, 490), QPoint(1082, 504)),
         {{QStringLiteral("~"), QRect(922, 495, 9, 3)},
          {QStringLiteral("j"), QRect(931, 491, 5, 12)},
          {QStringLiteral("n"), QRect(936, 493, 7, 8)},
          {QStringLiteral("o"), QRect(944, 493, 7, 8)},
          {QStringLiteral("t"), QRect(951, 491, 6, 10)},
          {QStringLiteral("e"), QRect(957, 493, 7, 8)}},
         QStringLiteral("~/note")},
        // FeatherPad's grey title: the first slash as an I, the second as an l and a j.
        {"/tmp/l as Itmpljl",
         "real/qt-featherpad-tabs",
         QRect(QPoint(205, 6), QPoint(497, 17)),
         {{QStringLiteral("I"), QRect(204, 5, 5, 10)},
          {QStringLiteral("t"), QRect(208, 6, 6, 8)},
          {QStringLiteral("m"), QRect(214, 7, 10, 7)},
          {QStringLiteral("p"), QRect(225, 7, 7, 9)},
          {QStringLiteral("l"), QRect(232, 5, 5, 10)},
          {QStringLiteral("j"), QRect(235, 5, 3, 11)},
          {QStringLiteral("l"), QRect(237, 5, 3, 9)}},
         QStringLiteral("/tmp/l")},
        // Dillo's underlined link: the p's descender and the slash's foot read as a y too; the l
        // after the slash is a real one.
        {"/tmp/l as /tmpy/l",
         "real/fltk-dillo-links",
         QRect(QPoint(57, 29), QPoint(417, 43)),
         {{QStringLiteral("/"), QRect(85, 30, 6, 12)},
          {QStringLiteral("t"), QRect(91, 29, 5, 11)},
          {QStringLiteral("m"), QRect(96, 31, 13, 9)},
          {QStringLiteral("p"), QRect(110, 31, 8, 12)},
          {QStringLiteral("y"), QRect(117, 28, 5, 15)},
          {QStringLiteral("/"), QRect(118, 30, 6, 12)},
          {QStringLiteral("l"), QRect(124, 28, 3, 12)}},
         QStringLiteral("/tmp/l")},
    };
    for (const ReadWord &c : cases)
        EXPECT_EQ(corrected(c), c.read) << c.what;
}

TEST(SlashesTest, RealLettersBesideASlashStayAsRead)
{
    const ReadWord cases[] = {
        // A zenity list in Cantarell, light on dark: an M, an l and a y after slashes.
        {"~/Music/playlists",
         "real/zenity-list-dark",
         QRect(QPoint(19, 179), QPoint(260, 193)),
         {{QStringLiteral("~"), QRect(99, 184, 9, 3)},
          {QStringLiteral("/"), QRect(108, 180, 5, 12)},
          {QStringLiteral("M"), QRect(113, 180, 10, 10)},
          {QStringLiteral("u"), QRect(121, 176, 8, 19)},
          {QStringLiteral("s"), QRect(125, 182, 7, 8)},
          {QStringLiteral("i"), QRect(133, 179, 10, 11)},
          {QStringLiteral("c"), QRect(144, 182, 6, 8)},
          {QStringLiteral("/"), QRect(150, 180, 5, 12)},
          {QStringLiteral("p"), QRect(155, 182, 8, 11)},
          {QStringLiteral("l"), QRect(163, 178, 3, 12)},
          {QStringLiteral("a"), QRect(167, 182, 7, 8)},
          {QStringLiteral("y"), QRect(175, 182, 7, 11)},
          {QStringLiteral("l"), QRect(183, 178, 3, 12)}},
         QStringLiteral("~/Music/playl")},
        // ROX-Filer's title in DejaVu Sans.
        {"~/Music",
         "real/files-rox-en",
         QRect(QPoint(328, 6), QPoint(375, 16)),
         {{QStringLiteral("~"), QRect(327, 8, 8, 3)},
          {QStringLiteral("/"), QRect(335, 5, 5, 10)},
          {QStringLiteral("M"), QRect(340, 5, 10, 9)},
          {QStringLiteral("u"), QRect(351, 7, 7, 7)}},
         QStringLiteral("~/Mu")},
        // A terminal's DejaVu Sans Mono: an l after a slash, in cells of their own.
        {"~/larkspool",
         "real/desktop-1080-row",
         QRect(QPoint(2, 24), QPoint(345, 38)),
         {{QStringLiteral("~"), QRect(130, 29, 7, 3)},
          {QStringLiteral("/"), QRect(138, 25, 7, 12)},
          {QStringLiteral("l"), QRect(146, 23, 7, 12)},
          {QStringLiteral("a"), QRect(154, 27, 7, 8)},
          {QStringLiteral("r"), QRect(163, 27, 7, 8)}},
         QStringLiteral("~/lar")},
    };
    for (const ReadWord &c : cases)
        EXPECT_EQ(corrected(c), c.read) << c.what;
}

} // namespace
