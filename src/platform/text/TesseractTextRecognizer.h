#pragma once

#include "TextRecognizer.h"

#include <chrono>
#include <memory>

// Recognises text with Tesseract on one worker thread that owns one engine. The engine starts
// with the first request (Simplified Chinese and English, else English alone) and is released
// after a while without requests, giving its memory back. Requests run one at a time, the most
// urgent first; a recognition nobody waits for any more stops early.
class TesseractTextRecognizer final : public TextRecognizer
{
public:
    struct Options
    {
        // Tesseract language sets, tried in order.
        QStringList languages {QStringLiteral("chi_sim+eng"), QStringLiteral("eng")};
        std::chrono::milliseconds idleRelease {std::chrono::seconds(60)};
        // One image never keeps the engine longer than this.
        std::chrono::milliseconds deadline {std::chrono::seconds(30)};
        // Larger images are scaled down to this many pixels before recognition.
        qint64 maxPixels = maximumImagePixels;
        // Words Tesseract is less sure of (0 to 100) are left out.
        float minimumWordConfidence = 40;
    };

    TesseractTextRecognizer();
    explicit TesseractTextRecognizer(Options options);
    ~TesseractTextRecognizer() override;
    TesseractTextRecognizer(const TesseractTextRecognizer &) = delete;
    TesseractTextRecognizer &operator=(const TesseractTextRecognizer &) = delete;

    bool isSupported() const override;
    RequestId recognize(const QString &key, const QImage &image, Priority priority,
                        Completion completion) override;
    void cancel(RequestId id) override;

    // Whether the engine is loaded now (it is released when idle).
    bool isEngineLoaded() const;
    // Waits until no request is queued or running, for at most timeout.
    bool waitUntilIdle(std::chrono::milliseconds timeout) const;

    // The image as the engine reads it: composited onto white (transparent parts would read as
    // black), as 8-bit RGB, scaled down to at most maxPixels. scale receives the factor applied.
    static QImage preparedImage(const QImage &image, qint64 maxPixels, double *scale);

private:
    class Worker;
    std::shared_ptr<Worker> m_worker;
};
