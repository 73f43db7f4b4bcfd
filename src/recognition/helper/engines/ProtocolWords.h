#pragma once

#include <string>
#include <vector>

// The words of a line's reading as the helper writes them in the protocol's words: each word's
// line, then its symbols' lines.
namespace ProtocolWords {

// A box of the image, right and bottom exclusive.
struct Box
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A symbol of a reading and the confidence of its word.
struct Symbol
{
    Box box;
    std::string text;
    int wordConfidence = 0;
};

// A word of a reading: its box, confidence (0 to 100), text and symbols, and its block of the
// reading (its line and the lines after it up to the next word's), to be written again as it was.
struct Word
{
    Box box;
    int confidence = 0;
    std::string text;
    std::vector<Symbol> symbols;
    std::string block;
};

// The words of a reading; a word whose line does not parse is left out with its symbols.
std::vector<Word> of(const std::string &reading);

} // namespace ProtocolWords
