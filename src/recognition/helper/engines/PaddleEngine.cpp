/*
 * Loads the line recogniser lazily and at most once, from the folder named by
 * LARKSPOOL_LINE_RECOGNIZER or else the built-in one, and never tries when its files were found
 * unreadable.
 */
#include "PaddleEngine.h"

#include <cstdlib>

PaddleEngine::PaddleEngine()
    : m_folder(folder())
    , m_unavailable(PaddleLineRecognizer::unreadable(m_folder))
{ }

std::string PaddleEngine::folder()
{
    const char *named = std::getenv("LARKSPOOL_LINE_RECOGNIZER");
    return named && *named ? named : LARKSPOOL_LINE_RECOGNIZER_DIR;
}

PaddleLineRecognizer *PaddleEngine::recognizer(std::string *failure)
{
    if (!m_unavailable.empty())
        return nullptr;
    // call_once makes concurrent first calls wait on a single load; later calls after a failure
    // get null without failure being written.
    std::call_once(m_loaded, [&] {
        std::string why;
        m_recognizer = PaddleLineRecognizer::load(m_folder, &why);
        if (!m_recognizer) {
            *failure = why;
            m_failed = true;
        }
    });
    return m_recognizer.get();
}
