#include "LatinLookAlikes.h"

#include <cctype>

namespace LatinLookAlikes {

bool lowersLookAlikes(const std::string &latin, const std::string &other)
{
    if (latin.size() != other.size() || latin == other)
        return false;
    for (std::size_t i = 0; i < latin.size(); ++i) {
        const auto ours = static_cast<unsigned char>(latin[i]);
        const auto theirs = static_cast<unsigned char>(other[i]);
        const bool lower = std::isupper(theirs) && std::tolower(theirs) == ours;
        const bool ell = ours == 'l' && (theirs == '1' || theirs == 'I' || theirs == '|');
        if (ours != theirs && !lower && !ell)
            return false;
    }
    return true;
}

} // namespace LatinLookAlikes
