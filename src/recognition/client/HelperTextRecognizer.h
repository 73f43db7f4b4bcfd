#pragma once

#include "platform/text/TextRecognizer.h"
#include "recognition/RecognitionProtocol.h"

#include <chrono>
#include <memory>

// Recognises text with the engines run by the helper program larkspool-text-recognizer (Tesseract;
// so that an engine loads only when an image is recognised, never into Larkspool's process, and
// stops the moment it is told to). One worker thread prepares each image, hands it to the helper
// and waits for its answer. The helper starts with the first request (Simplified Chinese and
// English, else English alone) and is ended after a while without requests, giving its memory
// back. Requests run one at a time, the most urgent first: one made by the user stops a running
// pre-analysis of another image, which runs again afterwards. A recognition nobody waits for any
// more is stopped.
class HelperTextRecognizer final : public TextRecognizer
{
public:
    struct Options
    {
        // Tesseract language sets, tried in order.
        QStringList languages {QStringLiteral("Latin+chi_sim"), QStringLiteral("eng+chi_sim"),
                               QStringLiteral("eng")};
        std::chrono::milliseconds idleRelease {std::chrono::seconds(60)};
        // One image never keeps the engine longer than this, its preparation included.
        std::chrono::milliseconds deadline {std::chrono::seconds(30)};
        // The helper is killed when it has not stopped this long after it was asked to.
        std::chrono::milliseconds stopGrace {400};
        // Larger images are scaled down to this many pixels before recognition.
        qint64 maxPixels = maximumImagePixels;
        // The most pixels and lines of the prepared page the helper is sent at once (at most what
        // it takes); a larger page is sent in parts.
        qint64 maxPagePixels = RecognitionProtocol::maximumPixels;
        qsizetype maxPageLines = RecognitionProtocol::maximumLines;
        // The helper program; empty for the installed one.
        QString program;
    };

    // What the worker is doing, for tests and measurements.
    enum class Phase
    {
        idle,
        preparing,
        starting,
        sending,
        layout,
        recognition
    };

    HelperTextRecognizer();
    explicit HelperTextRecognizer(Options options);
    ~HelperTextRecognizer() override;
    HelperTextRecognizer(const HelperTextRecognizer &) = delete;
    HelperTextRecognizer &operator=(const HelperTextRecognizer &) = delete;

    bool isSupported() const override;
    RequestId recognize(const QString &key, const QImage &image, Priority priority,
                        Completion completion) override;
    void cancel(RequestId id) override;

    // Whether the engine is loaded now (it is released when idle).
    bool isEngineLoaded() const;
    Phase phase() const;
    // Waits until no request is queued or running, for at most timeout.
    bool waitUntilIdle(std::chrono::milliseconds timeout) const;
    // Stops the recognition that runs, drops every request and ends the engine; requests made
    // afterwards are never answered. Also done on destruction.
    void stop();

private:
    class Worker;
    std::shared_ptr<Worker> m_worker;
};
