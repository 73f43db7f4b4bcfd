/*
 * Exercises LaunchAtLogin against a temporary home. The fixture points XDG_CONFIG_HOME and
 * XDG_CONFIG_DIRS into a QTemporaryDir, so the user's autostart entry lives under config/autostart
 * and the system's under system/autostart. Each test builds a LaunchAtLogin from an
 * AutostartEntry, flips or reads its switch, and then checks the entry's bytes, the
 * isEnabledChanged values ChangeRecorder collects, and the lines printed to stdout. Separate tests
 * cover programToStart, which picks the path to start, and followRunningProgram, which points an
 * enabled user entry at the running copy.
 */
#include "app/LaunchAtLogin.h"

#include "support/ScopedEnvironment.h"
#include "support/StdoutCapture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// A program path with every kind of character the Exec rules treat specially.
const QString programPath = QStringLiteral("/opt/Lark \"Spool\"/$HOME/100%/larkspool");
// The expected Exec line for programPath: the path is quoted, its quotes and dollar are escaped
// with a doubled backslash, and its percent is doubled.
const QByteArray execLine = "Exec=\"/opt/Lark \\\\\"Spool\\\\\"/\\\\$HOME/100%%/larkspool\"";

// The values a switch announces, in order.
struct ChangeRecorder
{
    // Connects with the member context as receiver, so the lambda capturing this is disconnected
    // when the recorder is destroyed.
    explicit ChangeRecorder(LaunchAtLogin &launch)
    {
        QObject::connect(&launch, &LaunchAtLogin::isEnabledChanged, &context,
                         [this](bool enabled) { values.append(enabled); });
    }
    QObject context;
    QList<bool> values;
};

