#pragma once

#include "RequestReader.h"

#include <vector>

class LineReader;

// Reads the lines of an image on a few readers side by side, each on a thread of its own, while
// it watches for Larkspool's cancel request, and answers with the phases and the text read.
class ReaderPool
{
public:
    // readers: one per thread, owned by their engine, which outlives the pool.
    explicit ReaderPool(std::vector<LineReader *> readers);

    // Reads the lines of the image on the readers side by side while it watches for a cancel
    // request.
    void recognize(ImageRequest request);

private:
    std::vector<LineReader *> m_readers;
};
