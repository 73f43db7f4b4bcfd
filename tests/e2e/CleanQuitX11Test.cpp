// Quitting the larkspool program once it has recognised the text of a terminal's screenshot, on a
// real X server with a tray: the recognition drew the terminal's characters with the system's
// fonts on a worker thread, and the quit, by a logout's SIGTERM or by the tray menu's Quit, still
// ends cleanly without a word on the error output.
#include "HistoryWindowX11Fixture.h"
#include "LarkspoolRun.h"
#include "TrayHost.h"
#include "support/OutsideClient.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

enum class QuitBy
{
    sigterm,
    trayMenu
};

// Whether the lines tell that the preview's recognition has shown its outcome.
bool showsRecognisedText(const QStringList &lines)
{
    return std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.startsWith(u"[OCR] immediate overlay check ")
            || line.startsWith(u"[OCR] analysis delivered ")
            || line.startsWith(u"[OCR] fallback returned ");
    });
}

class CleanQuitX11 : public ::testing::TestWithParam<QuitBy>
{
};

TEST_P(CleanQuitX11, AfterATerminalsTextWasRecognisedTheQuitPrintsNoWarning)
{
    TrayHost tray;
    ASSERT_TRUE(tray.waitUntilReady()) << "trayer did not take the system tray";
    QTemporaryDir home;
    LarkspoolRun app(home);
    ASSERT_TRUE(app.waitUntilReady());

    QFile fixture(QStringLiteral(LARKSPOOL_SOURCE_DIR "/bench/data/ui-text/terminal-build.png"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    {
        const XclipCopy copy(QStringLiteral("image/png"), fixture.readAll());
        ASSERT_TRUE(app.waitForLine(QStringLiteral("New clipboard item: image")))
            << app.lines().join(u'\n').toStdString();
    }

    // The screenshot previewed, and its text asked for with the preview's Recognise Text
    // button (at the header's right), pressed again until the preview has taken it.
    const std::optional<QString> history = previewNewestEntry();
    ASSERT_TRUE(history) << app.lines().join(u'\n').toStdString();
    const auto recognise = [&] {
        clickInWindow(*history, 462, 128);
        return app.waitForLineStartingWith(QStringLiteral("[OCR] "), 2s);
    };
    ASSERT_TRUE(waitUntil(recognise, 30s)) << app.lines().join(u'\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return showsRecognisedText(app.lines()); }, 60s))
        << app.lines().join(u'\n').toStdString();

    switch (GetParam()) {
    case QuitBy::sigterm:
        ASSERT_TRUE(app.terminate());
        break;
    case QuitBy::trayMenu:
        // The recognised text, the preview and the window closed by Escape, one at a time, then
        // the tray menu's last item.
        ASSERT_TRUE(waitUntil(
            [] {
                xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
                return waitUntil([] { return !visibleWindow(historyTitle).has_value(); }, 1s);
            },
            15s));
        ASSERT_TRUE(waitUntil([] { return larkspoolTrayIcon().has_value(); }, 10s))
            << "no Larkspool icon in the tray";
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"),
                             *larkspoolTrayIcon(), QStringLiteral("10"), QStringLiteral("10"),
                             QStringLiteral("click"), QStringLiteral("3")}));
        ASSERT_TRUE(waitUntil([] { return visibleLarkspoolWindows().size() == 2; }, 10s))
            << "the tray menu did not open";
        ASSERT_TRUE(
            xdotool({QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")}));
        ASSERT_TRUE(app.waitForExit());
        break;
    }
    EXPECT_TRUE(app.exitedCleanly()) << app.lines().join(u'\n').toStdString();
    EXPECT_EQ(app.errorOutput(), QString());
}

INSTANTIATE_TEST_SUITE_P(SigtermOrTrayMenu, CleanQuitX11,
                         ::testing::Values(QuitBy::sigterm, QuitBy::trayMenu),
                         [](const ::testing::TestParamInfo<QuitBy> &info) {
                             return info.param == QuitBy::sigterm ? "Sigterm" : "TrayMenuQuit";
                         });

} // namespace
