#pragma once

#include "recognition/RecognitionProtocol.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

// What the readers of one image share: the image (8-bit grey, width pixels wide, row after row),
// the lines to read, the next one no reader has taken, their answers (in the protocol's words),
// whether to stop: cancelled, once a reader has begun to read (reading), or failed, and a notice
// for Larkspool, written by the one reader that failed to load a part of the engines.
struct LineWork
{
    const std::vector<unsigned char> *image = nullptr;
    int width = 0;
    std::vector<RecognitionProtocol::LineRequest> lines;
    std::atomic<std::size_t> next {0};
    std::vector<std::string> answers;
    std::atomic<bool> cancelled {false};
    std::atomic<bool> reading {false};
    std::atomic<bool> failed {false};
    std::string notice;
};
