// Showing a file without a file manager service on the session bus: the folder opener's own
// answer decides whether anything opened.
#include "platform/desktop/FreedesktopFileManager.h"

#include "support/ManualScheduler.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
// Fixture: a folder whose name holds a quote, $() and spaces, with an empty report.txt inside. The
// session bus address points nowhere, so no file manager service can answer.
class FreedesktopFileManagerTest : public ::testing::Test
{
protected:
    // The folder and file are made before each test so showItem has a real file to reveal. The
    // temporary QFile closes as it is destroyed.
    FreedesktopFileManagerTest()
    {
        QDir().mkpath(folder);
        QFile(file).open(QIODevice::WriteOnly);
    }

    // An opener named xdg-open that notes its arguments, then runs body.
    QString writeOpener(const QString &name, const QByteArray &body) const
    {
        // Each opener gets its own subfolder, so the arguments file one case writes cannot be read
        // by another.
        const QString path = dir.filePath(name + QStringLiteral("/xdg-open"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // The script writes each argument on its own line to a file beside itself, named with
        // .arguments appended, before body runs. So the arguments can be checked even when body
        // kills the shell.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.arguments\"\n" + body + '\n');
        script.close();
        // Without the owner execute bit the script could not be started as a program.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        return path;
    }
    // Returns an empty string when the opener never ran and wrote no arguments file.
    static QString argumentsOf(const QString &opener)
    {
        QFile arguments(opener + QStringLiteral(".arguments"));
        return arguments.open(QIODevice::ReadOnly) ? QString::fromUtf8(arguments.readAll())
                                                   : QString();
    }

    QTemporaryDir dir;
    // A folder name a shell would read as commands.
    const QString folder = dir.filePath(QStringLiteral("it's a $(folder)"));
    const QString file = folder + QStringLiteral("/report.txt");
    // No session bus, so no file manager service.
    ScopedEnvironment bus {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"};
    ManualScheduler scheduler;
};

// Records whether the callback ran and the failure text it passed; a nullopt failure means the
// folder opened.
struct Answer
{
    bool given = false;
    std::optional<QString> failure;
};
} // namespace

// Status 0 is success, statuses 3 and 4 get their own messages, any other status is reported by
// number, and a killed opener counts as a crash. Each case also checks that the opener got the
// folder, not the file, as its only argument.
TEST_F(FreedesktopFileManagerTest, TheOpenersStatusSaysWhetherTheFolderOpened)
{
    const struct
    {
        const char *body;
        std::optional<QString> failure;
    } cases[] = {
        {"exit 0", std::nullopt},
        {"echo 'xdg-open: no method available' >&2; exit 3",
         QStringLiteral("xdg-open found no application to open folders with (status 3)")},
        {"exit 4", QStringLiteral("xdg-open started an application that failed (status 4)")},
        {"exit 9", QStringLiteral("xdg-open ended with status 9")},
        {"kill -KILL $$", QStringLiteral("xdg-open crashed")},
    };
    int number = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        const QString opener = writeOpener(QString::number(++number), c.body);
        // Only folderOpener is set, so the other options keep their defaults.
        FreedesktopFileManager manager(scheduler, {.folderOpener = opener});
        Answer answer;
        manager.showItem(file, [&](const std::optional<QString> &failure) {
            answer = {true, failure};
        });
        ASSERT_TRUE(waitUntil([&] { return answer.given; }, 10s));
        EXPECT_EQ(answer.failure, c.failure);
        // The folder arrives as one argument, never read by a shell.
        EXPECT_EQ(argumentsOf(opener), folder + u'\n');
    }
}

// Nothing exists at the opener path, so it cannot start. The failure message names the package
// that provides it.
TEST_F(FreedesktopFileManagerTest, AMissingOpenerIsNamedWithItsPackage)
{
    FreedesktopFileManager manager(scheduler,
                                   {.folderOpener = dir.filePath(QStringLiteral("none/xdg-open"))});
    Answer answer;
    manager.showItem(file, [&](const std::optional<QString> &failure) {
        answer = {true, failure};
    });
    ASSERT_TRUE(waitUntil([&] { return answer.given; }, 10s));
    EXPECT_EQ(answer.failure, QStringLiteral("xdg-open is not installed (package xdg-utils)"));
}

// The opener sleeps for 2 seconds and openerGrace is 3 seconds. The test waits until the opener
// has started, then drives the grace period through the scheduler. No answer is given at 2999 ms,
// and at 3000 ms exactly one success arrives, while the opener has not yet ended.
TEST_F(FreedesktopFileManagerTest, AnOpenerStillWaitingForItsApplicationAtTheEndOfItsGraceOpenedIt)
{
    // As xdg-open waits for a file manager it started in the foreground.
    const QString opener = writeOpener(QStringLiteral("waiting"), "exec sleep 2 2>/dev/null");
    FreedesktopFileManager manager(scheduler, {.folderOpener = opener, .openerGrace = 3s});
    std::vector<std::optional<QString>> answers;
    manager.showItem(file,
                     [&](const std::optional<QString> &failure) { answers.push_back(failure); });
    ASSERT_TRUE(waitUntil([&] { return !argumentsOf(opener).isEmpty(); }, 10s));
    scheduler.advance(2999ms);
    EXPECT_TRUE(answers.empty());
    scheduler.advance(1ms);
    EXPECT_EQ(answers, (std::vector<std::optional<QString>> {std::nullopt}));
}
