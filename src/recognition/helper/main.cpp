// larkspool-text-recognizer: reads the text of the images Larkspool sends it with Tesseract, so
// that the engine, its language data and the libraries it pulls in load only when an image is
// recognised, stay out of Larkspool's own process, and can be stopped at any moment.
//
// Usage: larkspool-text-recognizer LANGUAGES... (Tesseract language sets, tried in order), with
// the socket to Larkspool as file descriptor 3. RecognitionProtocol.h tells the conversation.
//
// Each line of an image is read on its own, enlarged as asked, by one of a few readers running
// side by side (one per thread, five in eight of the processors, at most five), each with an
// engine of its own for the first language of the set and sharing fewer engines of the others.
// A cancel request is answered within the line each reader reads, which its engine stops in the
// middle of.
//
// Lines of Chinese are read again by PP-OCRv4's line recogniser (engines/PaddleEngine.h), loaded
// on the first of them; where its files are missing, Larkspool is told so once.
#include "ReaderPool.h"
#include "ReplyWriter.h"
#include "RequestReader.h"
#include "engines/PaddleEngine.h"
#include "engines/TesseractEngine.h"

#include <csignal>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/prctl.h>
#include <vector>

namespace {

namespace protocol = RecognitionProtocol;

// Blocks at least this large are mapped on their own and given back once freed: the readers'
// threads each keep a heap of their own, and the large buffers of a long line read at a large
// scale would otherwise stay in each of them (several megabytes on a 4K screenshot).
constexpr int ownMappingSize = 1 << 20;

} // namespace

int main(int argc, char **argv)
{
    // Ends with Larkspool, even when Larkspool ends abruptly.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::mallopt(M_MMAP_THRESHOLD, ownMappingSize);
    std::vector<std::string> languages(argv + 1, argv + argc);
    if (languages.empty())
        languages.emplace_back("eng");
    PaddleEngine lineRecognizer;
    const std::unique_ptr<TesseractEngine> engine
        = TesseractEngine::start(languages, &lineRecognizer);
    if (!engine) {
        ReplyWriter::write(std::string(protocol::unsupported) + '\n');
        return 1;
    }
    ReplyWriter::write(std::string(protocol::ready) + ' ' + engine->languages() + '\n');
    if (!lineRecognizer.unavailable().empty())
        ReplyWriter::write(std::string(protocol::notice)
                           + " Chinese lines are read by Tesseract alone: the line recognizer has "
                           + lineRecognizer.unavailable() + '\n');
    ReaderPool pool(engine->readers());
    while (std::optional<ImageRequest> request = RequestReader::next())
        pool.recognize(std::move(*request));
    return 0;
}
