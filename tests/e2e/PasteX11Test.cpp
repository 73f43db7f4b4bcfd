#include "model/ClipboardItemManager.h"
#include "paste/PasteController.h"
#include "platform/clipboard/Pasteboard.h"
#include "platform/core/Clock.h"
#include "platform/core/Scheduler.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/KeystrokeSender.h"
#include "platform/desktop/Workspace.h"
#include "support/FakeHistoryStore.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Waits until a window of the process is in front and gives its application.
std::optional<RunningApplication> waitForFront(Workspace &workspace, qint64 pid)
{
    std::optional<RunningApplication> front;
    waitUntil(
        [&] {
            front = workspace.frontmostApplication();
            return front && front->pid == pid;
        },
        10s);
    return front && front->pid == pid ? front : std::nullopt;
}

} // namespace

// The whole paste against a real desktop: another application's text field was in front when
// the history window appeared, and the chosen entry ends up typed into that field.
TEST(PasteX11, PastedTextEndsUpInTheFieldOfThePreviousApplication)
{
    ASSERT_TRUE(KeystrokeSender::shared().isTrusted()) << "the X server has no XTest";
    Workspace &workspace = Workspace::shared();

    QProcess otherApplication;
    otherApplication.setProcessChannelMode(QProcess::SeparateChannels);
    otherApplication.start(QStringLiteral(TEXT_FIELD_WINDOW), {});
    ASSERT_TRUE(otherApplication.waitForStarted());
    const std::optional<RunningApplication> target
        = waitForFront(workspace, otherApplication.processId());
    ASSERT_TRUE(target) << "the other application's window did not come to the front";

    // The history window takes the front, as it does when the hot key shows it.
    QWidget historyWindow;
    historyWindow.setWindowTitle(QStringLiteral("Larkspool history"));
    historyWindow.resize(300, 200);
    historyWindow.show();
    historyWindow.activateWindow();
    ASSERT_TRUE(waitForFront(workspace, QCoreApplication::applicationPid()));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    UserDefaults defaults(folder.filePath(QStringLiteral("larkspool.conf")));
    ClipboardItemManager manager({folder.filePath(QStringLiteral("data")),
                                  [](const QString &) {
                                      return ClipboardItemManager::OpenedStore {
                                          std::make_unique<FakeHistoryStore>()};
                                  },
                                  defaults, Clock::system()});
    std::optional<bool> capturePaused;
    PasteController controller({manager, Pasteboard::general(), workspace,
                                KeystrokeSender::shared(), Scheduler::main(), Clock::system(),
                                [&capturePaused](bool paused) { capturePaused = paused; }});

    ClipboardItem::Fields fields;
    fields.id = QUuid::createUuid();
    fields.timestamp = QDateTime::currentDateTimeUtc();
    fields.stringValue = QStringLiteral("Pasted by Larkspool — ünïcode");
    const ClipboardItem item(std::move(fields));
    // The history window stays in front, so only the paste's activation brings the other
    // application back before Ctrl+V.
    int hides = 0;
    controller.pasteItem(item, target, [&hides] { ++hides; });
    EXPECT_EQ(hides, 1);
    EXPECT_TRUE(controller.isPasting());
    EXPECT_EQ(capturePaused, true);

    // The other application reads the clipboard from this process, so events keep running here.
    QByteArray printed;
    const bool typed = waitUntil(
        [&] {
            printed += otherApplication.readAllStandardOutput();
            return printed.split('\n').contains(item.stringValue.utf8());
        },
        10s);
    EXPECT_TRUE(typed) << "the field shows: " << printed.toStdString();
    EXPECT_TRUE(waitUntil([&controller] { return !controller.isPasting(); }));
    EXPECT_EQ(capturePaused, false);

    otherApplication.kill();
    otherApplication.waitForFinished();
}
