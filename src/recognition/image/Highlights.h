#pragma once

#include "DrawnPixels.h"
#include "PixelBuffer.h"

#include <QImage>

#include <cstdint>
#include <functional>

// Highlights behind selected text in a field, too small to be backgrounds of their own.
namespace Highlights {

// Text selected in a field: letters of the field's colour cut out of a highlight too small to
// be a background of its own (hardly taller than them, their tops reaching its edge), which
// is ink. A box of ink of one colour along four fifths of its edges at least (letters touch
// them: digits as tall as it), its first row a run of it, that holds other colours (letters)
// and stands apart from what is around it is such a highlight: within it, what differs from
// its colour is the ink, at the strength of the clearest, and the highlight none.
// ink is the ink measured so far, drawn the image, marks the mark of each pixel (-1 for none).
// False when stop answered true between two rows.
bool inkSelectedText(QImage &ink, const DrawnPixels &drawn, const PixelBuffer<std::int32_t> &marks,
                     const std::function<bool()> &stop);

} // namespace Highlights
