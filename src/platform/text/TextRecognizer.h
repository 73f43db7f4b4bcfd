#pragma once

#include "RecognizedText.h"

#include <QImage>
#include <QString>

#include <functional>

// Finds the text in images (English and Simplified Chinese) off the main thread.
class TextRecognizer
{
public:
    enum class Priority
    {
        Utility,
        UserInitiated
    };
    enum class Outcome
    {
        Recognized,
        Failed,
        Unsupported
    };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        // What was found; empty when nothing was, or on failure.
        RecognizedText text;
        // Why recognition failed, for the log.
        QString error;
    };

    // The most pixels recognition takes from an image: a larger image is scaled down to this
    // first, so decoding it at more than this is wasted.
    static constexpr qint64 maximumImagePixels = 4096LL * 4096;

    using Completion = std::function<void(const Result &)>;
    using RequestId = quint64;

    virtual ~TextRecognizer() = default;

    // False once the engine is known not to run here (no language data). Cheap.
    virtual bool isSupported() const = 0;

    // Recognises the text of image; completion runs later on the main thread, unless the request
    // is cancelled first. Requests made under the same key while one is queued or running share
    // that one recognition; the key names the image (for example its history entry).
    virtual RequestId recognize(const QString &key, const QImage &image, Priority priority,
                                Completion completion)
        = 0;
    // Drops a request: its completion will not run. A recognition nobody waits for any more is
    // stopped. Unknown or finished ids are ignored.
    virtual void cancel(RequestId id) = 0;

    // The process's recognizer.
    static TextRecognizer &shared();
};
