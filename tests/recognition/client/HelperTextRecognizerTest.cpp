#include "recognition/HelperTextRecognizerTest.h"
#include "recognition/RecognitionImage.h"

#include "support/StdoutCapture.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// The recognizer's requests: shared, cancelled, put aside for the user, out of time; its engine
// released when idle.
namespace {

TEST_F(HelperTextRecognizerTest, ABlankImageHasNoText)
{
    QImage blank(800, 400, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const auto result = recognize(blank);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->outcome, TextRecognizer::Outcome::Recognized);
    EXPECT_TRUE(result->text.isEmpty()) << result->text.transcript().toStdString();
}

TEST_F(HelperTextRecognizerTest, RequestsForOneKeyShareARecognitionAndCancellingStopsIt)
{
    const QImage page = busyPage();
    QElapsedTimer timer;
    // The page read to the end, the engine already running.
    ASSERT_TRUE(recognize(QImage(twoLinesImage)).has_value());
    timer.start();
    const auto whole = recognize(page);
    const qint64 wholeTime = timer.elapsed();
    ASSERT_TRUE(whole.has_value());
    ASSERT_EQ(whole->outcome, TextRecognizer::Outcome::Recognized);

    // The same page again, cancelled as soon as the engine reads it, in each of its phases.
    for (const Phase phase : {Phase::layout, Phase::recognition}) {
        SCOPED_TRACE(phase == Phase::layout ? "layout" : "recognition");
        bool firstCalled = false;
        bool secondCalled = false;
        const auto first = s_recognizer->recognize(
            QStringLiteral("page"), page, TextRecognizer::Priority::Utility,
            [&](const TextRecognizer::Result &) { firstCalled = true; });
        const auto second = s_recognizer->recognize(
            QStringLiteral("page"), page, TextRecognizer::Priority::UserInitiated,
            [&](const TextRecognizer::Result &) { secondCalled = true; });
        EXPECT_NE(first, second);
        ASSERT_TRUE(waitUntil([&] { return s_recognizer->phase() == phase; }, 60s));

        // While one request still waits, the recognition goes on; once none does, it stops
        // long before it would have ended.
        s_recognizer->cancel(first);
        EXPECT_FALSE(s_recognizer->waitUntilIdle(0ms));
        timer.restart();
        s_recognizer->cancel(second);
        ASSERT_TRUE(s_recognizer->waitUntilIdle(60s));
        EXPECT_LT(timer.elapsed(), wholeTime / 4);
        QCoreApplication::processEvents();
        EXPECT_FALSE(firstCalled);
        EXPECT_FALSE(secondCalled);
    }
    const auto after = recognize(QImage(twoLinesImage));
    ASSERT_TRUE(after.has_value());
    EXPECT_FALSE(after->text.isEmpty());
}

TEST_F(HelperTextRecognizerTest, ARequestOfTheUserGoesBeforeARunningPreAnalysis)
{
    const QImage page = busyPage();
    std::vector<QString> answered;
    s_recognizer->recognize(QStringLiteral("page"), page, TextRecognizer::Priority::Utility,
                            [&](const TextRecognizer::Result &result) {
                                EXPECT_EQ(result.outcome, TextRecognizer::Outcome::Recognized);
                                EXPECT_FALSE(result.text.isEmpty());
                                answered.push_back(QStringLiteral("page"));
                            });
    ASSERT_TRUE(waitUntil([&] { return s_recognizer->phase() == Phase::recognition; }, 60s));
    s_recognizer->recognize(
        QStringLiteral("small"), QImage(twoLinesImage), TextRecognizer::Priority::UserInitiated,
        [&](const TextRecognizer::Result &) { answered.push_back(QStringLiteral("small")); });
    // The pre-analysis is put aside, not dropped: it runs again once the user's request is done.
    ASSERT_TRUE(waitUntil([&] { return answered.size() == 2; }, 120s));
    EXPECT_EQ(answered, (std::vector<QString> {QStringLiteral("small"), QStringLiteral("page")}));
}

TEST_F(HelperTextRecognizerTest, AnImagePastItsTimeFailsAndTheNextIsReadAgain)
{
    HelperTextRecognizer::Options hurried = options();
    hurried.deadline = 300ms;
    HelperTextRecognizer recognizer(hurried);
    const auto late = recognize(busyPage(), recognizer);
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(late->outcome, TextRecognizer::Outcome::Failed);
    EXPECT_TRUE(late->error.contains(QStringLiteral("took longer"))) << late->error.toStdString();

    // Without a helper to run the engine, recognition fails (it is no lack of language data).
    HelperTextRecognizer::Options missing = options();
    missing.program = QStringLiteral("/nonexistent/larkspool-text-recognizer");
    HelperTextRecognizer withoutHelper(missing);
    const auto failed = recognize(QImage(twoLinesImage), withoutHelper);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->outcome, TextRecognizer::Outcome::Failed);
    EXPECT_TRUE(withoutHelper.isSupported());

