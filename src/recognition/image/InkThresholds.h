#pragma once

#include <cstddef>

// The measures of ink shared by the passes that make a screenshot's ink (InkImage): how far
// pixels lie from each other and from their background, in the colour channel in which they
// differ most.
namespace InkThresholds {

// Neighbouring pixels this close in every channel belong to one flat area (a gradient, or a
// texture of faint lines, is flat too; the edges of letters are steeper).
inline constexpr int flatTolerance = 28;
// A pixel this far from its background belongs to a mark...
inline constexpr int markLevel = 16;
// ... and a mark is ink when its strongest pixel is at least this far from its background.
inline constexpr int inkContrast = 56;
// Pale text of low contrast (#ccc on #eee) has no mark standing out paleInk: a mark at least
// faintContrast far from its background with this many such marks alike beside it along a line
// is a letter of it, and so are the marks of a chain of such marks beside each other holding
// more than this many at least the second high (PaleLetters).
inline constexpr int faintContrast = 24;
inline constexpr size_t faintRun = 3;
inline constexpr int faintLetterHeight = 4;
// A pale letter is at most this many pixels high and four times as wide.
inline constexpr int paleLetterHeight = 64;
// A pixel this close in colour to the background it touches is of that background.
inline constexpr int growTolerance = 12;
// A pixel this close to the backgrounds of two areas lies on the edge between them.
inline constexpr int edgeReach = 3;
// A letter's stroke is at most this wide.
inline constexpr int strokeWidth = 8;

} // namespace InkThresholds
