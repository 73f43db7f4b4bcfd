/*
 * Decodes UTF-8 by hand, to count CJK characters and Latin letters and to fold full-width ASCII
 * forms.
 */
#include "Utf8Text.h"

#include <algorithm>
#include <cctype>

namespace Utf8Text {

std::pair<unsigned, std::size_t> characterAt(const std::string &text, std::size_t i)
{
    const auto byte = static_cast<unsigned char>(text[i]);
    // The length comes from the lead byte and the mask keeps its payload bits: "中", E4 B8 AD,
    // gives 4, then 0x138, then 0x4E2D.
    const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    unsigned code = length == 1 ? byte : byte & (0xFFU >> (length + 1));
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
        code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3FU);
    // A sequence cut short by the end of text comes back partly decoded, with next clamped to the
    // text's size.
    return {code, std::min(text.size(), i + length)};
}

unsigned threeByteCharacterAt(const std::string &text, std::size_t i)
{
    const auto [code, next] = characterAt(text, i);
    return next - i == 3 ? code : 0;
}

std::pair<std::size_t, std::size_t> ideographsAndLetters(const std::string &text)
{
    std::size_t ideographs = 0;
    std::size_t letters = 0;
    // Every byte offset is tried, but continuation bytes never decode as three-byte characters, so
    // each ideograph counts once.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (std::isalpha(byte) != 0)
            ++letters;
        const unsigned code = threeByteCharacterAt(text, i);
        if (code >= 0x2E80 && code < 0xE000)
            ++ideographs;
    }
    return {ideographs, letters};
}

std::string halfWidth(const std::string &text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned code = threeByteCharacterAt(text, i);
        if (code >= 0xFF01 && code <= 0xFF5E) {
            // U+FF01 to U+FF5E less 0xFEE0 land on ASCII 0x21 to 0x7E, so U+FF0C becomes a comma;
            // the loop's own increment skips the third byte.
            result += char(code - 0xFEE0);
            i += 2;
            continue;
        }
        if (text[i] != ' ')
            result += text[i];
    }
    return result;
}

} // namespace Utf8Text
