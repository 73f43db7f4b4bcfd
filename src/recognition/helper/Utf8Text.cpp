#include "Utf8Text.h"

#include <cctype>

namespace Utf8Text {

unsigned threeByteCharacterAt(const std::string &text, std::size_t i)
{
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xF0) != 0xE0 || i + 2 >= text.size())
        return 0;
    return (byte & 0x0FU) << 12 | (static_cast<unsigned char>(text[i + 1]) & 0x3FU) << 6
        | (static_cast<unsigned char>(text[i + 2]) & 0x3FU);
}

std::pair<std::size_t, std::size_t> ideographsAndLetters(const std::string &text)
{
    std::size_t ideographs = 0;
    std::size_t letters = 0;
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
