#pragma once

#include "TesseractEngineSets.h"
#include "recognition/RecognitionProtocol.h"
#include "recognition/helper/LineReader.h"

#include <cstddef>
#include <tesseract/ocrclass.h>
#include <vector>

class PaddleEngine;
struct TesseractReading;

// One reader of lines: an engine of the first language of its set of its own, and a set of
// engines of the others taken from those the readers share while it needs them. Each line is
// read in the first language; a line it is unsure of (a line of another script comes out as
// junk of low confidence) is read in the others too, and the most confident reading is kept; one
// kept in Chinese characters but unsure is read again at other scales. A line read with Chinese
// characters, or unsurely in another language than the first, is read again by the line
// recogniser, whose reading of Chinese takes the place of Tesseract's (and whose sure reading of
// Latin letters alone, that of Tesseract's Chinese characters); so is a line read in Latin
// letters with a doubtful word as dense in strokes as Chinese characters, where the recogniser
// surely reads Chinese in that word. The reading kept of a line with Chinese takes its spaces
// from the line's ink (LineSpaces).
class TesseractLineReader final : public LineReader
{
public:
    TesseractLineReader(EnginePointer first, std::size_t languageCount, TesseractEngineSets &others,
                        PaddleEngine *lineRecognizer);

    void read(LineWork &work) override;

private:
    using Reading = TesseractReading;

    // Reads the line of work at index into its answer; false when the work was cancelled or
    // failed.
    bool readAnswer(LineWork &work, std::size_t index, tesseract::ETEXT_DESC &monitor);

    // Reads each word of Latin letters that best, read in another language than the first and
    // holding Chinese characters, is unsure of again on its own in the first language, and takes
    // that reading in its place when it reads otherwise and is not clearly less sure: the Chinese
    // model reads an address's slashes in a sentence as a letter (https:// as https:W), which the
    // Latin model reads right on its own. Each word it is doubtful of, but on a terminal's row, is
    // read alone in the first language and then in the other, and a sure reading of its
    // characters but for some it had read too takes its place (a stray digit, (989%)). False
    // when the work was cancelled.
    bool readLatinWordsAlone(LineWork &work, const RecognitionProtocol::LineRequest &line,
                             double scale, tesseract::ETEXT_DESC &monitor, Reading *best);

    // Reads each word that best, read in the first language, is doubtful of again on its own,
    // and takes in its place a sure reading of Chinese characters in the second language: in a
    // table's row of Latin words and Chinese ones, the Chinese model, reading the whole row, puts
    // a quote in the wide gap before a cell and is unsure of it, while the Latin model reads the
    // Chinese cell as a few capitals. Or, else, a sure reading in the first language of the same
    // characters but for some it had read too (a stray full stop after a number, 3.1. MB). False
    // when the work was cancelled.
    bool readDoubtfulWordsAlone(LineWork &work, const RecognitionProtocol::LineRequest &line,
                                double scale, tesseract::ETEXT_DESC &monitor, Reading *best);

    // Reads each word of best that wanted picks again on its own (up to the other words its box
    // runs over) in each of languages in turn while wanted says so (given the language's place
    // in languages), and puts the first reading better says so of in its place. False when the
    // work was cancelled.
    template<typename Wanted, typename Better>
    bool readWordsAlone(const std::vector<std::size_t> &languages, LineWork &work,
                        const RecognitionProtocol::LineRequest &line, double scale,
                        tesseract::ETEXT_DESC &monitor, Reading *best, Wanted wanted,
                        Better better);

    // Reads a line that no language's reading could keep again in each language as one line of
    // text as it stands, without the engine's own search for lines in it: that search finds none
    // in a word of two large bold Chinese characters alone (目录, 步骤), or only a character of
    // it; nor in a short line of small bold letters (a window's title of a word or two). A
    // reading of two Chinese characters or more and no Latin letter is kept when surer (read so,
    // an icon or a picture comes out as a character or as Latin letters); where no language's
    // search found any word in the line, one of a few Latin letters is too. False when the work was
    // cancelled or failed.
    bool readAsOneLine(LineWork &work, const RecognitionProtocol::LineRequest &line, double scale,
                       tesseract::ETEXT_DESC &monitor, Reading *best, std::size_t *bestLanguage);

    // Reads a line of Chinese again with the line recogniser, and puts its reading in best's
    // place; first and other are the line's readings in the first language and in the last
    // other one, if it was read in them. Where best was read in another language than the first,
    // the recogniser keeps the first's sure words of Latin letters and digits (the line is read
    // in the first for them if it was not). False when the work was cancelled.
    bool readWithLineRecognizer(LineWork &work, const RecognitionProtocol::LineRequest &line,
                                double scale, tesseract::ETEXT_DESC &monitor,
                                std::size_t bestLanguage, const Reading *first,
                                const Reading *other, Reading *best);

    // The engine of the language of the set at index language, taking a set of the others from
    // those shared when it holds none.
    tesseract::TessBaseAPI &engine(std::size_t language);

    EnginePointer m_first;
    std::size_t m_languageCount = 1;
    TesseractEngineSets *m_shared = nullptr;
    PaddleEngine *m_lineRecognizer = nullptr;
    // The set of engines of the other languages taken for the line being read; none when it
    // needed none.
    std::vector<EnginePointer> m_others;
    // The language of the set the last line read was kept in.
    std::size_t m_lastLanguage = 0;
};
