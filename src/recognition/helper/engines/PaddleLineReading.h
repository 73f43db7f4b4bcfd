#pragma once

#include "PaddleLineRecognizer.h"
#include "recognition/RecognitionProtocol.h"
#include "recognition/helper/LineWork.h"

#include <optional>
#include <string>
#include <vector>

// A line of Chinese read again by the line recogniser (PaddleLineRecognizer), in the protocol's
// words and symbols (in the image's pixels), in place of Tesseract's reading of it. The line's
// crop is cut at its wide blank gaps (LinePieces), each piece read on its own, and a piece with a
// Chinese character the recogniser is unsure of read again with blank margins. The recogniser
// mixes up some Latin look-alikes (O and 0, l and 1, in 确定(O)): where Tesseract read a word of
// Latin letters of the line surely, or one of those characters surely in a word, its reading
// is kept, and so is a sure $ of Tesseract's where the recogniser reads an S (a shell's prompt).
// Where a sure word of Tesseract's takes the place of the recogniser's characters, a mark the
// recogniser read at its edge and the ink of a Chinese character beside it are not read twice.
// Its own Latin letters take the case their height shows against the line's (a Z as high as the
// line's x-height is a z).
namespace PaddleLineReading {

// Columns [left, right) of the image.
struct Columns
{
    int left = 0;
    int right = 0;
};

// What a line is read for: Chinese characters, or Latin letters alone.
enum class Script
{
    chinese,
    latin,
};

// The line read by recognizer, with tesseract, Tesseract's reading of it in the protocol's words
// (RecognitionProtocol.h); none when the recogniser reads no Chinese character on it or is
// unsure of it as a whole (Tesseract's reading stays), or when the work is cancelled. With
// doubtful, the words of a line Tesseract read in Latin letters that may be Chinese characters
// it misread, the recogniser's reading is taken only where it is surely Chinese there: two
// characters or more it is sure of within them. Read for Latin letters (a line Tesseract's
// Chinese model read as Chinese characters, tesseract the Latin model's reading of it), the
// reading is taken only when it surely holds no Chinese character nor mark, and a few letters or
// digits. latin, the line as Tesseract's Latin model read it (in the protocol's words) where
// tesseract is another model's reading, sets right the Latin look-alikes of the recogniser's
// words (LatinLookAlikes): larkspool read as Larkspool.
std::optional<std::string> read(PaddleLineRecognizer &recognizer, const LineWork &work,
                                const RecognitionProtocol::LineRequest &line,
                                const std::string &tesseract,
                                const std::vector<Columns> *doubtful = nullptr,
                                Script script = Script::chinese, const std::string &latin = {});

} // namespace PaddleLineReading
