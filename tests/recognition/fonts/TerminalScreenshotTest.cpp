#include "support/RecognizedText.h"

#include <QRegularExpression>

#include <gtest/gtest.h>
#include <optional>

namespace {

// A screenshot of a real program (or its part within rect).
QImage realProgram(const QString &fixture, const QRect &rect = {})
{
    const QImage image(QStringLiteral(LARKSPOOL_SOURCE_DIR "/bench/data/ui-text-real/") + fixture
                       + QStringLiteral(".png"));
    return rect.isNull() ? image : image.copy(rect);
}

// The lines of an image's text as read.
QStringList readLines(const QImage &image)
{
    if (image.isNull())
        return {};
    HelperTextRecognizer recognizer(testRecognizerOptions());
    const std::optional<TextRecognizer::Result> result = recognizedText(recognizer, image);
    if (!result)
        return {};
    QStringList lines;
    for (const RecognizedLine &line : std::as_const(result->text.lines))
        lines.append(line.text);
    return lines;
}

// The rows of an image's text as read, without their whitespace (how wide a terminal's gaps are
// is no part of what is read).
QStringList readRows(const QImage &image)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    QStringList rows = readLines(image);
    for (QString &row : rows)
        row.remove(whitespace);
    return rows;
}

TEST(TerminalScreenshotTest, ReadsAListingsCharactersOnceEachAndItsPromptsDollar)
{
    // lxterminal, DejaVu Sans Mono at 10 points on a dark background: the engine read the link
    // count 1 twice in its cell (11), the i of "entries" and "sizes" without its dot, which rises
    // over the row's capitals (entrues, suzes), and the dollar of the prompt as an s.
    const QStringList rows = readRows(realProgram(QStringLiteral("terminal-dark")));
    ASSERT_FALSE(rows.isEmpty());
    for (const char *row :
         {"dev@workstation:~/larkspool$ls-l", "-rw-r--r--1rootroot25Nov82024entries.json",
          "-rw-r--r--1rootroot91Nov82024entries.txt", "-rw-r--r--1rootroot14Nov82024sizes.json",
          "-rw-r--r--1rootroot18304Nov82024history.db"})
        EXPECT_TRUE(rows.contains(QString::fromUtf8(row))) << row << " in\n"
                                                           << rows.join(u'\n').toStdString();
}

TEST(TerminalScreenshotTest, ReadsTheCaretAndTildeRowsUnderErrors)
{
    // gcc's and Python's rows of carets and tildes under an error, which the engine read as
    // nothing or as junk; Python's tildes lie lower than its caret, each a speck of its own.
    const struct
    {
        const char *fixture;
        QRect part;
        std::vector<const char *> rows;
    } cases[] = {
        {"terminal-dark",
         {0, 225, 740, 140},
         {"10|returnrows", "|^", "|;", "|~", "6|intunused;", "|^~~~~~"}},
        {"terminal-light",
         {0, 105, 740, 85},
         {"print(average(load(\"sizes.json\")[\"sizes\"]))", "^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^",
          "return total/len(values)", "~~~~~~^~~~~~~~~~~~~"}},
    };
    for (const auto &c : cases) {
        const QStringList rows = readRows(realProgram(QString::fromLatin1(c.fixture), c.part));
        ASSERT_FALSE(rows.isEmpty()) << c.fixture;
        for (const char *row : c.rows) {
            EXPECT_TRUE(rows.contains(QString::fromUtf8(row).remove(u' ')))
                << row << " in\n"
                << rows.join(u'\n').toStdString();
        }
    }
}

TEST(TerminalScreenshotTest, ReadsTheZerosAndOnesOfXtermsAtTheSizesTheyDrawTheirFontAt)
{
    // xterm draws DejaVu Sans Mono at 10 points as 13 1/3 pixels on cells of 8 (dark) and at 12
    // points as 16 pixels on cells of 10 (light): the engine read the ones of sda1 as l, the zero
    // of enp0s31f6 as an at sign and wlp0s20f3 not at all; it left out the zero of nvme0n1p1, whose
    // row is read cell by cell then, the M of 511M filling its cell.
    const struct
    {
        QRect part;
        std::vector<const char *> rows;
    } cases[] = {
        {{0, 126, 690, 125},
         {"/dev/sda1 916G 410G 460G 48% /media/archive",
          "Dec 17 10:01:07 osprey kernel: [ 1010.220] sda: sda1",
          "Dec 17 10:01:09 osprey kernel: [ 1011.003] EXT4-fs (sda1): mounted filesystem",
          "Dec 17 10:01:10 osprey udisksd[1016]: Mounted /dev/sda1 at /media/archive",
          "/dev/nvme0n1p1 511M 6.1M 505M 2% /boot/efi"}},
        {{555, 480, 615, 85}, {"enp0s31f6 UP 192.168.10.101/24", "wlp0s20f3 DOWN"}},
    };
    for (const auto &c : cases) {
        const QStringList rows = readRows(realProgram(QStringLiteral("terminal-xterm"), c.part));
        ASSERT_FALSE(rows.isEmpty()) << c.part.y();
        for (const char *row : c.rows) {
            EXPECT_TRUE(rows.contains(QString::fromUtf8(row).remove(u' ')))
                << row << " in\n"
                << rows.join(u'\n').toStdString();
        }
    }
}

TEST(TerminalScreenshotTest, ReadsAnEditorsDoubleUnderscoresAndWordsCellByCell)
{
    // Mousepad's code in a monospace font: the engine read the two underscores of __name__, one
    // rule two cells wide, as one, and parted if into i f, whose letters fill neighbouring cells.
    const QStringList lines
        = readLines(realProgram(QStringLiteral("editor-python"), {0, 330, 400, 50}));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.constFirst(), QStringLiteral("if __name__ == \"__main__\":"));
}

TEST(TerminalScreenshotTest, ReadsAListingAtTwiceTheScaleOnItsGrid)
{
    // lxterminal with GDK_SCALE=2: a letter narrower than its cell sits in it two pixels off now
    // and then, and the listing was not taken for text on a grid; the ones of Mcrt1.o and Scrt1.o
    // were read as 1l, two symbols in one cell.
    const QStringList rows = readRows(
        QImage(QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/terminal-listing-2x.png")));
    ASSERT_FALSE(rows.isEmpty());
    for (const char *row :
         {"-rw-r--r--1rootroot496Apr272026Mcrt1.o", "-rw-r--r--1rootroot1632Apr272026Scrt1.o",
          "drwxr-xr-x4rootroot4096Dec1517:27ImageMagick-6.9.11"})
        EXPECT_TRUE(rows.contains(QString::fromUtf8(row))) << row << " in\n"
                                                           << rows.join(u'\n').toStdString();
}

} // namespace
