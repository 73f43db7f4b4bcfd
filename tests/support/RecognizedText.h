#pragma once

#include "recognition/client/HelperTextRecognizer.h"
#include "support/TestSupport.h"

#include <QImage>

#include <chrono>
#include <optional>

// A recognizer's options for tests: a busy test machine must not run into the time limit meant
// for users' images.
inline HelperTextRecognizer::Options testRecognizerOptions()
{
    HelperTextRecognizer::Options options;
    options.deadline = std::chrono::minutes(10);
    return options;
}

// What recognizer reads on image, asked as a user asks; none when it gave no answer within two
// minutes.
inline std::optional<TextRecognizer::Result> recognizedText(TextRecognizer &recognizer,
                                                            const QImage &image)
{
    std::optional<TextRecognizer::Result> result;
    recognizer.recognize({}, image, TextRecognizer::Priority::UserInitiated,
                         [&result](const TextRecognizer::Result &r) { result = r; });
    waitUntil([&] { return result.has_value(); }, std::chrono::minutes(2));
    return result;
}
