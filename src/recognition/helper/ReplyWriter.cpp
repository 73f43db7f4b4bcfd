/*
 * Sends the helper's replies over the protocol's socket descriptor, and flattens an engine's text
 * into one protocol line.
 */
#include "ReplyWriter.h"

#include "recognition/RecognitionProtocol.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sys/socket.h>

namespace {

namespace protocol = RecognitionProtocol;

constexpr int channel = protocol::socketDescriptor;

} // namespace

namespace ReplyWriter {

void write(const std::string &text)
{
    const char *data = text.data();
    std::size_t size = text.size();
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed peer an error here rather than SIGPIPE; a short send
        // advances and sends the rest, and an interrupted one is retried.
        const ssize_t sent = ::send(channel, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            std::_Exit(0); // Larkspool is gone
        data += sent;
        size -= std::size_t(sent);
    }
}

std::string oneLine(const char *text)
{
    std::string line = text ? text : "";
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    // "a\r\nb \n" becomes "a  b  " and then "a  b".
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line.substr(0, protocol::maximumLineLength / 2);
}

} // namespace ReplyWriter
