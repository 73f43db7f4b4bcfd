#include "recognition/helper/engines/PaddleLineRecognizer.h"

#include "recognition/helper/engines/LinePieces.h"
#include "recognition/helper/engines/PaddleEngine.h"

#include <QImage>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Character = PaddleLineRecognizer::Character;

// The model's output for a few steps: each step sure of one class (0 the blank, then the
// characters, then the space the model adds after them).
std::vector<float> scoresOf(const std::vector<int> &best, int classes)
{
    std::vector<float> scores(best.size() * std::size_t(classes), 0.01F);
    for (std::size_t step = 0; step < best.size(); ++step)
        scores[step * std::size_t(classes) + std::size_t(best[step])] = 0.9F;
    return scores;
}

TEST(PaddleLineRecognizerTest, DecodingDropsBlanksAndRepeatsAndReadsTheLastClassAsASpace)
{
    const std::vector<std::string> characters {"确", "定", "(", "O", ")", " "};
    const int classes = int(characters.size()) + 1;
    // 确 over two steps, a blank, 确 again, 定, the space, ( O ).
    const std::vector<int> steps {1, 1, 0, 1, 2, 6, 6, 0, 3, 4, 5};
    const std::vector<float> scores = scoresOf(steps, classes);
    const std::vector<Character> read
        = PaddleLineRecognizer::decode(scores.data(), int(steps.size()), classes, characters, 4);
    std::string text;
    for (const Character &character : read)
        text += character.text;
    EXPECT_EQ(text, "确确定 (O)");
    ASSERT_EQ(read.size(), 7U);
    // Each step covers four columns: the first 确 two steps, the space two.
    EXPECT_EQ(read[0].left, 0);
    EXPECT_EQ(read[0].right, 8);
    EXPECT_EQ(read[1].left, 12);
    EXPECT_EQ(read[3].left, 20);
    EXPECT_EQ(read[3].right, 28);
    EXPECT_FLOAT_EQ(read[6].score, 0.9F);
}

// A crop of white with black blocks over its whole height in the columns given.
QImage blocks(int width, int height, const std::vector<std::pair<int, int>> &inked)
{
    QImage crop(width, height, QImage::Format_Grayscale8);
    crop.fill(255);
    for (const auto &[from, to] : inked)
        for (int y = 0; y < height; ++y)
            for (int x = from; x < to; ++x)
                crop.scanLine(y)[x] = 0;
    return crop;
}

TEST(LinePiecesTest, ALineIsCutAtGapsWiderThanItsHeightOnly)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<int, int>> inked;
        std::vector<std::pair<int, int>> pieces;
    };
    const std::vector<Case> cases {
        {"blank", {}, {}},
        {"words a gap as wide as the line apart", {{4, 10}, {20, 30}}, {{2, 32}}},
        {"cells a wider gap apart", {{4, 10}, {21, 30}, {60, 70}}, {{2, 12}, {19, 32}, {58, 72}}},
        {"ink at the edges", {{0, 3}, {97, 100}}, {{0, 5}, {95, 100}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage crop = blocks(100, 10, c.inked);
        std::vector<std::pair<int, int>> pieces;
        for (const LinePieces::Piece &piece :
             LinePieces::of(crop.constBits(), crop.width(), crop.height(),
                            std::size_t(crop.bytesPerLine()), 2))
            pieces.emplace_back(piece.left, piece.right);
        EXPECT_EQ(pieces, c.pieces);
    }
}

// A crop of white with black bands across it in the rows given.
QImage bands(int height, const std::vector<std::pair<int, int>> &inked)
{
    QImage crop(40, height, QImage::Format_Grayscale8);
    crop.fill(255);
    for (const auto &[from, to] : inked)
        for (int y = from; y < to; ++y)
            std::fill(crop.scanLine(y), crop.scanLine(y) + crop.width(), 0);
    return crop;
}

TEST(LinePiecesTest, AThinBandOfInkFarAboveOrBelowTheTextIsCutOff)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<int, int>> inked;
        std::pair<int, int> rows;
    };
    // Letters 20 rows high from row 15.
    const std::vector<Case> cases {
        {"text alone", {{15, 35}}, {0, 50}},
        {"a focus ring's dots above", {{2, 4}, {15, 35}}, {9, 50}},
        {"a rule below", {{15, 35}, {44, 45}}, {0, 40}},
        {"the strokes of a character a little apart", {{15, 19}, {23, 27}, {31, 35}}, {0, 50}},
        {"a thick band above", {{2, 8}, {15, 35}}, {0, 50}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage crop = bands(50, c.inked);
        EXPECT_EQ(LinePieces::textRows(crop.constBits(), crop.width(), crop.height(),
                                       std::size_t(crop.bytesPerLine()), 20),
                  c.rows);
    }
}

// A row of a file chooser's list in Chinese (WenQuanYi Micro Hei, 12 px), whose characters
// Tesseract reads as look-alikes (逾 as 户, 滞 as 弟): each cell read exactly, within its
// columns.
TEST(PaddleLineRecognizerTest, ReadsTheCellsOfARealListRowExactly)
{
    const std::string folder = PaddleEngine::folder();
    if (const std::string why = PaddleLineRecognizer::unreadable(folder); !why.empty())
        GTEST_SKIP() << "the line recognizer is not installed: " << why;
    std::string why;
    const auto recognizer = PaddleLineRecognizer::load(folder, &why);
    ASSERT_TRUE(recognizer) << why;
    const QImage row
        = QImage(QStringLiteral(LARKSPOOL_SOURCE_DIR "/bench/data/ui-text-real/chooser-gtk-zh.png"))
              .copy(184, 331, 565, 21)
              .convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(row.isNull());
    const std::size_t stride = std::size_t(row.bytesPerLine());
    const std::vector<LinePieces::Piece> pieces
        = LinePieces::of(row.constBits(), row.width(), row.height(), stride, 2);
    std::vector<std::string> cells;
    for (const std::vector<Character> &read :
         recognizer->read(row.constBits(), row.width(), row.height(), stride, pieces)) {
        std::string cell;
        for (const Character &character : read) {
            cell += character.text;
            EXPECT_LE(pieces[cells.size()].left, character.left) << character.text;
            EXPECT_LE(character.right, pieces[cells.size()].right) << character.text;
        }
        cells.push_back(cell);
    }
    EXPECT_EQ(cells,
              (std::vector<std::string> {"逾期滞纳金说明.pdf", "91.5kB", "文档", "298月2024"}));
}

} // namespace
