/*
 * Tests LineSpaces::set, which takes an engine's reading of a line, given as word records with a
 * box, score and text, each followed by one symbol record per character, and regroups its words by
 * where the line's ink leaves gaps. The first test draws each character as a black block in a
 * white 110 by 20 image and writes the reading the engine would give with readingOf. It then
 * compares the words that come back. The second test reads real screenshots with the Paddle line
 * recognizer, joins the regrouped words with lineOf, and compares whole lines of text. It is
 * skipped when the recognizer's files are not installed.
 */
#include "recognition/helper/engines/LineSpaces.h"

#include "recognition/RecognitionProtocol.h"
#include "recognition/helper/LineWork.h"
#include "recognition/helper/engines/PaddleEngine.h"
#include "recognition/helper/engines/PaddleLineReading.h"
#include "recognition/helper/engines/PaddleLineRecognizer.h"
#include "recognition/helper/engines/ProtocolWords.h"

#include <QImage>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace protocol = RecognitionProtocol;

// A character drawn as a block of ink over columns [left, right) and rows [top, bottom), and
// whether the engine started a word with it.
struct Drawn
{
    const char *text;
    int left;
    int right;
    int top;
    int bottom;
    // True when this character opens a new word record in readingOf. The characters after it join
    // that word until the next one that opens a word.
    bool startsWord;
};

// The words of a reading, by their texts.
std::vector<std::string> wordsOf(const std::string &reading)
{
    std::vector<std::string> texts;
    // Only each parsed word's text is compared; its box and score are dropped.
    for (const ProtocolWords::Word &word : ProtocolWords::of(reading))
        texts.push_back(word.text);
    return texts;
}

// The first or last character of text.
char32_t characterAt(const std::string &text, bool last)
{
    // Going through QString yields whole code points, so a Chinese character's several UTF-8 bytes
    // count as one. Empty text gives 0, which is in neither mark list and is not Chinese.
    const std::u32string characters = QString::fromStdString(text).toStdU32String();
    return characters.empty() ? 0 : last ? characters.back() : characters.front();
}

// The text of a line of these words as Larkspool joins them: a space between two words but
// between two Chinese characters (unless a blank half as wide as they are high parts them),
// before a mark of Chinese text that closes or parts (，：）) and after one that opens (（).
std::string lineOf(const std::string &reading)
{
    // Every code point from U+2E80 up counts as Chinese, which also takes in the full-width marks.
    const auto chinese = [](char32_t c) { return c >= 0x2E80; };
    const std::u32string closing = U"，。：；！？）」、";
    const std::u32string opening = U"（「";
    std::string line;
    const ProtocolWords::Word *previous = nullptr;
    for (const ProtocolWords::Word &word : ProtocolWords::of(reading)) {
        // The last character of the text built so far and the first character of the next word
        // decide whether a space goes between them.
        const char32_t before = characterAt(line, true);
        const char32_t after = characterAt(word.text, false);
        const bool marks = closing.find(before) != std::u32string::npos
            || opening.find(before) != std::u32string::npos
            || closing.find(after) != std::u32string::npos
            || opening.find(after) != std::u32string::npos;
        // Two words are apart when the blank between their boxes is at least 9/20 of the taller
        // box's height. For boxes 20 rows high, that is a gap of 9 columns or more. The gap is not
        // measured at all next to a mark.
        const bool apart = previous && !marks
            && 20 * (word.box.left - previous->box.right) >= 9
                    * std::max(word.box.bottom - word.box.top,
                               previous->box.bottom - previous->box.top);
        // Between two Chinese characters, a space goes in only when they are apart. Otherwise a
        // space goes in unless the word starts with a closing mark or the text ends with an
        // opening one. So 86 then 元 gives 86 元, while 元 then ， gives 元， with no space.
        if (!line.empty()
            && (chinese(before) && chinese(after) ? apart
                                                  : closing.find(after) == std::u32string::npos
                        && opening.find(before) == std::u32string::npos))
            line += ' ';
        line += word.text;
        previous = &word;
    }
    return line;
}

std::string boxText(int left, int top, int right, int bottom)
{
    // Writes a box in the order the word and symbol records carry it: left, top, right, bottom.
    return std::to_string(left) + ' ' + std::to_string(top) + ' ' + std::to_string(right) + ' '
        + std::to_string(bottom);
}

