#pragma once

#include <string>

// The Latin letters the readers of Chinese (Tesseract's Chinese model, the line recogniser) take
// for look-alikes: an l for an L, a 1, an I or a bar, an s for an S, a z for a Z (ls as 1s, .xlsx
// as .xLsx, larkspool as Larkspool), which the Latin model reads right.
namespace LatinLookAlikes {

// Whether latin, a word as the Latin model reads it, reads what other reads, but for letters
// other has as their capitals or as a 1, an I or a bar where latin has an l. The other way (MiB as
// MIB, an l as a 1) the Latin model errs, not the other.
bool lowersLookAlikes(const std::string &latin, const std::string &other);

} // namespace LatinLookAlikes
