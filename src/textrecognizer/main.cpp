// larkspool-text-recognizer: reads the text of the images Larkspool sends it with Tesseract, so
// that the engine, its language data and the libraries it pulls in load only when an image is
// recognised, stay out of Larkspool's own process, and can be stopped at any moment.
//
// Usage: larkspool-text-recognizer LANGUAGES... (Tesseract language sets, tried in order), with
// the socket to Larkspool as file descriptor 3. RecognitionProtocol.h tells the conversation.
//
// An image is read in horizontal bands, each overlapping the next by a few lines of text, so
// that a cancel request is answered within one band's layout analysis (which Tesseract itself
// never interrupts); a line belongs to the band that holds its middle.
#include "platform/text/RecognitionProtocol.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>
#include <unistd.h>
#include <vector>

namespace {

namespace protocol = RecognitionProtocol;

constexpr int channel = protocol::socketDescriptor;

// A band covers about this many pixels, plus its overlaps: its layout analysis takes a small
// fraction of a second on one core.
constexpr long bandPixels = 3'000'000;

bool readExactly(void *data, std::size_t size)
{
    auto *bytes = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t got = ::read(channel, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= std::size_t(got);
    }
    return true;
}

void writeAll(const std::string &text)
{
    const char *data = text.data();
    std::size_t size = text.size();
    while (size > 0) {
        const ssize_t sent = ::send(channel, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            std::_Exit(0); // Larkspool is gone
        data += sent;
        size -= std::size_t(sent);
    }
}

// A Tesseract text, on one line of the protocol.
std::string oneLine(const char *text)
{
    std::string line = text ? text : "";
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line.substr(0, protocol::maximumLineLength / 2);
}

struct Box
{
    int left = 0, top = 0, right = 0, bottom = 0;
};

std::string boxText(const Box &box)
{
    return std::to_string(box.left) + ' ' + std::to_string(box.top) + ' '
        + std::to_string(box.right) + ' ' + std::to_string(box.bottom);
}

class Recognizer
{
public:
    bool start(const std::vector<std::string> &languageSets)
    {
        for (const std::string &languages : languageSets) {
            auto engine = std::make_unique<tesseract::TessBaseAPI>();
            engine->SetVariable("debug_file", "/dev/null");
            if (engine->Init(nullptr, languages.c_str(), tesseract::OEM_LSTM_ONLY) == 0) {
                // Larkspool sends a page of lines, found and laid out one below the other: each
                // row of the page is one line, however wide the gaps between its words.
                engine->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
                m_engine = std::move(engine);
                writeAll(std::string(protocol::ready) + ' ' + languages + '\n');
                return true;
            }
        }
        writeAll(std::string(protocol::unsupported) + '\n');
        return false;
    }

    // Serves image requests until Larkspool closes the socket.
    void serve()
    {
        for (;;) {
            char request = 0;
            if (!readExactly(&request, 1))
                return;
            if (request == protocol::cancelRequest)
                continue; // came after the image it was meant for had ended
            protocol::ImageHeader header;
            if (request != protocol::imageRequest || !readExactly(&header, sizeof header))
                return;
            const std::uint64_t pixels = std::uint64_t(header.width) * header.height;
            if (pixels == 0 || pixels > protocol::maximumPixels)
                return;
            std::vector<unsigned char> image(pixels);
            if (!readExactly(image.data(), image.size()))
                return;
            recognize(header, image);
        }
    }

private:
    static bool cancelCallback(void *self, int)
    {
        return static_cast<Recognizer *>(self)->cancelled(true);
    }

    // Whether Larkspool asked to stop; inRecognition tells that the engine is reading words.
    bool cancelled(bool inRecognition)
    {
        if (inRecognition)
            reportPhase(protocol::recognitionPhase);
        if (m_cancelled)
            return true;
        pollfd pending {channel, POLLIN, 0};
        if (::poll(&pending, 1, 0) > 0) {
            char request = 0;
            if (::recv(channel, &request, 1, MSG_DONTWAIT) == 0)
                std::_Exit(0); // Larkspool is gone
            m_cancelled = request == protocol::cancelRequest;
        }
        return m_cancelled;
    }

    void reportPhase(const char *phase)
    {
        if (m_phase == phase)
            return;
        m_phase = phase;
        writeAll(std::string(protocol::phase) + ' ' + phase + '\n');
    }

    void recognize(const protocol::ImageHeader &header, const std::vector<unsigned char> &image)
    {
        m_cancelled = false;
        m_phase = nullptr;
        const int width = int(header.width);
        const int height = int(header.height);
        const int textHeight = header.textHeight > 0 ? int(header.textHeight) : 32;
        const int overlap = std::max(32, 2 * textHeight);
        const int core = std::max(8 * textHeight, int(bandPixels / width));
        const char *end = protocol::done;
        for (int top = 0; top < height; top += core) {
            if (cancelled(false)) {
                end = protocol::cancelled;
                break;
            }
            const int bandTop = std::max(0, top - overlap);
            const int bandBottom = std::min(height, top + core + overlap);
            reportPhase(protocol::layoutPhase);
            // Each band is an image of its own: the engine misreads a rectangle of a larger one.
            m_engine->SetImage(image.data() + std::size_t(bandTop) * std::size_t(width), width,
                               bandBottom - bandTop, 1, width);
            m_engine->SetSourceResolution(int(header.dotsPerInch));
            tesseract::ETEXT_DESC monitor;
            monitor.cancel = cancelCallback;
            monitor.cancel_this = this;
            const int status = m_engine->Recognize(&monitor);
            if (m_cancelled) {
                end = protocol::cancelled;
                break;
            }
            if (status != 0) {
                writeAll(std::string(protocol::failed) + " the engine could not read the image\n");
                m_engine->Clear();
                return;
            }
            // Lines cut by the band's edge are read whole by the neighbouring band.
            writeAll(bandLines(bandTop, top, std::min(height, top + core), bandBottom - bandTop,
                               height));
        }
        m_engine->Clear();
        writeAll(std::string(end) + '\n');
    }

    // The lines of the band at bandTop of the image whose middles lie between coreTop and
    // coreBottom, in the image's pixels.
    std::string bandLines(int bandTop, int coreTop, int coreBottom, int bandHeight, int height)
    {
        const int bandBottom = bandTop + bandHeight;
        const auto boxAt
            = [bandTop](const tesseract::ResultIterator &it, tesseract::PageIteratorLevel level) {
                  Box box;
                  it.BoundingBox(level, &box.left, &box.top, &box.right, &box.bottom);
                  box.top += bandTop;
                  box.bottom += bandTop;
                  return box;
              };
        std::string lines;
        const std::unique_ptr<tesseract::ResultIterator> it(m_engine->GetIterator());
        if (!it || it->Empty(tesseract::RIL_SYMBOL))
            return lines;
        bool keepLine = false;
        do {
            if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
                const Box box = boxAt(*it, tesseract::RIL_TEXTLINE);
                const int middle = (box.top + box.bottom) / 2;
                const bool cut = (box.top <= bandTop && bandTop > 0)
                    || (box.bottom >= bandBottom && bandBottom < height);
                keepLine = middle >= coreTop && middle < coreBottom && !cut;
                if (keepLine)
                    lines += std::string(protocol::line) + '\n';
            }
            if (!keepLine)
                continue;
            if (it->IsAtBeginningOf(tesseract::RIL_WORD)) {
                const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
                lines += std::string(protocol::word) + ' '
                    + boxText(boxAt(*it, tesseract::RIL_WORD)) + ' '
                    + std::to_string(int(it->Confidence(tesseract::RIL_WORD))) + ' '
                    + oneLine(text.get()) + '\n';
            }
            const std::unique_ptr<char[]> symbol(it->GetUTF8Text(tesseract::RIL_SYMBOL));
            lines += std::string(protocol::symbol) + ' '
                + boxText(boxAt(*it, tesseract::RIL_SYMBOL)) + ' ' + oneLine(symbol.get()) + '\n';
        } while (it->Next(tesseract::RIL_SYMBOL));
        return lines;
    }

    std::unique_ptr<tesseract::TessBaseAPI> m_engine;
    bool m_cancelled = false;
    const char *m_phase = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
    // Ends with Larkspool, even when Larkspool ends abruptly.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::vector<std::string> languages(argv + 1, argv + argc);
    if (languages.empty())
        languages.emplace_back("eng");
    Recognizer recognizer;
    if (!recognizer.start(languages))
        return 1;
    recognizer.serve();
    return 0;
}
