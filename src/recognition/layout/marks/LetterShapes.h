#pragma once

#include "Mark.h"

#include <cstdint>
#include <vector>

// Which marks of the ink can be letters by their shape: no speck, rule, block, frame, picture or
// dotted line.
namespace LetterShapes {

// Whether a mark may be part of a letter: no speck, rule, block, frame or picture.
bool mayBeLetter(const Mark &mark, int usual);

// Takes out of marks those that cannot be letters (but specks, which may be the dots of letters,
// and the stems of an i), adding the numbers of all but single pixels to noLetters; usual is the
// usual height of the letters.
void takeOutNonLetters(std::vector<Mark> &marks, int usual, std::vector<std::int32_t> &noLetters);

} // namespace LetterShapes
