/*
 * Checks the parsing of single desktop entry files and an index that gathers application entries
 * from the XDG data folders, looks them up by id or by window class, and rescans on a miss. The
 * fixture points XDG_DATA_HOME at home and XDG_DATA_DIRS at system1 then system2 under a temporary
 * root, and puts both variables back afterwards. The index receives a ManualScheduler, so the
 * tests alone decide when the rescan interval has passed. The last test builds the X11 services
 * with no X11 connection and expects every query and action to fail.
 */
#include "platform/desktop/DesktopEntryIndex.h"

#include "platform/x11/X11Workspace.h"
#include "platform/x11/XTestKeystrokeSender.h"
#include "support/ManualScheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// ASSERT_TRUE here stops only this helper when the open fails, and the test itself goes on.
void writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(contents);
}

// Builds a visible application entry with the main group, Type=Application, a Name and an Exec.
// The extra lines are appended inside that same group.
QByteArray application(const QByteArray &name, const QByteArray &extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n" + extra;
}

// Points the XDG data folders at a temporary tree for the lifetime of a test.
class DesktopEntryIndexTest : public ::testing::Test
{
protected:
    // Both variables are saved before being overwritten so TearDown can restore them. system1 is
    // listed before system2, which is the precedence the folder test relies on.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        savedHome = qgetenv("XDG_DATA_HOME");
        savedDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath("home")));
        qputenv("XDG_DATA_DIRS",
                QFile::encodeName(root.filePath("system1") + ":" + root.filePath("system2")));
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", savedHome);
        qputenv("XDG_DATA_DIRS", savedDirs);
    }

    // Returns the applications folder of one of the data folders set in SetUp: home, system1 or
    // system2.
    QString applications(const QString &dataDir) const
    {
        return root.filePath(dataDir + "/applications");
    }

    QTemporaryDir root;
    QByteArray savedHome;
    QByteArray savedDirs;
    // Time source handed to each index. Time moves only through advance, so when a rescan is
    // allowed depends on the test alone.
    ManualScheduler clock;
};
} // namespace

// Keys may have spaces around =, \s in a value becomes a space, and a line without = is skipped.
// Only the [Desktop Entry] group is read, so the action's Name and Icon do not replace the main
// ones.
TEST(DesktopEntry, ReadsTheMainGroupOfAnApplication)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("org.example.Editor.desktop");
    writeFile(path,
              "# comment\n"
              "[Desktop Entry]\n"
              "Type = Application\n"
              "Name=Text\\sEditor\n"
              "Name[de]=Texteditor\n"
              "Name[zh_CN]=文本编辑器\n"
              "Name[sr@latin]=Uređivač\n"
              "Icon=accessories-text-editor\n"
              "StartupWMClass=Editor\n"
              "NoDisplay=true\n"
              "broken line without equals\n"
              "\n"
              "[Desktop Action new-window]\n"
              "Name=New Window\n"
              "Icon=other\n");
    const std::optional<DesktopEntry> entry = DesktopEntry::read(path, "org.example.Editor");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->id, "org.example.Editor");
    EXPECT_EQ(entry->path, path);
    EXPECT_EQ(entry->name, "Text Editor");
    EXPECT_EQ(entry->icon, "accessories-text-editor");
    EXPECT_EQ(entry->startupWMClass, "Editor");
    EXPECT_TRUE(entry->noDisplay);

    // Traced locale lookups: de_DE and de_AT.UTF-8 fall back to Name[de], and zh_TW does not take
    // Name[zh_CN]. sr_RS@latin matches Name[sr@latin] while plain sr_RS does not. Anything
    // unmatched gets the unlocalized name.
    const QList<std::pair<QString, QString>> names = {
        {"de_DE", "Texteditor"},  {"de_AT.UTF-8", "Texteditor"}, {"zh_CN", "文本编辑器"},
        {"zh_TW", "Text Editor"}, {"sr_RS@latin", "Uređivač"},   {"sr_RS", "Text Editor"},
        {"C", "Text Editor"},
    };
    for (const auto &[locale, name] : names)
        EXPECT_EQ(entry->localizedName(locale), name) << qPrintable(locale);
}

// read gives nothing for a hidden entry, a type other than Application, a missing Type, a file
// without the main group, binary or empty contents, and a path that does not exist.
TEST(DesktopEntry, SkipsWhatIsNotAVisibleApplication)
{
    QTemporaryDir dir;
    const QList<std::pair<const char *, QByteArray>> cases = {
        {"hidden", application("A", "Hidden=true\n")},
        {"link", "[Desktop Entry]\nType=Link\nName=A\nURL=https://example.org\n"},
        {"no type", "[Desktop Entry]\nName=A\n"},
        {"no main group", "[Other]\nType=Application\nName=A\n"},
        {"binary",
         QByteArray("\x7f"
                    "ELF\x00\x01\x02",
                    7)},
        {"empty", ""},
    };
    for (const auto &[name, contents] : cases) {
        const QString path = dir.filePath(QString::fromLatin1(name) + ".desktop");
        writeFile(path, contents);
        EXPECT_FALSE(DesktopEntry::read(path, "a")) << name;
    }
    EXPECT_FALSE(DesktopEntry::read(dir.filePath("missing.desktop"), "missing"));
}

