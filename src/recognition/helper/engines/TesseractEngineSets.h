#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <tesseract/baseapi.h>
#include <vector>

using EnginePointer = std::unique_ptr<tesseract::TessBaseAPI>;

// The engines of the languages after a set's first, in sets the readers share: a reader takes a
// set for a line it reads in those languages and gives it back once the line is read. They hold
// far more data than the first language's (Chinese characters against Latin letters), so fewer
// sets are loaded than there are readers.
class TesseractEngineSets
{
public:
    // Takes a set back from the reader done with it.
    void give(std::vector<EnginePointer> engines);

    // A set, once a reader has given one back when none is free.
    std::vector<EnginePointer> take();

private:
    std::mutex m_mutex;
    std::condition_variable m_given;
    std::vector<std::vector<EnginePointer>> m_sets;
};
