#pragma once

#include "recognition/RecognitionFixtures.h"
#include "recognition/client/HelperTextRecognizer.h"
#include "support/RecognizedText.h"

#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

// A page tiled with the two-line image: it keeps the engine busy for several seconds.
inline QImage busyPage()
{
    const QImage tile(twoLinesImage);
    QImage page(tile.width() * 4, tile.height() * 24, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    for (int y = 0; y < page.height(); y += tile.height())
        for (int x = 0; x < page.width(); x += tile.width())
            painter.drawImage(x, y, tile);
    return page;
}

using Phase = HelperTextRecognizer::Phase;

// One engine serves most tests of the suite: starting it reads the language data.
class HelperTextRecognizerTest : public ::testing::Test
{
protected:
    static HelperTextRecognizer::Options options() { return testRecognizerOptions(); }

    static void SetUpTestSuite()
    {
        s_recognizer = std::make_unique<HelperTextRecognizer>(options());
    }
    static void TearDownTestSuite() { s_recognizer.reset(); }

    static std::optional<TextRecognizer::Result>
    recognize(const QImage &image, HelperTextRecognizer &recognizer = *s_recognizer)
    {
        return recognizedText(recognizer, image);
    }

    // A picture of tests/data and lines it is to read.
    struct PageLines
    {
        const char *file;
        std::vector<const char *> lines;
    };

    // Expects each of lines among the lines read on the picture of tests/data named file.
    static void expectLinesOf(const char *file, const std::vector<const char *> &lines)
    {
        const QImage image(QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/")
                           + QLatin1String(file));
        ASSERT_FALSE(image.isNull()) << file;
        const auto result = recognize(image);
        ASSERT_TRUE(result.has_value());
        const QStringList read = result->text.transcript().split(u'\n');
        for (const char *line : lines)
            EXPECT_TRUE(read.contains(QString::fromUtf8(line))) << file << ": " << line << "\n"
                                                                << read.join(u'\n').toStdString();
    }

    // Expects each of lines among the lines read on the benchmark's picture named fixture (on
    // its part, where one is given).
    static void expectLinesOfFixture(const char *fixture, const std::vector<const char *> &lines,
                                     const std::optional<QRect> &part = std::nullopt)
    {
        QImage image = ::fixture(QString::fromLatin1(fixture)).image;
        if (part)
            image = image.copy(*part);
        ASSERT_FALSE(image.isNull()) << fixture;
        const auto result = recognize(image);
        ASSERT_TRUE(result.has_value());
        const QStringList read = result->text.transcript().split(u'\n');
        for (const char *line : lines)
            EXPECT_TRUE(read.contains(QString::fromUtf8(line)))
                << fixture << ": " << line << " in\n"
                << read.join(u'\n').toStdString();
    }

    // Expects each of expected in what is read on part of the benchmark's picture named
    // fixture, white space left out of both, and returns what was read so (empty where nothing
    // was read).
    static QString expectReadingOf(const char *fixture, const QRect &part,
                                   const std::vector<const char *> &expected)
    {
        static const QRegularExpression whitespace(QStringLiteral("\\s+"));
        const QImage image = ::fixture(QString::fromLatin1(fixture)).image.copy(part);
        EXPECT_FALSE(image.isNull()) << fixture;
        const auto result = recognize(image);
        EXPECT_TRUE(result.has_value()) << fixture;
        if (image.isNull() || !result)
            return {};
        const QString read = result->text.transcript()
                                 .normalized(QString::NormalizationForm_KC)
                                 .remove(whitespace);
        for (const char *text : expected)
            EXPECT_TRUE(
                read.contains(QString::fromUtf8(text).normalized(QString::NormalizationForm_KC)))
                << fixture << ": " << text << " in\n"
                << result->text.transcript().toStdString();
        return read;
    }

    static inline std::unique_ptr<HelperTextRecognizer> s_recognizer;
};
