#pragma once

#include <string>

// Writes the helper's answers to Larkspool over the socket, in lines of UTF-8 text
// (RecognitionProtocol.h).
namespace ReplyWriter {

// Writes all of text; ends the helper when Larkspool is gone.
void write(const std::string &text);

// An engine's text on one line of the protocol: line feeds become spaces, trailing spaces go, and
// it is cut to half the longest line.
std::string oneLine(const char *text);

} // namespace ReplyWriter
