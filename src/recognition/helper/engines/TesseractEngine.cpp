#include "TesseractEngine.h"

#include <algorithm>
#include <climits>
#include <thread>
#include <unistd.h>

namespace {

// The most readers, each on a thread of its own with an engine of the first language of the set
// (about 15 MB of Latin letters' data, and as much again while it reads a long line), and the most
// sets of engines of the other languages they share (about 45 MB of Chinese data in each). Most
// lines are Latin, read by the first language alone: a fifth reader reads a screen of terminals
// a fifth sooner, and a third set would hardly speed the Chinese lines, which wait for the line
// recogniser in turn; five readers and two sets keep the helper's peak, the line recogniser
// loaded, lower than four readers and three sets did.
constexpr unsigned maximumReaders = 5;
constexpr unsigned maximumSharedSets = 2;

// The languages of a set ("chi_sim+eng"), in its order.
std::vector<std::string> languagesOf(const std::string &set)
{
    std::vector<std::string> languages;
    for (std::size_t from = 0; from <= set.size();) {
        const std::size_t plus = std::min(set.find('+', from), set.size());
        languages.push_back(set.substr(from, plus - from));
        from = plus + 1;
    }
    return languages;
}

// The folder of Larkspool's own data for a language, beside the helper or installed with it;
// empty when it has none (the engine's own is read).
std::string ownLanguageFolder(const std::string &language)
{
    char path[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    std::string folder(path, std::size_t(length));
    folder.erase(folder.rfind('/') + 1);
    for (const char *below : {"tessdata/", "../share/larkspool/tessdata/"}) {
        const std::string candidate = folder + below;
        if (::access((candidate + language + ".traineddata").c_str(), R_OK) == 0)
            return candidate;
    }
    return {};
}

// An engine for each of languages, in their order; none when one of them cannot start.
std::vector<EnginePointer> startEngines(const std::vector<std::string> &languages)
{
    std::vector<EnginePointer> engines;
    for (const std::string &language : languages) {
        const std::string folder = ownLanguageFolder(language);
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        api->SetVariable("debug_file", "/dev/null");
        if (api->Init(folder.empty() ? nullptr : folder.c_str(), language.c_str(),
                      tesseract::OEM_LSTM_ONLY)
            != 0)
            return {};
        // Each line comes on its own: the block holds that one line, however wide the gaps
        // between its words.
        api->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
        engines.push_back(std::move(api));
    }
    return engines;
}

} // namespace

std::unique_ptr<TesseractEngine>
TesseractEngine::start(const std::vector<std::string> &languageSets, PaddleEngine *lineRecognizer)
{
    std::unique_ptr<TesseractEngine> engine(new TesseractEngine);
    const unsigned readers
        = std::clamp(std::thread::hardware_concurrency() * 5 / 8, 1U, maximumReaders);
    for (const std::string &set : languageSets) {
        const std::vector<std::string> languages = languagesOf(set);
        const std::vector<std::string> first(languages.begin(), languages.begin() + 1);
        const std::vector<std::string> others(languages.begin() + 1, languages.end());
        // The engines of each reader's first language, then the sets of the others'.
        std::vector<std::vector<EnginePointer>> started(
            readers + (others.empty() ? 0 : std::min(readers, maximumSharedSets)));
        {
            std::vector<std::thread> threads;
            for (std::size_t i = 0; i < started.size(); ++i)
                threads.emplace_back(
                    [&, i] { started[i] = startEngines(i < readers ? first : others); });
            for (std::thread &thread : threads)
                thread.join();
        }
        if (std::any_of(started.begin(), started.end(),
                        [](const auto &engines) { return engines.empty(); }))
            continue;
        for (std::size_t i = readers; i < started.size(); ++i)
            engine->m_shared.give(std::move(started[i]));
        for (std::size_t i = 0; i < readers; ++i)
            engine->m_readers.emplace_back(std::move(started[i].front()), languages.size(),
                                           engine->m_shared, lineRecognizer);
        engine->m_languages = set;
        return engine;
    }
    return nullptr;
}

std::vector<LineReader *> TesseractEngine::readers()
{
    std::vector<LineReader *> readers;
    for (TesseractLineReader &reader : m_readers)
        readers.push_back(&reader);
    return readers;
}