class LaunchAtLoginTest : public ::testing::Test
{
protected:
    // The user autostart entry's path under the fixture's XDG_CONFIG_HOME.
    QString entryFile() const
    {
        return home.filePath(QStringLiteral("config/autostart/larkspool.desktop"));
    }
    QByteArray entryContents() const
    {
        QFile file(entryFile());
        // Gives an empty array when the file is missing, so a removed entry compares as empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeEntry(const QByteArray &contents) const
    {
        // Creates the autostart folder first, since the fixture's home starts empty.
        QDir().mkpath(QFileInfo(entryFile()).absolutePath());
        QFile file(entryFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    static AutostartEntry entry()
    {
        return AutostartEntry(QStringLiteral("larkspool"), QStringLiteral("Larkspool"), programPath,
                              QStringLiteral("larkspool"));
    }

    QTemporaryDir home;
    // Declared after home, because members are initialised in declaration order and this one takes
    // home's path.
    ScopedEnvironment configHome {"XDG_CONFIG_HOME",
                                  QFile::encodeName(home.filePath(QStringLiteral("config")))};
    ScopedEnvironment configDirs {"XDG_CONFIG_DIRS",
                                  QFile::encodeName(home.filePath(QStringLiteral("system")))};
};
} // namespace

TEST_F(LaunchAtLoginTest, SwitchingOnAndOffWritesAndRemovesTheEntry)
{
    LaunchAtLogin launch(entry());
    EXPECT_FALSE(launch.isEnabled());
    ChangeRecorder changes(launch);

    StdoutCapture output;
    launch.setEnabled(true);
    EXPECT_TRUE(launch.isEnabled());
    const QByteArray contents = entryContents();
    EXPECT_TRUE(contents.startsWith("[Desktop Entry]\n")) << contents.toStdString();
    EXPECT_TRUE(contents.contains("\n" + execLine + "\n")) << contents.toStdString();
    EXPECT_TRUE(contents.contains("\nX-GNOME-Autostart-enabled=true\n"));
    // A new switch reads the state back from the entry.
    EXPECT_TRUE(LaunchAtLogin(entry()).isEnabled());

    launch.setEnabled(false);
    EXPECT_FALSE(launch.isEnabled());
    EXPECT_FALSE(QFile::exists(entryFile()));
    EXPECT_FALSE(LaunchAtLogin(entry()).isEnabled());

    // Each real change is announced once, in order.
    EXPECT_EQ(changes.values, (QList<bool> {true, false}));
    // Successful writes print nothing.
    EXPECT_TRUE(output.lines().isEmpty());
}

TEST_F(LaunchAtLoginTest, WritingTheSameValueActsOnlyWhenTheEntryDisagrees)
{
    // An entry that starts another program still reads as enabled.
    writeEntry("[Desktop Entry]\nExec=/somewhere/else\n");
    LaunchAtLogin launch(entry());
    EXPECT_TRUE(launch.isEnabled());
    ChangeRecorder changes(launch);

    // Agreeing: the user's entry stays as it is.
    launch.setEnabled(true);
    EXPECT_EQ(entryContents(), QByteArray("[Desktop Entry]\nExec=/somewhere/else\n"));

    // The entry was hidden behind the switch's back: the same value writes it again.
    writeEntry("[Desktop Entry]\nExec=/somewhere/else\nHidden=true\n");
    // The hidden entry makes the file disagree with the switch, so the same value rewrites it with
    // this program's Exec line. No change is announced, since isEnabled stayed true.
    launch.setEnabled(true);
    EXPECT_TRUE(entryContents().contains(execLine));
    EXPECT_TRUE(changes.values.isEmpty());
}

TEST_F(LaunchAtLoginTest, RefusedRegistrationTurnsTheSwitchBack)
{
    // A plain file where the autostart folder belongs: the entry cannot be written.
    QDir().mkpath(home.filePath(QStringLiteral("config")));
    // A plain file named autostart means the folder cannot be made there.
    QFile blocker(home.filePath(QStringLiteral("config/autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    LaunchAtLogin launch(entry());
    ChangeRecorder changes(launch);
    StdoutCapture output;
    launch.setEnabled(true);
    const QStringList lines = output.lines();
    // Exactly one failure line, with a reason added after the prefix.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Failed to update Launch at Login status: ")));
    EXPECT_GT(lines[0].size(), QStringLiteral("Failed to update Launch at Login status: ").size());

    // The switch shows the request until the main loop turns, then the real state.
    EXPECT_TRUE(launch.isEnabled());
    // waitUntil turns the event loop until the switch reports the real off state. Both the
    // requested true and the corrected false are announced.
    EXPECT_TRUE(waitUntil([&] { return !launch.isEnabled(); }));
    EXPECT_EQ(changes.values, (QList<bool> {true, false}));
}

TEST_F(LaunchAtLoginTest, SystemEntryStartsEnabledAndIsHiddenWhenSwitchedOff)
{
    const QString systemEntry = home.filePath(QStringLiteral("system/autostart/larkspool.desktop"));
    QDir().mkpath(QFileInfo(systemEntry).absolutePath());
    QFile file(systemEntry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nExec=/usr/bin/larkspool\n");
    file.close();

    LaunchAtLogin launch(entry());
    EXPECT_TRUE(launch.isEnabled());
    launch.setEnabled(false);
    // The system file stays. Switching off writes a user entry with Hidden=true that masks it, and
    // a new switch reads off.
    EXPECT_TRUE(entryContents().contains("\nHidden=true\n"));
    EXPECT_TRUE(QFile::exists(systemEntry));
    EXPECT_FALSE(LaunchAtLogin(entry()).isEnabled());
}

TEST(LaunchAtLoginProgram, AnInstalledProgramIsStartedByItsInstalledPath)
{
    // A prefix reached through a link to a versioned folder, as stow or an upgrade leaves it.
    QTemporaryDir root;
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("larkspool-0.1/bin"))));
    QFile program(root.filePath(QStringLiteral("larkspool-0.1/bin/larkspool")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("larkspool-0.1")),
                            root.filePath(QStringLiteral("current"))));
    // running is the resolved path under larkspool-0.1, while installed goes through the current
    // link to the same file.
    const QString running = QFileInfo(program).canonicalFilePath();
    const QString installed = root.filePath(QStringLiteral("current/bin/larkspool"));
    // Builds a menu entry holding only a TryExec value.
    const auto entryNaming = [](const QString &tryExec) {
        DesktopEntry entry;
        entry.tryExec = tryExec;
        return std::optional(entry);
    };

    // Here programToStart returns the entry's TryExec only when it leads to the running file. A
    // different program, no entry, a bare name or a missing path each give back the running path.
    EXPECT_EQ(LaunchAtLogin::programToStart(running, entryNaming(installed)), installed);
    // A program of the build tree, or one the menu entry does not name, starts itself.
    const QString other = root.filePath(QStringLiteral("build/larkspool"));
    EXPECT_EQ(LaunchAtLogin::programToStart(other, entryNaming(installed)), other);
    EXPECT_EQ(LaunchAtLogin::programToStart(running, std::nullopt), running);
    EXPECT_EQ(LaunchAtLogin::programToStart(running, entryNaming(QStringLiteral("larkspool"))),
              running);
    EXPECT_EQ(LaunchAtLogin::programToStart(
                  running, entryNaming(root.filePath(QStringLiteral("gone/larkspool")))),
              running);
}

TEST_F(LaunchAtLoginTest, AtStartAnEntryOfAnotherCopyIsPointedAtTheRunningOneWhileTheSwitchIsOn)
{
    // The running program, a link to it, and another copy, as a build folder leaves one.
    QTemporaryDir programs;
    // Creates an empty file at the path, with its folders, and returns the path.
    const auto makeProgram = [&](const QString &relativePath) {
        const QString path = programs.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    };
    const QString running = makeProgram(QStringLiteral("installed/bin/larkspool"));
    const QString otherCopy = makeProgram(QStringLiteral("build-release/larkspool"));
    const QString link = programs.filePath(QStringLiteral("larkspool-link"));
    ASSERT_TRUE(QFile::link(running, link));
    const AutostartEntry runningEntry(QStringLiteral("larkspool"), QStringLiteral("Larkspool"),
                                      running, QStringLiteral("larkspool"));
    // The Exec line AutostartEntry would write for one program, so expectations use the same
    // quoting.
    const auto exec = [](const QString &program) {
        return "Exec=" + AutostartEntry::execValue({program}).toUtf8() + '\n';
    };
    const QByteArray entryStart = "[Desktop Entry]\nType=Application\n";

    // rewritten marks the only entries followRunningProgram changes: those left enabled whose Exec
    // is in the written form and names a program other than this one, even one that is gone.
    // Entries for this copy, through a link too, hidden ones, GNOME-disabled ones, hand-written
    // commands and unbalanced quotes are kept.
    const struct
    {
        const char *what;
        QByteArray contents;
        bool rewritten;
    } cases[] = {
        {"another copy", entryStart + exec(otherCopy), true},
        {"a copy that is gone", entryStart + exec(programs.filePath(QStringLiteral("gone"))), true},
        {"this copy", entryStart + exec(running), false},
        {"this copy through a link", entryStart + exec(link), false},
        {"switched off", entryStart + exec(otherCopy) + "Hidden=true\n", false},
        {"switched off for GNOME",
         entryStart + exec(otherCopy) + "X-GNOME-Autostart-enabled=false\n", false},
        {"a command written by hand", entryStart + "Exec=env A=1 " + otherCopy.toUtf8() + '\n',
         false},
        {"an unreadable command", entryStart + "Exec=\"" + otherCopy.toUtf8() + '\n', false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeEntry(c.contents);
        // A fresh switch in each case reads the entry just written.
        LaunchAtLogin launch(runningEntry);
        StdoutCapture output;
        launch.followRunningProgram();
        if (c.rewritten) {
            EXPECT_TRUE(entryContents().contains("\n" + exec(running))) << entryContents().data();
            EXPECT_EQ(output.lines(),
                      QStringList {QStringLiteral("Launch at Login now starts ") + running});
            EXPECT_TRUE(LaunchAtLogin(runningEntry).isEnabled());
        } else {
            // Kept entries stay byte for byte, and nothing is printed.
            EXPECT_EQ(entryContents(), c.contents);
            EXPECT_TRUE(output.lines().isEmpty());
        }
    }

    // An entry of the system's own is left to it.
    ASSERT_TRUE(QFile::remove(entryFile()));
    const QString systemEntry = home.filePath(QStringLiteral("system/autostart/larkspool.desktop"));
    QDir().mkpath(QFileInfo(systemEntry).absolutePath());
    QFile file(systemEntry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(entryStart + exec(otherCopy));
    file.close();
    LaunchAtLogin launch(runningEntry);
    ASSERT_TRUE(launch.isEnabled());
    // Only the system entry exists and the switch reads on, yet following writes no user entry
    // beside it.
    launch.followRunningProgram();
    EXPECT_FALSE(QFile::exists(entryFile()));
}