// Ids come from the path below applications with slashes turned into dashes, so
// kde/dolphin.desktop becomes kde-dolphin and never dolphin. A Hidden copy in an earlier folder
// removes the id even though a later folder holds a visible copy. The visible copy in the earliest
// folder wins for org.example.Both, and the .txt file is not indexed.
TEST_F(DesktopEntryIndexTest, EarlierFoldersHideLaterOnesAndSubfoldersMakeDashedIds)
{
    writeFile(applications("home") + "/org.example.Both.desktop", application("Home copy"));
    writeFile(applications("system1") + "/org.example.Both.desktop", application("System copy"));
    writeFile(applications("home") + "/org.example.Removed.desktop",
              application("Removed", "Hidden=true\n"));
    writeFile(applications("system2") + "/org.example.Removed.desktop", application("Still here"));
    writeFile(applications("system2") + "/kde/dolphin.desktop", application("Dolphin"));
    writeFile(applications("system2") + "/notes.txt", "not an entry");

    DesktopEntryIndex index(clock);
    EXPECT_EQ(index.entry("org.example.Both")->name, "Home copy");
    EXPECT_FALSE(index.entry("org.example.Removed"));
    EXPECT_EQ(index.entry("kde-dolphin")->name, "Dolphin");
    EXPECT_FALSE(index.entry("dolphin"));

    QStringList ids;
    for (const DesktopEntry &entry : index.entries())
        ids.append(entry.id);
    // entries() holds just these two visible ids, in this order. The hidden id and the text file
    // are absent.
    EXPECT_EQ(ids, QStringList({"kde-dolphin", "org.example.Both"}));
}

// Ids are only matched against indexed entries. A relative or absolute path, an id with the
// .desktop suffix, and the empty string all find nothing, even though outside.desktop exists one
// level above the applications folder.
TEST_F(DesktopEntryIndexTest, IdsAreOnlyLookedUpNeverUsedAsPaths)
{
    writeFile(root.filePath("home/outside.desktop"), application("Outside"));
    writeFile(applications("home") + "/inside.desktop", application("Inside"));
    DesktopEntryIndex index(clock);
    for (const char *id : {"../outside", "../outside.desktop", "/tmp/inside", "inside.desktop", ""})
        EXPECT_FALSE(index.entry(id)) << id;
    EXPECT_TRUE(index.entry("inside"));
}

// Lookup by window class ignores case and tries StartupWMClass first. So gnome-terminal maps to
// the entry declaring Gnome-terminal, not to gnome-terminal.desktop. After that it tries the whole
// id or its last dotted part.
TEST_F(DesktopEntryIndexTest, WindowClassMatchesStartupClassFirstThenTheId)
{
    writeFile(applications("home") + "/org.gnome.Calculator.desktop", application("Calculator"));
    writeFile(applications("home") + "/org.example.Terminal.desktop",
              application("Terminal", "StartupWMClass=Gnome-terminal\n"));
    writeFile(applications("home") + "/gnome-terminal.desktop", application("Old Terminal"));
    writeFile(applications("home") + "/firefox.desktop", application("Firefox"));

    DesktopEntryIndex index(clock);
    const QList<std::pair<QString, QString>> cases = {
        {"gnome-terminal", "org.example.Terminal"}, // StartupWMClass beats the id
        {"GNOME-TERMINAL", "org.example.Terminal"},
        {"calculator", "org.gnome.Calculator"}, // last dotted part of the id
        {"Firefox", "firefox"},
        {"org.gnome.calculator", "org.gnome.Calculator"},
    };
    for (const auto &[windowClass, id] : cases) {
        const std::optional<DesktopEntry> entry = index.entryForWindowClass(windowClass);
        ASSERT_TRUE(entry) << qPrintable(windowClass);
        EXPECT_EQ(entry->id, id) << qPrintable(windowClass);
    }
    // An empty class, a middle part of a dotted id and an unknown class all miss.
    for (const char *windowClass : {"", "gnome", "Xmessage"})
        EXPECT_FALSE(index.entryForWindowClass(windowClass)) << windowClass;
}

// The first lookup finds what the constructor scanned. A miss rescans only once rescanInterval has
// passed since the last scan, and a hit never rescans. Traced: the miss after the first advance
// rescans and finds second. After first.desktop is removed and time advances again, the hit on
// first still succeeds. Only the miss on missing triggers the rescan that drops it.
TEST_F(DesktopEntryIndexTest, AMissRescansAtMostOncePerInterval)
{
    writeFile(applications("home") + "/first.desktop", application("First"));
    DesktopEntryIndex index(clock);
    EXPECT_TRUE(index.entry("first"));

    writeFile(applications("system1") + "/second.desktop", application("Second"));
    EXPECT_FALSE(index.entry("second")) << "scanned too soon after the last scan";
    clock.advance(DesktopEntryIndex::rescanInterval);
    EXPECT_TRUE(index.entry("second"));

    // A hit does not rescan: a removed file stays known until a miss after the interval.
    QFile::remove(applications("home") + "/first.desktop");
    clock.advance(DesktopEntryIndex::rescanInterval);
    EXPECT_TRUE(index.entry("first"));
    EXPECT_FALSE(index.entry("missing"));
    EXPECT_FALSE(index.entry("first"));
}

// With no X11 connection, the workspace reports no frontmost application and activate fails. The
// keystroke sender reports itself not trusted and posts nothing.
TEST(X11ServicesWithoutX11, AnswerNothingAndDoNothing)
{
    X11Workspace workspace;
    EXPECT_FALSE(workspace.frontmostApplication());
    EXPECT_FALSE(workspace.activate({1, 1, "a", "A"}));

    XTestKeystrokeSender sender;
    EXPECT_FALSE(sender.isTrusted());
    EXPECT_FALSE(sender.postPaste(PasteKeystroke::controlV));
}
