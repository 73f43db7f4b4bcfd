// The larkspool program quit by SIGTERM while it recognises the text of a previewed image (the
// pre-analysis starts soon after an image is shown): it ends cleanly with its history saved, the
// recognition engine ends with it, and the engine never loads into Larkspool's own process.
#include "HistoryWindowX11Fixture.h"
#include "LarkspoolRun.h"
#include "support/OutsideClient.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <optional>

using namespace std::chrono_literals;

namespace {

QByteArray procFile(qint64 pid, const QString &name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The child process of pid running the recognition helper, if there is one.
std::optional<qint64> recognizerChild(qint64 pid)
{
    const QStringList tasks = QDir(QStringLiteral("/proc/%1/task").arg(pid))
                                  .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        const QList<QByteArray> children
            = procFile(pid, QStringLiteral("task/%1/children").arg(task)).simplified().split(' ');
        for (const QByteArray &child : children) {
            if (!child.isEmpty()
                && procFile(child.toLongLong(), QStringLiteral("cmdline"))
                       .contains("larkspool-text-recognizer"))
                return child.toLongLong();
        }
    }
    return std::nullopt;
}

// Whether any library of the recognition engine is mapped into the process.
bool mapsRecognitionEngine(qint64 pid)
{
    const QByteArray maps = procFile(pid, QStringLiteral("maps"));
    return maps.contains("libtesseract") || maps.contains("libleptonica")
        || maps.contains("libcurl");
}

TEST(QuitDuringRecognitionX11, SigtermWhileAnImageIsRecognisedEndsCleanlyWithTheHistorySaved)
{
    QTemporaryDir home;
    // A 4K screenshot of a settings window: its recognition takes seconds.
    QFile fixture(QStringLiteral(LARKSPOOL_SOURCE_DIR "/bench/data/ui-text/light-12px-4k.png"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray png = fixture.readAll();

    auto app = std::make_unique<LarkspoolRun>(home);
    ASSERT_TRUE(app->waitUntilReady());
    EXPECT_FALSE(mapsRecognitionEngine(app->pid())) << "loaded before any recognition";
    {
        const XclipCopy copy(QStringLiteral("image/png"), png);
        ASSERT_TRUE(app->waitForLine(QStringLiteral("New clipboard item: image")))
            << app->lines().join(u'\n').toStdString();
    }

    // The image previewed.
    const std::optional<QString> history = previewNewestEntry();
    ASSERT_TRUE(history) << app->lines().join(u'\n').toStdString();

    // The pre-analysis runs the engine, in a process of its own.
    std::optional<qint64> engine;
    ASSERT_TRUE(waitUntil([&] { return (engine = recognizerChild(app->pid())).has_value(); }, 20s))
        << "no recognition started\n"
        << app->lines().join(u'\n').toStdString();
    EXPECT_FALSE(mapsRecognitionEngine(app->pid()));

    ASSERT_TRUE(app->terminate());
    EXPECT_TRUE(app->exitedCleanly()) << app->errorOutput().toStdString();
    EXPECT_TRUE(
        waitUntil([&] { return !QDir(QStringLiteral("/proc/%1").arg(*engine)).exists(); }, 10s))
        << "the engine outlived Larkspool";

    // The image is still in the history at the next start.
    app = std::make_unique<LarkspoolRun>(home);
    EXPECT_TRUE(app->waitForLine(QStringLiteral("Loaded 1 items from disk")))
        << app->lines().join(u'\n').toStdString();
}

} // namespace
