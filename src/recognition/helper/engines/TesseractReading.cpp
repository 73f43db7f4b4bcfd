#include "TesseractReading.h"

#include "recognition/helper/ReplyWriter.h"
#include "recognition/helper/Utf8Text.h"

#include <algorithm>
#include <cmath>
#include <leptonica/allheaders.h>
#include <memory>
#include <tesseract/resultiterator.h>

namespace {

namespace protocol = RecognitionProtocol;
using Reading = TesseractReading;
using ReplyWriter::oneLine;
using Utf8Text::ideographsAndLetters;

// The white around each line as the engine reads it, in its pixels: the engine finds a line's
// letters best with some room around them.
constexpr int border = 16;
// The least mean height of the ideographs of a reading in Chinese characters, as a share of the
// height of its line's letters.
constexpr double minimumIdeographHeight = 0.5;

struct PixDeleter
{
    void operator()(Pix *pix) const { pixDestroy(&pix); }
};
using PixPointer = std::unique_ptr<Pix, PixDeleter>;

// The line's pixels, enlarged by scale.
PixPointer linePix(const LineWork &work, const protocol::LineRequest &line, double scale)
{
    PixPointer pix(pixCreate(int(line.width), int(line.height), 8));
    if (!pix)
        return {};
    l_uint32 *data = pixGetData(pix.get());
    const int wordsPerLine = pixGetWpl(pix.get());
    for (std::uint32_t y = 0; y < line.height; ++y) {
        const unsigned char *row
            = work.image->data() + std::size_t(line.top + y) * std::size_t(work.width) + line.left;
        l_uint32 *out = data + std::size_t(y) * std::size_t(wordsPerLine);
        for (std::uint32_t x = 0; x < line.width; ++x)
            SET_DATA_BYTE(out, x, row[x]);
    }
    const PixPointer scaled(scale == 1.0 ? pixClone(pix.get())
                                         : pixScaleGrayLI(pix.get(), float(scale), float(scale)));
    return PixPointer(scaled ? pixAddBorder(scaled.get(), border, 255) : nullptr);
}

// What the engine read on the line, in the protocol's words and in the image's pixels.
Reading readingOf(tesseract::TessBaseAPI &api, const protocol::LineRequest &line, double scale)
{
    const auto boxAt
        = [&](const tesseract::ResultIterator &it, tesseract::PageIteratorLevel level) {
              int left = 0, top = 0, right = 0, bottom = 0;
              it.BoundingBox(level, &left, &top, &right, &bottom);
              const auto at = [&](int page, std::uint32_t origin, std::uint32_t size,
                                  double (*round)(double)) {
                  return std::to_string(
                      origin + std::clamp(long(round((page - border) / scale)), 0L, long(size)));
              };
              return at(left, line.left, line.width, std::floor) + ' '
                  + at(top, line.top, line.height, std::floor) + ' '
                  + at(right, line.left, line.width, std::ceil) + ' '
                  + at(bottom, line.top, line.height, std::ceil);
          };
    Reading reading;
    const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it || it->Empty(tesseract::RIL_SYMBOL))
        return reading;
    double confidence = 0;
    std::size_t ideographs = 0;
    std::size_t letters = 0;
    // The heights of the symbols read as ideographs, and of the line's letters (at least its
    // tallest symbol).
    double ideographHeights = 0;
    int tallest = int(std::lround(line.textHeight * scale));
    do {
        if (it->IsAtBeginningOf(tesseract::RIL_WORD)) {
            const std::size_t begin = reading.text.size();
            const std::unique_ptr<char[]> word(it->GetUTF8Text(tesseract::RIL_WORD));
            const float wordConfidence = it->Confidence(tesseract::RIL_WORD);
            reading.text += std::string(protocol::word) + ' ' + boxAt(*it, tesseract::RIL_WORD)
                + ' ' + std::to_string(int(wordConfidence)) + ' ' + oneLine(word.get()) + '\n';
            confidence += double(wordConfidence);
            reading.lowest = std::min(reading.lowest, double(wordConfidence));
            int left = 0, top = 0, right = 0, bottom = 0;
            it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom);
            reading.spans.push_back(
                {.left = long(line.left) + std::lround((left - border) / scale),
                 .right = long(line.left) + std::lround((right - border) / scale),
                 .confidence = double(wordConfidence),
                 .begin = begin,
                 .end = begin});
            if (word) {
                const auto [wordIdeographs, wordLetters] = ideographsAndLetters(word.get());
                ideographs += wordIdeographs;
                letters += wordLetters;
                reading.spans.back().ideographs = wordIdeographs > 0;
                reading.spans.back().latin = wordIdeographs == 0 && wordLetters >= 2;
                reading.spans.back().text = word.get();
            }
            ++reading.words;
        }
        const std::unique_ptr<char[]> symbol(it->GetUTF8Text(tesseract::RIL_SYMBOL));
        reading.text += std::string(protocol::symbol) + ' ' + boxAt(*it, tesseract::RIL_SYMBOL)
            + ' ' + oneLine(symbol.get()) + '\n';
        if (!reading.spans.empty())
            reading.spans.back().end = reading.text.size();
        int left = 0, top = 0, right = 0, bottom = 0;
        it->BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom);
        tallest = std::max(tallest, bottom - top);
        if (symbol && ideographsAndLetters(symbol.get()).first > 0)
            ideographHeights += bottom - top;
    } while (it->Next(tesseract::RIL_SYMBOL));
    reading.confidence = reading.words > 0 ? confidence / double(reading.words) : -1;
    // Ideographs are as tall as the letters of their line: marks far lower (a caret and
    // tildes, a row of dots) read as ideographs are no Chinese, and no sure reading.
    reading.ideographic = ideographs > 0 && 2 * ideographs >= letters;
    if (reading.ideographic
        && ideographHeights < minimumIdeographHeight * tallest * double(ideographs)) {
        reading.ideographic = false;
        reading.confidence = 0;
    }
    return reading;
}

} // namespace

std::optional<TesseractReading> TesseractReading::read(tesseract::TessBaseAPI &api, LineWork &work,
                                                       const RecognitionProtocol::LineRequest &line,
                                                       double scale, tesseract::ETEXT_DESC &monitor)
{
    const PixPointer pix = linePix(work, line, scale);
    if (!pix) {
        work.failed = true;
        return std::nullopt;
    }
    api.SetImage(pix.get());
    api.SetSourceResolution(int(std::lround(96 * scale)));
    if (api.Recognize(&monitor) != 0 || work.cancelled) {
        if (!work.cancelled)
            work.failed = true;
        return std::nullopt;
    }
    return readingOf(api, line, scale);
}
