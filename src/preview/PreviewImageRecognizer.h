#pragma once

#include "platform/text/TextRecognizer.h"
#include "preview/PreviewImageLoader.h"

#include <QImage>
#include <QSize>

#include <map>
#include <optional>

// Asks the text recognizer for the text of the image on display, at the best resolution the
// recognizer takes: the image at the largest size within TextRecognizer::maximumImagePixels.
// When the image shown is already that one, it is used as it is; otherwise that image is
// decoded off the main thread once, when first asked for, and the requests made meanwhile wait
// for it. The boxes of the text found are in the shown image's own pixels, whatever size it was
// recognised at.
class PreviewImageRecognizer
{
public:
    using RequestId = TextRecognizer::RequestId;

    PreviewImageRecognizer(TextRecognizer &recognizer, PreviewImageLoader &loader);
    ~PreviewImageRecognizer();
    PreviewImageRecognizer(const PreviewImageRecognizer &) = delete;
    PreviewImageRecognizer &operator=(const PreviewImageRecognizer &) = delete;

    // The image on display is the source's, of the size; displaySize is the size it is decoded
    // at for display.
    void setSource(const PreviewImageLoader::Source &source, QSize size, QSize displaySize);
    // The image decoded for display has arrived.
    void setDisplayImage(const QImage &image);
    // The image on display, when it was given decoded.
    void setImage(const QImage &image);
    // Drops the image and every request.
    void clear();

    // As TextRecognizer::recognize, for the image on display.
    RequestId recognize(const QString &key, TextRecognizer::Priority priority,
                        TextRecognizer::Completion completion);
    void cancel(RequestId id);

private:
    struct Request
    {
        QString key;
        TextRecognizer::Priority priority;
        TextRecognizer::Completion completion;
        // The recognizer's request, once it has been asked.
        std::optional<RequestId> forwarded;
    };
    void imageReady(const QImage &image);
    void forward(RequestId id, Request &request);
    void finish(RequestId id, const TextRecognizer::Result &result);

    TextRecognizer &m_recognizer;
    PreviewImageLoader &m_loader;
    PreviewImageLoader::Source m_source;
    QSize m_size;
    QSize m_recognitionSize;
    // The display image serves, once it arrives.
    bool m_waitsForDisplayImage = false;
    std::optional<QImage> m_image;
    std::optional<PreviewImageLoader::Ticket> m_loading;
    RequestId m_nextId = 1;
    std::map<RequestId, Request> m_requests;
};
