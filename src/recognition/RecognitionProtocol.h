#pragma once

// What Larkspool and its text-recognition helper (larkspool-text-recognizer) say to each other
// over the socket the helper finds as file descriptor socketDescriptor. Plain C++: the helper
// links no Qt.
//
// Larkspool sends an image request (imageRequest, an ImageHeader, then width * height bytes of
// 8-bit grey, dark text on a light background, row after row, then lineCount LineRequests: the
// lines of text on the image, each to be read on its own) and waits for its end before it sends
// the next; while one runs, cancelRequest asks the helper to stop it.
//
// The helper answers in lines of UTF-8 text, each ended by a line feed: first "ready LANGUAGES"
// once the engine has started (or "unsupported", and it ends), at any time after it "notice TEXT"
// about a part of the engines that cannot be used (Larkspool logs it), then for each image its
// phases
// ("phase layout", "phase recognition"), the text of its lines in the order asked ("line",
// followed by one "word LEFT TOP RIGHT BOTTOM CONFIDENCE TEXT" per word, the confidence from 0 to
// 100, each followed by one "symbol LEFT TOP RIGHT BOTTOM TEXT" per character), and one of "done",
// "cancelled" or "failed REASON". Boxes are in the image's pixels, right and bottom exclusive.

#include <cstddef>
#include <cstdint>

namespace RecognitionProtocol {

inline constexpr int socketDescriptor = 3;

inline constexpr char imageRequest = 'I';
inline constexpr char cancelRequest = 'C';

struct ImageHeader
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t lineCount = 0;
};

// A line of text of the image: its rectangle, how much the engine is to enlarge it before
// reading it (in thousandths), which brings its letters to the height the engine reads best,
// whether it is a row of a terminal (1) or not (0), and the height of its letters (on a
// terminal, of the letters of all its rows).
struct LineRequest
{
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t scalePermille = 1000;
    std::uint32_t terminal = 0;
    std::uint32_t textHeight = 0;
};

// The largest image the helper accepts, its most lines, the most it enlarges a line, and the
// longest line either side writes.
inline constexpr std::uint64_t maximumPixels = 64ULL * 1024 * 1024;
inline constexpr std::uint32_t maximumLines = 1'000'000;
inline constexpr std::uint32_t maximumScalePermille = 8000;
inline constexpr std::size_t maximumLineLength = 64 * 1024;

// The mean confidence (0 to 100) of its words below which Larkspool leaves a line out: a line the
// engine is unsure of as a whole is no text (a box, an icon or a texture).
inline constexpr int minimumLineConfidence = 50;
// A line of at least this many letters is text if the engine's mean confidence in it reaches
// the second figure...
inline constexpr int longLine = 12;
inline constexpr int minimumLongLineConfidence = 30;
// ... and one of at most this many characters (but on a terminal) if it reaches the second.
inline constexpr int shortLine = 2;
inline constexpr int minimumShortLineConfidence = 65;

// A word read with less confidence than this is read unsurely: the helper reads a line of Latin
// letters holding one again at other scales, and Larkspool reads a terminal's row holding one in
// the terminal's font too.
inline constexpr int unsureWordConfidence = 50;

inline constexpr const char *ready = "ready";
inline constexpr const char *unsupported = "unsupported";
inline constexpr const char *notice = "notice";
inline constexpr const char *phase = "phase";
inline constexpr const char *layoutPhase = "layout";
inline constexpr const char *recognitionPhase = "recognition";
inline constexpr const char *line = "line";
inline constexpr const char *word = "word";
inline constexpr const char *symbol = "symbol";
inline constexpr const char *done = "done";
inline constexpr const char *cancelled = "cancelled";
inline constexpr const char *failed = "failed";

} // namespace RecognitionProtocol
