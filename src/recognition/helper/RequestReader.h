#pragma once

#include "recognition/RecognitionProtocol.h"

#include <optional>
#include <vector>

// An image Larkspool asks the helper to read: its pixels (8-bit grey, dark text on a light
// background, width pixels wide, row after row) and the lines of text to read on it.
struct ImageRequest
{
    int width = 0;
    std::vector<unsigned char> pixels;
    std::vector<RecognitionProtocol::LineRequest> lines;
};

// Reads Larkspool's requests from the socket (RecognitionProtocol.h).
namespace RequestReader {

// The next image request; none when Larkspool closed the socket or sent what the protocol does not
// allow (too large an image, a line outside it): the helper then ends. A cancel request that came
// after the image it was meant for had ended is passed over.
std::optional<ImageRequest> next();

// Waits up to waitMilliseconds for a request while an image is read: whether a cancel request
// came. Ends the helper when Larkspool is gone.
bool cancelArrives(int waitMilliseconds);

} // namespace RequestReader