    // The deadline bounds the image's preparation too: one that outlasts it fails as late before
    // the helper is asked for.
    missing.deadline = 1ms;
    HelperTextRecognizer unprepared(missing);
    const auto latePreparation = recognize(busyPage(), unprepared);
    ASSERT_TRUE(latePreparation.has_value());
    EXPECT_EQ(latePreparation->outcome, TextRecognizer::Outcome::Failed);
    EXPECT_TRUE(latePreparation->error.contains(QStringLiteral("took longer")))
        << latePreparation->error.toStdString();
}

TEST_F(HelperTextRecognizerTest, APageLargerThanTheHelperTakesIsReadInParts)
{
    // A screenshot whose page of lines is sent in parts of a quarter of it at most, or of ten
    // lines: it reads as when sent whole, each line in its place.
    const QImage screenshot = settingsScreenshot();
    const RecognitionImage page = RecognitionImage::prepare(screenshot, options().maxPixels);
    ASSERT_FALSE(page.isNull());
    const auto whole = recognize(screenshot);
    ASSERT_TRUE(whole.has_value());
    ASSERT_EQ(whole->outcome, TextRecognizer::Outcome::Recognized);
    ASSERT_GE(whole->text.lines.size(), 20);

    HelperTextRecognizer::Options bounded = options();
    bounded.maxPagePixels = qint64(page.pixels().width()) * page.pixels().height() / 4;
    bounded.maxPageLines = 10;
    HelperTextRecognizer inParts(bounded);
    const auto parted = recognize(screenshot, inParts);
    ASSERT_TRUE(parted.has_value());
    ASSERT_EQ(parted->outcome, TextRecognizer::Outcome::Recognized) << parted->error.toStdString();
    EXPECT_EQ(parted->text.transcript(), whole->text.transcript());
    ASSERT_EQ(parted->text.lines.size(), whole->text.lines.size());
    for (qsizetype i = 0; i < whole->text.lines.size(); ++i)
        EXPECT_EQ(parted->text.lines.at(i).box, whole->text.lines.at(i).box) << i;

    // A page with a line larger than the helper takes is refused at once, saying why.
    bounded.maxPagePixels = 1'000;
    HelperTextRecognizer tooSmall(bounded);
    const auto refused = recognize(screenshot, tooSmall);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->outcome, TextRecognizer::Outcome::Failed);
    EXPECT_TRUE(refused->error.contains(QStringLiteral("larger than")))
        << refused->error.toStdString();
    EXPECT_FALSE(tooSmall.isEngineLoaded());
}

TEST(HelperTextRecognizerIdleTest, TheEngineIsReleasedAfterItsIdleTime)
{
    HelperTextRecognizer::Options options;
    options.languages = {QStringLiteral("eng")};
    options.idleRelease = 50ms;
    HelperTextRecognizer recognizer(options);
    EXPECT_FALSE(recognizer.isEngineLoaded()) << "loaded with the first request only";
    std::optional<TextRecognizer::Result> result;
    recognizer.recognize({}, QImage(twoLinesImage), TextRecognizer::Priority::Utility,
                         [&result](const TextRecognizer::Result &r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 30s));
    EXPECT_FALSE(result->text.isEmpty()) << "the engine read the image";
    EXPECT_TRUE(waitUntil([&] { return !recognizer.isEngineLoaded(); }, 10s));
    EXPECT_TRUE(recognizer.isSupported());
}

TEST(HelperTextRecognizerIdleTest, MissingLanguageDataIsUnsupported)
{
    HelperTextRecognizer::Options options;
    options.languages = {QStringLiteral("no_such_language")};
    HelperTextRecognizer recognizer(options);
    std::optional<TextRecognizer::Result> result;
    recognizer.recognize({}, QImage(twoLinesImage), TextRecognizer::Priority::Utility,
                         [&result](const TextRecognizer::Result &r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 30s));
    EXPECT_EQ(result->outcome, TextRecognizer::Outcome::Unsupported);
    EXPECT_FALSE(recognizer.isSupported());
}

// Without the files of the line recogniser (an install that could not reach the registry), Chinese
// is read by Tesseract alone, and the log says why once, however often the helper starts.
TEST(HelperTextRecognizerIdleTest,
     WithoutTheLineRecognizerChineseIsReadAsBeforeAndTheLogSaysWhyOnce)
{
    const QTemporaryDir empty;
    qputenv("LARKSPOOL_LINE_RECOGNIZER", empty.path().toUtf8());
    HelperTextRecognizer::Options options = testRecognizerOptions();
    options.idleRelease = 50ms;
    HelperTextRecognizer recognizer(options);
    StdoutCapture log;
    const QImage labels(
        QStringLiteral(LARKSPOOL_SOURCE_DIR "/tests/data/small-chinese-labels.png"));
    for (int time = 0; time < 2; ++time) {
        const auto result = recognizedText(recognizer, labels);
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(
            result->text.transcript().contains(QRegularExpression(QStringLiteral("\\p{Han}"))))
            << result->text.transcript().toStdString();
        ASSERT_TRUE(waitUntil([&] { return !recognizer.isEngineLoaded(); }, 10s));
    }
    qunsetenv("LARKSPOOL_LINE_RECOGNIZER");
    const QStringList said = log.lines().filter(QStringLiteral("line recognizer"));
    ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
    EXPECT_TRUE(said.first().contains(QStringLiteral("Chinese lines are read by Tesseract alone")))
        << said.first().toStdString();
}

} // namespace