// A reading of the characters as the engine wrote it, each word's box that of its symbols.
std::string readingOf(const std::vector<Drawn> &characters)
{
    std::string reading;
    // Each pass takes one word, running up to the next character that starts a word. The first
    // character always opens a word, whatever its flag.
    for (std::size_t start = 0; start < characters.size();) {
        std::size_t end = start + 1;
        while (end < characters.size() && !characters[end].startsWord)
            ++end;
        std::string text;
        std::string symbols;
        // Top starts high and bottom low so the word's box spans its tallest character. Its left
        // and right come from its first and last characters.
        int top = 1000;
        int bottom = 0;
        for (std::size_t i = start; i < end; ++i) {
            const Drawn &c = characters[i];
            text += c.text;
            symbols += std::string(protocol::symbol) + ' '
                + boxText(c.left, c.top, c.right, c.bottom) + ' ' + c.text + '\n';
            top = std::min(top, c.top);
            bottom = std::max(bottom, c.bottom);
        }
        // A word record holds its box, a fixed score of 90 and its text, followed by its symbol
        // records. In the first case, the word .txt gets the box 29 6 44 16.
        reading += std::string(protocol::word) + ' '
            + boxText(characters[start].left, top, characters[end - 1].right, bottom) + " 90 "
            + text + '\n' + symbols;
        start = end;
    }
    return reading;
}

