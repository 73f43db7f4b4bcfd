/*
 * Learns a line's capital top and x-height top as the median tops of surely read letters. It uses
 * them to lower-case a capital that shares its lower case's shape, and a 0 beside a letter, when
 * its ink starts low.
 */
#include "LetterHeights.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string_view>

namespace {

// The least rows between the capitals' top and the x-height for the heights to tell cases apart.
constexpr int leastStep = 2;

int middleOf(std::vector<int> *values)
{
    // nth_element reorders the caller's vector; for an even count the upper of the two middle
    // values is taken.
    const auto middle = values->begin() + std::ptrdiff_t(values->size() / 2);
    std::nth_element(values->begin(), middle, values->end());
    return *middle;
}

} // namespace

LetterHeights::LetterHeights(const std::vector<Letter> &sure)
{
    std::vector<int> tall;
    std::vector<int> low;
    for (const Letter &letter : sure) {
        if (letter.text.size() != 1)
            continue;
        const char c = letter.text.front();
        if (std::string_view("bdfhkl23456789").find(c) != std::string_view::npos)
            tall.push_back(letter.top);
        else if (std::string_view("acemnorsuvwxz").find(c) != std::string_view::npos)
            low.push_back(letter.top);
    }
    // With either group empty both tops stay 0, so letterOf returns every text unchanged.
    if (tall.empty() || low.empty())
        return;
    m_tallTop = middleOf(&tall);
    m_lowTop = middleOf(&low);
}

std::string LetterHeights::letterOf(const std::string &text, int top, bool besideLetter) const
{
    if (text.size() != 1 || m_lowTop - m_tallTop < leastStep)
        return text;
    const char c = text.front();
    const bool sameShape = std::string_view("COSVWXZ").find(c) != std::string_view::npos;
    const bool zero = c == '0' && besideLetter;
    // Rows grow downward: with the tall top at 10 and the low top at 16, 3 * (top - 10) > 12 needs
    // a top of 15 or more to lower-case.
    if (!(sameShape || zero) || 3 * (top - m_tallTop) <= 2 * (m_lowTop - m_tallTop))
        return text;
    return std::string(1, zero ? 'o' : char(std::tolower(static_cast<unsigned char>(c))));
}

bool LetterHeights::isLatinLetter(const std::string &text)
{
    return text.size() == 1 && std::isalpha(static_cast<unsigned char>(text.front()));
}
