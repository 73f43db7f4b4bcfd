#pragma once

#include "TesseractEngineSets.h"
#include "TesseractLineReader.h"

#include <memory>
#include <string>
#include <vector>

class LineReader;
class PaddleEngine;

// Tesseract, reading the lines of an image in a language set on a few readers side by side (one
// per thread, five in eight of the processors, at most five), each with an engine of its own for
// the first language of the set and sharing fewer engines of the others.
class TesseractEngine
{
public:
    // The engines of the first of languageSets (Tesseract language sets, "Latin+chi_sim") whose
    // languages all start, for every reader, which read Chinese lines again with lineRecognizer
    // (which outlives the engine); none when no set's do.
    static std::unique_ptr<TesseractEngine> start(const std::vector<std::string> &languageSets,
                                                  PaddleEngine *lineRecognizer);

    // The language set read.
    const std::string &languages() const { return m_languages; }
    // The readers, one per thread.
    std::vector<LineReader *> readers();

private:
    TesseractEngine() = default;

    std::string m_languages;
    TesseractEngineSets m_shared;
    std::vector<TesseractLineReader> m_readers;
};
