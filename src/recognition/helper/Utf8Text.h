#pragma once

#include <cstddef>
#include <string>
#include <utility>

// What UTF-8 text read by an engine holds: ideographs and Latin letters.
namespace Utf8Text {

// The character of text that starts at byte i, and the byte after it.
std::pair<unsigned, std::size_t> characterAt(const std::string &text, std::size_t i);

// The character of three bytes UTF-8 text holds at i (the Basic Multilingual Plane from
// U+0800: ideographs, full-width forms), or 0 when none begins there.
unsigned threeByteCharacterAt(const std::string &text, std::size_t i);

// How many characters of the CJK blocks (from U+2E80 up to the private use area) and how
// many Latin letters UTF-8 text holds.
std::pair<std::size_t, std::size_t> ideographsAndLetters(const std::string &text);

// text with the full-width forms of ASCII's characters (a Chinese comma) as ASCII's, and no
// spaces.
std::string halfWidth(const std::string &text);

} // namespace Utf8Text
