/*
 * Tests how HelperTextRecognizer copes with its helper process ending. The helper is found as the
 * one child pid that appears across a recognition, by scanning each thread's /proc children list.
 * The first test kills an idle helper and expects three things: the engine is reported unloaded,
 * the pid is reaped, and the next recognition starts a new helper that reads the same transcript.
 * The second test runs a shell script as the helper. The script says it is ready on descriptor 3,
 * leaves a background sleep holding its descriptors, and then hangs. Killing it must fail the
 * pending recognition long before its deadline.
 */
#include "recognition/HelperTextRecognizerTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

// The helper program's process: its end is noticed and it is reaped.
namespace {

// The processes this process started that still exist (running or not yet reaped).
QList<pid_t> children()
{
    QList<pid_t> found;
    // Each thread lists only the children it started, so every thread under /proc/self/task is
    // read, and a thread that ends before its file opens is skipped.
    for (const QString &task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // An empty children file simplifies to an empty array, whose single empty piece is skipped
        // below.
        for (const QByteArray &child : file.readAll().simplified().split(' ')) {
            if (!child.isEmpty())
                found.append(pid_t(child.toInt()));
        }
    }
    return found;
}

std::optional<TextRecognizer::Result> recognizeWith(HelperTextRecognizer &recognizer)
{
    std::optional<TextRecognizer::Result> result;
    recognizer.recognize({}, QImage(twoLinesImage), TextRecognizer::Priority::UserInitiated,
                         [&result](const TextRecognizer::Result &r) { result = r; });
    // On a 60 s timeout the result stays empty, and callers assert on that.
    waitUntil([&] { return result.has_value(); }, 60s);
    return result;
}

TEST(TextRecognitionHelperTest,
     AHelperKilledWhileIdleIsReapedAtOnceAndTheNextRecognitionStartsAnother)
{
    HelperTextRecognizer::Options options;
    options.languages = {QStringLiteral("eng")};
    // The ten-minute idle release keeps the engine loaded after the first image, so the kill below
    // hits an idle helper.
    options.idleRelease = std::chrono::minutes(10);
    HelperTextRecognizer recognizer(options);
    const QList<pid_t> before = children();
    const auto first = recognizeWith(recognizer);
    ASSERT_TRUE(first.has_value());
    ASSERT_FALSE(first->text.isEmpty());
    QList<pid_t> helpers = children();
    // Dropping the pids that existed beforehand leaves only the helper this recognition started.
    for (const pid_t pid : before)
        helpers.removeAll(pid);
    ASSERT_EQ(helpers.size(), 1);
    const pid_t helper = helpers.constFirst();
    ASSERT_TRUE(recognizer.isEngineLoaded());

    // Killed while it waits for work: reaped at once, not left a zombie until the next image.
    ASSERT_EQ(::kill(helper, SIGKILL), 0);
    EXPECT_TRUE(waitUntil([&] { return !recognizer.isEngineLoaded(); }, 5s));
    // A zombie still appears in the children lists until reaped, so its absence shows the
    // recognizer waited for it.
    EXPECT_TRUE(waitUntil([&] { return !children().contains(helper); }, 5s))
        << "the helper stays a zombie";

    const auto next = recognizeWith(recognizer);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->outcome, TextRecognizer::Outcome::Recognized);
    EXPECT_EQ(next->text.transcript(), first->text.transcript());
}

TEST(TextRecognitionHelperTest, AHelperThatStopsAnsweringIsNoticedByItsEnd)
{
    // A helper that says it is ready, leaves a process behind holding its socket, takes the
    // image and answers nothing: its socket stays open when it ends.
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("silent-helper"));
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "printf 'ready eng\\n' >&3\n"
                     "sleep 120 &\n"
                     "echo $! > \"$0.left-behind\"\n"
                     "echo $$ > \"$0.pid\"\n"
                     "exec sleep 120\n");
    }
    // Owner read and execute are enough for the recognizer to run the script.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const auto pidIn = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
    };
    // The background sleep outlives the script for 120 s, so it is killed when the test leaves. It
    // is skipped when its pid file was never written, which pidIn reports as 0.
    const auto leftBehind = qScopeGuard([&] {
        if (const pid_t pid = pidIn(program + QStringLiteral(".left-behind")); pid > 0)
            ::kill(pid, SIGKILL);
    });

    HelperTextRecognizer::Options options;
    options.languages = {QStringLiteral("eng")};
    options.program = program;
    options.deadline = std::chrono::minutes(2);
    HelperTextRecognizer recognizer(options);
    std::optional<TextRecognizer::Result> result;
    recognizer.recognize({}, QImage(twoLinesImage), TextRecognizer::Priority::UserInitiated,
                         [&result](const TextRecognizer::Result &r) { result = r; });
    // Both waits ensure the script has started and written its pid before it is killed.
    ASSERT_TRUE(waitUntil([&] { return recognizer.phase() == Phase::layout; }, 30s));
    ASSERT_TRUE(waitUntil([&] { return pidIn(program + QStringLiteral(".pid")) > 0; }, 10s));
    const pid_t helper = pidIn(program + QStringLiteral(".pid"));

    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(::kill(helper, SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 30s));
    // The left-behind sleep keeps the socket open, so only noticing the process's end can finish
    // within 10 s, well under the two-minute deadline.
    EXPECT_LT(timer.elapsed(), 10'000) << "noticed by the deadline only";
    EXPECT_EQ(result->outcome, TextRecognizer::Outcome::Failed);
    EXPECT_FALSE(children().contains(helper));
}

} // namespace
