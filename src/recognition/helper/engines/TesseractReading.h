#pragma once

#include "recognition/RecognitionProtocol.h"
#include "recognition/helper/LineWork.h"

#include <cstddef>
#include <optional>
#include <string>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <vector>

// What Tesseract read on a line: its words and symbols in the protocol's words, in the image's
// pixels, and how sure of them it is.
struct TesseractReading
{
    std::string text;
    // The mean confidence of its words, how many there are, and the least confidence of
    // one.
    double confidence = -1;
    std::size_t words = 0;
    double lowest = 100;
    // Whether it is read as Chinese or Japanese: it holds characters of theirs, and they
    // take at least as much of it as Latin letters do (an ideograph is as wide as two). A
    // line of Latin letters read with a few ideographs among them is not.
    bool ideographic = false;
    // Where its words lie across the line (in the image's pixels), how sure of each the
    // engine is and whether it holds ideographs.
    struct Word
    {
        long left = 0;
        long right = 0;
        double confidence = 0;
        bool ideographs = false;
        // Whether it is of Latin letters (two at least, and no ideograph), what it reads, and
        // where its words and symbols begin and end in text.
        bool latin = false;
        std::string text;
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    std::vector<Word> spans;

    // The line read by api at scale; none when the work is cancelled or fails.
    static std::optional<TesseractReading> read(tesseract::TessBaseAPI &api, LineWork &work,
                                                const RecognitionProtocol::LineRequest &line,
                                                double scale, tesseract::ETEXT_DESC &monitor);
};
