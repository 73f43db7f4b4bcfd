/*
 * Decodes Larkspool's binary requests from the protocol socket. next() blocks for an image request
 * byte, its header, its pixels and its line records, and rejects sizes or lines outside the
 * protocol's limits. cancelArrives() is polled while an image is read. An unexpected byte, a short
 * read or an invalid field gives no request.
 */
#include "RequestReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace protocol = RecognitionProtocol;

constexpr int channel = protocol::socketDescriptor;

// Loops over partial reads and EINTR; false at end of stream or on any other read error.
bool readExactly(void *data, std::size_t size)
{
    auto *bytes = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t got = ::read(channel, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= std::size_t(got);
    }
    return true;
}

} // namespace

namespace RequestReader {

std::optional<ImageRequest> next()
{
    for (;;) {
        char request = 0;
        if (!readExactly(&request, 1))
            return std::nullopt;
        if (request == protocol::cancelRequest)
            continue; // came after the image it was meant for had ended
        protocol::ImageHeader header;
        if (request != protocol::imageRequest || !readExactly(&header, sizeof header))
            return std::nullopt;
        // Multiplied in 64 bits so that two large dimensions cannot wrap before the limit check.
        const std::uint64_t pixels = std::uint64_t(header.width) * header.height;
        if (pixels == 0 || pixels > protocol::maximumPixels
            || header.lineCount > protocol::maximumLines)
            return std::nullopt;
        ImageRequest image;
        image.width = int(header.width);
        image.pixels.resize(pixels);
        image.lines.resize(header.lineCount);
        if (!readExactly(image.pixels.data(), image.pixels.size())
            || !readExactly(image.lines.data(), image.lines.size() * sizeof(protocol::LineRequest)))
            return std::nullopt;
        const bool valid
            = std::all_of(image.lines.begin(), image.lines.end(), [&](const auto &line) {
                  // left is first checked to be below the image width, so width - left is at least
                  // one: in an image 100 wide with left 90, a line width of 10 passes and 11
                  // fails.
                  return line.width > 0 && line.height > 0 && line.left < header.width
                      && line.top < header.height && line.width <= header.width - line.left
                      && line.height <= header.height - line.top && line.scalePermille >= 100
                      && line.scalePermille <= protocol::maximumScalePermille;
              });
        if (!valid)
            return std::nullopt;
        return image;
    }
}

bool cancelArrives(int waitMilliseconds)
{
    pollfd pending {channel, POLLIN, 0};
    if (::poll(&pending, 1, waitMilliseconds) <= 0)
        return false;
    char request = 0;
    // A receive of zero bytes means the peer closed; any byte other than a cancel request gives
    // false.
    if (::recv(channel, &request, 1, MSG_DONTWAIT) == 0)
        std::_Exit(0); // Larkspool is gone
    return request == protocol::cancelRequest;
}

} // namespace RequestReader
