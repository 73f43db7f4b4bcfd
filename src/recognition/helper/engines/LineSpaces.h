#pragma once

#include "recognition/RecognitionProtocol.h"
#include "recognition/helper/LineWork.h"

#include <string>

// The spaces of a line holding Chinese characters, told by its ink rather than by the engines:
// both put a space wherever Chinese meets Latin letters, digits or marks (聚餐名单 .txt, 2023 年
// 06 月), and the recogniser runs a number and its unit together (1.4MB). Where two characters
// meet, one of them Chinese, a space is drawn when:
// - on a terminal's row, a blank cell lies between them: their middles lie a cell further apart
//   than their own cells take (a Chinese character and a full-width mark take two, any other
//   one), the cell's width found from the line's own characters;
// - in other text, the widest blank between their middles is a space's width at least (about
//   a fifth of the height of the line's Chinese characters, with the sides of the characters
//   beside it); beside a mark of Chinese text that follows or goes before a Chinese character,
//   which holds a blank of its own (：，（), as wide as a Chinese character.
// Between Latin letters and digits the engines' spaces stay, and one is added beside a number
// where the ink shows one they missed: a blank cell on a terminal, elsewhere a space's width that
// is more than twice the spacing of the word's letters (1.4MB, 31 1月 read as 311月). Where the
// inks touch (an underline, letters run together), or a terminal's cell width cannot be told, the
// engines' word break stays; so does a word whose text is not that of its symbols. Two Chinese
// characters are of one word (Chinese text has no spaces), but where a space sets them apart: a
// blank cell on a terminal, elsewhere a blank more than half as wide as they are high (the column
// gap of a table's row). Nothing changes between a mark of Chinese text and a Chinese character,
// nor between a comma or full stop and its full-width form after it (one mark read twice, which
// Larkspool drops between two words).
// A reading whose words' mean confidence is below the least Larkspool keeps a line at stays as it
// is (an icon, a row of carets read as junk): joined, its words would tell otherwise.
namespace LineSpaces {

// reading, a line's words in the protocol's words (RecognitionProtocol.h), read on line of
// work's image, with its words parted where its ink shows a space and joined where it shows
// none. A reading without Chinese characters comes back as it is.
std::string set(const std::string &reading, const LineWork &work,
                const RecognitionProtocol::LineRequest &line);

} // namespace LineSpaces
