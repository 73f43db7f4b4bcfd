// A paste into a terminal on a real X server: Debian's xterm, in front when the larkspool
// program's hot key opens the history, and Return pressed there, all by outside clients.
#include "HistoryWindowX11Fixture.h"
#include "LarkspoolRun.h"
#include "support/OutsideClient.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <list>

using namespace std::chrono_literals;

namespace {
const QString terminalTitle = QStringLiteral("Larkspool terminal");

// xterm running cat into a file, which gets every byte typed or pasted at once.
class XtermWritingTo
{
public:
    explicit XtermWritingTo(QString file)
        : m_file(std::move(file))
    {
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("xterm"),
                        {QStringLiteral("-T"), terminalTitle, QStringLiteral("-e"),
                         QStringLiteral("sh"), QStringLiteral("-c"),
                         QStringLiteral("stty -icanon; exec cat > \"$0\""), m_file});
    }
    ~XtermWritingTo()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    XtermWritingTo(const XtermWritingTo &) = delete;
    XtermWritingTo &operator=(const XtermWritingTo &) = delete;

    QByteArray received() const
    {
        QFile file(m_file);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QString m_file;
    QProcess m_process;
};
} // namespace

TEST(TerminalPasteX11, AnEntryPastedIntoXtermArrivesAndLaterCopiesAreStillCaptured)
{
    QTemporaryDir home;
    LarkspoolRun app(home);
    const auto output = [&app] { return app.lines().join(u'\n').toStdString(); };
    ASSERT_TRUE(app.waitUntilReady());
    const QString captured = QStringLiteral("New clipboard item: text");
    const QByteArray text = "echo pasted by Larkspool";
    {
        const XclipCopy copy(QStringLiteral("UTF8_STRING"), text);
        ASSERT_TRUE(app.waitForLine(captured)) << output();
    }

    XtermWritingTo xterm(home.filePath(QStringLiteral("typed")));
    ASSERT_TRUE(waitUntil([] { return activeWindowName() == terminalTitle; }, 10s))
        << "xterm did not come up focused";
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")}));
    ASSERT_TRUE(
        waitUntil([] { return activeWindowName() == QStringLiteral("Clipboard History"); }, 10s))
        << output();
    // The first Down selects the newest entry.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"),
                         QStringLiteral("Down"), QStringLiteral("Return")}));

    EXPECT_TRUE(waitUntil([&] { return xterm.received().contains(text); }, 10s))
        << "xterm got: " << xterm.received().toStdString() << "\n"
        << output();
    EXPECT_EQ(xterm.received(), text);
    ASSERT_TRUE(app.waitForLine(QStringLiteral("Simulated Cmd+V paste completed"))) << output();
    EXPECT_TRUE(app.lines().contains(QStringLiteral("Pasting into a terminal with Shift+Insert")));
    EXPECT_EQ(readPrimarySelection(QStringLiteral("UTF8_STRING")), text);

    // Neither the paste's clipboard write nor its PRIMARY selection became an entry, and the
    // next copy is taken as ever. Capture stays paused for a moment after the keystroke, and a
    // copy within it is let pass: copies follow one another until one is taken.
    std::list<XclipCopy> later;
    const bool laterCaptured = waitUntil(
        [&] {
            later.emplace_back(QStringLiteral("UTF8_STRING"),
                               "a later copy " + QByteArray::number(later.size()));
            return app.waitForLine(captured, 2, 1s);
        },
        10s);
    EXPECT_TRUE(laterCaptured) << output();
    EXPECT_EQ(app.lines().count(captured), 2) << output();
}
