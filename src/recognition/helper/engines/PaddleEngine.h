#pragma once

#include "PaddleLineRecognizer.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

// The line recogniser the helper reads Chinese lines with (PaddleLineRecognizer), loaded once,
// on the first line that needs it: a picture without Chinese costs nothing more. Its folder is
// the one named by the environment variable LARKSPOOL_LINE_RECOGNIZER, else the one the helper
// was built to look in (scripts/fetch-line-recognizer.sh installs it there).
class PaddleEngine
{
public:
    PaddleEngine();

    // The recogniser's folder.
    static std::string folder();

    // Why the recogniser cannot be used, as far as its files tell without loading it; empty
    // when it can.
    const std::string &unavailable() const { return m_unavailable; }

    // Whether the recogniser can be used: its files are there, and it loaded, or was not yet
    // loaded.
    bool usable() const { return m_unavailable.empty() && !m_failed; }

    // The recogniser, loaded on the first call; none when it cannot be used. The one call that
    // tried to load it and failed learns why in failure.
    PaddleLineRecognizer *recognizer(std::string *failure);

private:
    std::string m_folder;
    std::string m_unavailable;
    std::once_flag m_loaded;
    std::atomic<bool> m_failed {false};
    std::unique_ptr<PaddleLineRecognizer> m_recognizer;
};