// The spaces of a line of blocks standing for its characters, 20 rows high with letters 12
// high from row 4 (a Chinese character 12 columns wide): where the engine put them, and where
// the ink shows them.
TEST(LineSpacesTest, SpacesAreWhereTheInkLeavesAGapAsWideAsASpace)
{
    struct Case
    {
        const char *name;
        // Passed as the request's sixth field: 1 for a terminal's line, 0 otherwise.
        bool terminal;
        std::vector<Drawn> characters;
        // An underline across the line, under its letters.
        bool underlined;
        // The words expected from LineSpaces::set, in order.
        std::vector<std::string> words;
    };
    // In the first case, the 2-column blank between 单 and . joins the engine's two words into
    // 名单.txt. In the second case, the 6-column blank between 4 and M splits the engine's single
    // word 1.4MB in two.
    const std::vector<Case> cases {
        {"a name run into its extension",
         false,
         {{"名", 2, 14, 4, 16, true},
          {"单", 15, 27, 4, 16, false},
          {".", 29, 31, 14, 16, true},
          {"t", 32, 35, 6, 16, false},
          {"x", 36, 40, 8, 16, false},
          {"t", 41, 44, 6, 16, false}},
         false,
         {"名单.txt"}},
        {"a number and its unit a space apart, read as one word",
         false,
         {{"大", 2, 14, 4, 16, true},
          {"小", 15, 27, 4, 16, false},
          {"1", 32, 35, 4, 16, true},
          {".", 36, 38, 14, 16, false},
          {"4", 39, 44, 4, 16, false},
          {"M", 50, 57, 4, 16, false},
          {"B", 58, 63, 4, 16, false}},
         false,
         {"大小", "1.4", "MB"}},
        {"an underline ties the letters: the engine's spaces stay",
         false,
         {{"名", 2, 14, 4, 16, true},
          {"单", 15, 27, 4, 16, false},
          {".", 29, 31, 14, 16, true},
          {"t", 32, 35, 6, 16, false}},
         true,
         {"名单", ".t"}},
        {"Latin letters alone are left as read",
         false,
         {{"a", 2, 7, 8, 16, true}, {"b", 8, 13, 4, 16, true}, {"c", 22, 27, 8, 16, false}},
         false,
         {"a", "bc"}},
        {"a terminal's prompt after a folder, a blank cell before the command",
         true,
         {{"料", 0, 15, 4, 16, true},
          {"$", 17, 22, 3, 17, true},
          {"l", 34, 36, 4, 16, true},
          {"s", 41, 46, 8, 16, false},
          {"整", 56, 71, 4, 16, true},
          {"理", 72, 87, 4, 16, false},
          {".", 91, 93, 14, 16, true},
          {"t", 97, 102, 6, 16, false}},
         false,
         {"料$", "ls", "整理.t"}},
        {"a table's header: its columns' words a wide gap apart, each whole however read",
         false,
         {{"名", 2, 14, 4, 16, true},
          {"称", 15, 27, 4, 16, true},
          {"大", 60, 72, 4, 16, true},
          {"小", 73, 85, 4, 16, false},
          {"川", 91, 103, 4, 16, true}},
         false,
         {"名称", "大小川"}},
        {"a terminal's date and name: a blank cell is a space, a digit's own blank none",
         true,
         {{"年", 1, 15, 4, 16, true},
          {"1", 19, 22, 4, 16, true},
          {"1", 27, 30, 4, 16, true},
          {"月", 33, 47, 4, 16, false},
          {"8", 57, 63, 4, 16, true},
          {"日", 65, 79, 4, 16, false},
          {"打", 89, 103, 4, 16, false}},
         false,
         {"年11月", "8日", "打"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int width = 110;
        const int height = 20;
        // A white image with one byte per pixel and rows of 110 bytes. Every drawn block lies
        // inside it.
        std::vector<unsigned char> image(std::size_t(width * height), 255);
        for (const Drawn &drawn : c.characters) {
            // Ink fills the rows from top to bottom - 1 and the columns from left to right - 1,
            // matching Drawn's half-open bounds.
            for (int y = drawn.top; y < drawn.bottom; ++y)
                std::fill_n(image.begin() + y * width + drawn.left, drawn.right - drawn.left, 0);
        }
        // The underline fills row 17 across the whole width. Under letters ending at row 15, this
        // leaves row 16 blank.
        if (c.underlined)
            std::fill_n(image.begin() + 17 * width, width, 0);
        // LineWork keeps only a pointer to the pixels, so image must stay alive while set runs.
        LineWork work;
        work.image = &image;
        work.width = width;
        // The request spans the whole image from row 0, column 0, and its sixth field carries the
        // case's terminal flag.
        const protocol::LineRequest line {
            0, 0, std::uint32_t(width), std::uint32_t(height), 1000, c.terminal ? 1U : 0U, 12};
        EXPECT_EQ(wordsOf(LineSpaces::set(readingOf(c.characters), work, line)), c.words);
    }
}

// Lines of real programs with Chinese and Latin letters, digits and marks, read by the line
// recogniser: each comes out with the spaces drawn on the screen, none more.
TEST(LineSpacesTest, RealLinesComeOutWithTheSpacesDrawn)
{
    const std::string folder = PaddleEngine::folder();
    // A recognizer that is missing or unreadable skips the test rather than failing it. Once the
    // folder passes that check, a failed load is a failure, reported with its reason.
    if (const std::string why = PaddleLineRecognizer::unreadable(folder); !why.empty())
        GTEST_SKIP() << "the line recognizer is not installed: " << why;
    std::string why;
    const auto recognizer = PaddleLineRecognizer::load(folder, &why);
    ASSERT_TRUE(recognizer) << why;
    struct Case
    {
        const char *picture;
        protocol::LineRequest line;
        const char *text;
    };
    const std::vector<Case> cases {
        {"files-pcmanfm-zh-icons", {171, 224, 76, 18, 1000, 0, 13}, "聚餐名单.txt"},
        {"editor-featherpad-zh",
         {3, 191, 243, 19, 1000, 0, 15},
         "3. 零钱罐里还有 86 元，留作停车费。"},
        {"files-pcmanfm-zh-tree", {592, 181, 187, 19, 1000, 0, 13}, "1.4 MB 2023年06月28日 10:15"},
        {"chooser-gtk-zh",
         {184, 331, 565, 21, 1000, 0, 13},
         "逾期滞纳金说明.pdf 91.5 kB 文档 29 8月 2024"},
        {"terminal-qterminal-diary-zh",
         {7, 46, 607, 17, 1000, 1, 14},
         "-rw-r--r-- 1 root root 6300 2024年11月 8日 打气筒说明书.pdf"},
        {"terminal-lxterminal-dim-zh", {2, 104, 92, 18, 1000, 1, 14}, "班主任 张老师"},
        {"browser-zh", {12, 269, 272, 18, 1000, 0, 13}, "文件 大小 修改时间"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picture);
        // Each screenshot is converted to 8-bit grey. c.line gives the left, top, width and height
        // of the line within it, as the whole image does in the first test.
        const QImage picture
            = QImage(QStringLiteral(LARKSPOOL_SOURCE_DIR "/bench/data/ui-text-real/")
                     + QString::fromUtf8(c.picture) + QStringLiteral(".png"))
                  .convertToFormat(QImage::Format_Grayscale8);
        ASSERT_FALSE(picture.isNull());
        std::vector<unsigned char> image;
        // Rows are copied one scan line at a time because QImage may pad each line past its width.
        // This lets work.width be the picture's width.
        for (int y = 0; y < picture.height(); ++y)
            image.insert(image.end(), picture.constScanLine(y),
                         picture.constScanLine(y) + picture.width());
        LineWork work;
        work.image = &image;
        work.width = picture.width();
        const std::optional<std::string> read
            = PaddleLineReading::read(*recognizer, work, c.line, std::string());
        // read gives no value when the line can't be read, which fails this case before any spaces
        // are set.
        ASSERT_TRUE(read);
        // lineOf rejoins the words as the program shows them, so the expected text holds the
        // spaces drawn on screen and none around the Chinese marks.
        EXPECT_EQ(lineOf(LineSpaces::set(*read, work, c.line)), c.text);
    }
}

} // namespace
