/*
 * Holds text-recognition requests for the image on display until an image at the recognition size
 * is at hand, forwards them to the TextRecognizer, and maps the boxes it returns back to the
 * displayed size. setSource() or setImage() first resets everything through clear(). recognize()
 * then forwards at once, starts one load through the loader, or waits for setDisplayImage().
 * imageReady() forwards each waiting request, and finish() erases a request before calling its
 * completion. The recognizer and the loader are held by reference and are called from pending
 * callbacks that capture this.
 */
#include "PreviewImageRecognizer.h"

#include <cmath>

namespace {
QRect scaledBox(const QRect &box, qreal sx, qreal sy)
{
    const int left = int(std::floor(box.left() * sx));
    const int top = int(std::floor(box.top() * sy));
    const int right = int(std::ceil((box.right() + 1) * sx));
    const int bottom = int(std::ceil((box.bottom() + 1) * sy));
    return {left, top, right - left, bottom - top};
}

// The text with every box scaled by sx and sy.
RecognizedText scaledText(RecognizedText text, qreal sx, qreal sy)
{
    for (RecognizedLine &line : text.lines) {
        line.box = scaledBox(line.box, sx, sy);
        for (RecognizedWord &word : line.words) {
            word.box = scaledBox(word.box, sx, sy);
            for (RecognizedSymbol &symbol : word.symbols)
                symbol.box = scaledBox(symbol.box, sx, sy);
        }
    }
    return text;
}
} // namespace

PreviewImageRecognizer::PreviewImageRecognizer(TextRecognizer &recognizer,
                                               PreviewImageLoader &loader)
    : m_recognizer(recognizer)
    , m_loader(loader)
{ }

PreviewImageRecognizer::~PreviewImageRecognizer()
{
    clear();
}

void PreviewImageRecognizer::setSource(const PreviewImageLoader::Source &source, QSize size,
                                       QSize displaySize)
{
    // Cancels the previous source's load and forwarded requests before the new source is taken.
    clear();
    m_source = source;
    m_size = size;
    m_recognitionSize = PreviewImageLoader::sizeWithin(size, TextRecognizer::maximumImagePixels);
    // When the display decode is already at the recognition size, no load of its own is started;
    // requests wait for setDisplayImage().
    m_waitsForDisplayImage = m_recognitionSize == displaySize;
}

void PreviewImageRecognizer::setDisplayImage(const QImage &image)
{
    // Otherwise the display image is ignored, because recognize() loads its own image at the
    // recognition size.
    if (m_waitsForDisplayImage)
        imageReady(image);
}

void PreviewImageRecognizer::setImage(const QImage &image)
{
    clear();
    // A decoded image is recognised at its own size, so finish() applies no scaling to its
    // results.
    m_size = image.size();
    m_recognitionSize = m_size;
    imageReady(image);
}

void PreviewImageRecognizer::clear()
{
    // Requests that were never forwarded are dropped without their completions being called.
    if (m_loading)
        m_loader.cancel(*m_loading);
    m_loading.reset();
    for (const auto &[id, request] : m_requests) {
        if (request.forwarded)
            m_recognizer.cancel(*request.forwarded);
    }
    m_requests.clear();
    m_source = {};
    m_size = {};
    m_recognitionSize = {};
    m_waitsForDisplayImage = false;
    m_image.reset();
}

PreviewImageRecognizer::RequestId
PreviewImageRecognizer::recognize(const QString &key, TextRecognizer::Priority priority,
                                  TextRecognizer::Completion completion)
{
    // Ids start at 1 and only grow, so an id is not reused within this object's life.
    const RequestId id = m_nextId++;
    Request &request
        = m_requests.emplace(id, Request {key, priority, std::move(completion), std::nullopt})
              .first->second;
    if (m_image) {
        forward(id, request);
    } else if (!m_loading && !m_waitsForDisplayImage && !m_size.isEmpty()) {
        m_loading = m_loader.load(m_source, m_recognitionSize, [this](std::optional<QImage> image) {
            m_loading.reset();
            if (image) {
                imageReady(*image);
                return;
            }
            TextRecognizer::Result failure;
            failure.error = QStringLiteral("the image could not be decoded for recognition");
            // Iterates over a copy, because finish() erases entries and a completion may call
            // cancel() or recognize() on this object.
            const auto waiting = m_requests;
            for (const auto &[waitingId, waitingRequest] : waiting)
                finish(waitingId, failure);
        });
    }
    return id;
}

void PreviewImageRecognizer::cancel(RequestId id)
{
    // Unknown or already finished ids are ignored.
    const auto request = m_requests.find(id);
    if (request == m_requests.end())
        return;
    if (request->second.forwarded)
        m_recognizer.cancel(*request->second.forwarded);
    m_requests.erase(request);
}

void PreviewImageRecognizer::imageReady(const QImage &image)
{
    // Set before forwarding, since forward() dereferences m_image.
    m_image = image;
    for (auto &[id, request] : m_requests) {
        if (!request.forwarded)
            forward(id, request);
    }
}

void PreviewImageRecognizer::forward(RequestId id, Request &request)
{
    // The completion captures the id and not the request, because the map entry may be gone by the
    // time it runs; finish() looks the id up again.
    request.forwarded = m_recognizer.recognize(
        request.key, *m_image, request.priority,
        [this, id](const TextRecognizer::Result &result) { finish(id, result); });
}

void PreviewImageRecognizer::finish(RequestId id, const TextRecognizer::Result &result)
{
    const auto request = m_requests.find(id);
    if (request == m_requests.end())
        return;
    // Moved out and erased before the call, so a completion that calls recognize() or cancel()
    // finds the map already consistent.
    const TextRecognizer::Completion completion = std::move(request->second.completion);
    m_requests.erase(request);
    TextRecognizer::Result mapped = result;
    // Example: shown size 4000×3000 and image 2000×1500 give factors of 2 in each direction.
    if (m_image && m_image->size() != m_size)
        mapped.text = scaledText(result.text, qreal(m_size.width()) / m_image->width(),
                                 qreal(m_size.height()) / m_image->height());
    completion(mapped);
}
