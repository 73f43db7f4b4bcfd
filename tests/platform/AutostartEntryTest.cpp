/*
 * Checks an autostart desktop entry in three ways: how program arguments become a quoted Exec
 * value and are parsed back, how enable and disable write, hide or remove the per-user file, and
 * how the enabled state is read from whichever file is in force. The fixture points
 * XDG_CONFIG_HOME and XDG_CONFIG_DIRS at two folders inside one temporary directory. The user copy
 * therefore lives under config/autostart and a system copy under system/autostart. Member order
 * matters: home is built before the two environment overrides that take its paths, and entry is
 * built last, once the variables already name the temporary tree.
 */
#include "platform/desktop/AutostartEntry.h"

#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Gives each test its own user and system configuration folders.
class AutostartEntryTest : public ::testing::Test
{
protected:
    // This is where the entry is expected for the current user, under the redirected
    // XDG_CONFIG_HOME. The first fixture test checks that entry.filePath() equals it.
    QString userFile() const
    {
        return home.filePath(QStringLiteral("config/autostart/larkspool.desktop"));
    }
    // Uses the same file name inside the folder XDG_CONFIG_DIRS names, standing for a copy
    // installed for all users.
    QString systemFile() const
    {
        return home.filePath(QStringLiteral("system/autostart/larkspool.desktop"));
    }

    // Parent folders are created first because QFile::open does not create them. ASSERT_TRUE
    // inside a void helper returns only from the helper, so the calling test carries on after a
    // failed open.
    static void writeFile(const QString &path, const QByteArray &contents)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    // Returns an empty array when the file cannot be opened, so a missing file and an empty file
    // compare alike.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir home;
    ScopedEnvironment configHome {"XDG_CONFIG_HOME",
                                  QFile::encodeName(home.filePath(QStringLiteral("config")))};
    ScopedEnvironment configDirs {"XDG_CONFIG_DIRS",
                                  QFile::encodeName(home.filePath(QStringLiteral("system")))};
    // The display name, executable and icon reappear as Name, Exec and Icon in the written file.
    // The space in the executable path is what makes the written Exec value quoted.
    AutostartEntry entry {QStringLiteral("larkspool"), QStringLiteral("Larkspool"),
                          QStringLiteral("/opt/Lark Spool/larkspool"), QStringLiteral("larkspool")};
};
} // namespace

// Each case is checked both ways: execValue must turn the one argument into exactly the given Exec
// text, and execArguments must parse that text back to the one argument.
TEST(AutostartEntryExec, ArgumentsAreQuotedAndEscapedByTheDesktopEntryRulesAndReadBack)
{
    const struct
    {
        QString argument;
        QString exec;
    } cases[] = {
        {QStringLiteral("/usr/bin/larkspool"), QStringLiteral("/usr/bin/larkspool")},
        {QStringLiteral("/opt/My Apps/larkspool"), QStringLiteral("\"/opt/My Apps/larkspool\"")},
        // Inside quotes " ` $ \ take a backslash, and every backslash is then doubled as in any
        // string value of a desktop file.
        {QStringLiteral("/opt/a\"b"), QStringLiteral("\"/opt/a\\\\\"b\"")},
        {QStringLiteral("/opt/$HOME/x"), QStringLiteral("\"/opt/\\\\$HOME/x\"")},
        {QStringLiteral("/opt/`id`"), QStringLiteral("\"/opt/\\\\`id\\\\`\"")},
        {QStringLiteral("/opt/a\\b"), QStringLiteral("\"/opt/a\\\\\\\\b\"")},
        {QStringLiteral("/opt/it's"), QStringLiteral("\"/opt/it's\"")},
        {QStringLiteral("/opt/a;b&c|d"), QStringLiteral("\"/opt/a;b&c|d\"")},
        // % starts a field code, quoted or not.
        {QStringLiteral("/opt/100%/x"), QStringLiteral("/opt/100%%/x")},
        {QStringLiteral("/opt/100% sure"), QStringLiteral("\"/opt/100%% sure\"")},
        {QStringLiteral("/opt/line\nbreak"), QStringLiteral("\"/opt/line\\nbreak\"")},
        {QStringLiteral("/opt/tab\tx"), QStringLiteral("\"/opt/tab\\tx\"")},
        {QStringLiteral("/opt/ünï"), QStringLiteral("/opt/ünï")},
        {QString(), QStringLiteral("\"\"")},
    };
    // Worked example: the argument /opt/a"b needs quoting. Inside the quotes the " takes a
    // backslash, giving a\"b, and that backslash is then doubled, giving a\\"b, which the C++
    // literal spells with four backslashes. In the same way, a % becomes %% whether or not the
    // value is quoted, an empty argument becomes a pair of quotes, and non-ASCII letters stay
    // unquoted.
    for (const auto &c : cases) {
        EXPECT_EQ(AutostartEntry::execValue({c.argument}), c.exec) << c.argument.toStdString();
        EXPECT_EQ(AutostartEntry::execArguments(c.exec), QStringList {c.argument})
            << c.exec.toStdString();
    }
    // Several arguments are joined by single spaces, and each one is quoted only if it needs it on
    // its own.
    EXPECT_EQ(AutostartEntry::execValue({QStringLiteral("/bin/a b"), QStringLiteral("--x")}),
              QStringLiteral("\"/bin/a b\" --x"));

    // Commands written by hand.
    const struct
    {
        QString exec;
        // nullopt stands for text that cannot be parsed, which differs from an empty list for an
        // empty Exec value.
        std::optional<QStringList> arguments;
    } written[] = {
        {QStringLiteral("larkspool --hidden %U"),
         QStringList {QStringLiteral("larkspool"), QStringLiteral("--hidden"),
                      QStringLiteral("%U")}},
        {QStringLiteral("env  A=1\\t/usr/bin/larkspool"),
         QStringList {QStringLiteral("env"), QStringLiteral("A=1"),
                      QStringLiteral("/usr/bin/larkspool")}},
        // \s is a space, and so separates arguments.
        {QStringLiteral("/opt/My\\sApps/larkspool"),
         QStringList {QStringLiteral("/opt/My"), QStringLiteral("Apps/larkspool")}},
        {QStringLiteral("\"/opt/a \\\\q\""), QStringList {QStringLiteral("/opt/a \\q")}},
        {QString(), QStringList {}},
        {QStringLiteral("\"/opt/no closing quote"), std::nullopt},
    };
    // The hand-written cases show what the parser does. A field code such as %U is kept as an
    // ordinary argument, a run of spaces makes no empty argument, and the \t and \s escapes split
    // arguments like a space. An unclosed quote gives nullopt, while an empty value gives an empty
    // list.
    for (const auto &c : written)
        EXPECT_EQ(AutostartEntry::execArguments(c.exec), c.arguments) << c.exec.toStdString();
}

// Enabling writes the whole entry, with Exec quoted because of the space in the path and the
// enabled key set to true. With no system copy present, disabling deletes the user file outright.
TEST_F(AutostartEntryTest, EnableWritesTheEntryAndDisableRemovesIt)
{
    // filePath already names the user copy before any file exists.
    EXPECT_EQ(entry.filePath(), userFile());
    EXPECT_FALSE(entry.isEnabled());

    QString error;
    ASSERT_TRUE(entry.enable(&error)) << error.toStdString();
    EXPECT_EQ(readFile(userFile()),
              QByteArray("[Desktop Entry]\n"
                         "Type=Application\n"
                         "Name=Larkspool\n"
                         "Exec=\"/opt/Lark Spool/larkspool\"\n"
                         "Icon=larkspool\n"
                         "Terminal=false\n"
                         "X-GNOME-Autostart-enabled=true\n"));
    EXPECT_TRUE(entry.isEnabled());

    ASSERT_TRUE(entry.disable(&error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(userFile()));
    EXPECT_FALSE(entry.isEnabled());
    // Disabling what is not there is no failure.
    EXPECT_TRUE(entry.disable(&error));
}

// Each case overwrites the user file and reads isEnabled again. Only keys of the [Desktop Entry]
// group count: Hidden=true in an action group is ignored. Spaces around = are accepted, and either
// Hidden=true or X-GNOME-Autostart-enabled=false turns the entry off. A file with no [Desktop
// Entry] group reads as disabled, as do an empty file and a group holding only a line that is no
// key.
TEST_F(AutostartEntryTest, StatusReadsTheEntryInForce)
{
    const struct
    {
        const char *contents;
        bool enabled;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=larkspool\n", true},
        {"# comment\n\n[Desktop Entry]\nExec=larkspool\n[Desktop Action x]\nHidden=true\n", true},
        {"[Desktop Entry]\nExec=larkspool\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=larkspool\nHidden = true\n", false},
        {"[Desktop Entry]\nExec=larkspool\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nExec=larkspool\nHidden=false\nX-GNOME-Autostart-enabled=true\n", true},
        {"Exec=larkspool\n", false},
        {"[Other]\nExec=larkspool\n", false},
        {"[Desktop Entry]\nthis line is no entry\n", false},
        {"", false},
    };
    for (const auto &c : cases) {
        writeFile(userFile(), c.contents);
        EXPECT_EQ(entry.isEnabled(), c.enabled) << c.contents;
    }
}

// With only a system copy present the entry reads as enabled. Disable leaves that file in place
// and writes a minimal user file with Hidden=true that overrides it. Enabling again must bring the
// state back to enabled.
TEST_F(AutostartEntryTest, SystemEntryIsHiddenInsteadOfRemoved)
{
    writeFile(systemFile(), "[Desktop Entry]\nType=Application\nExec=/usr/bin/larkspool\n");
    EXPECT_TRUE(entry.isEnabled());

    QString error;
    ASSERT_TRUE(entry.disable(&error)) << error.toStdString();
    EXPECT_EQ(readFile(userFile()),
              QByteArray("[Desktop Entry]\nType=Application\nName=Larkspool\nHidden=true\n"));
    EXPECT_FALSE(entry.isEnabled());
    EXPECT_TRUE(QFile::exists(systemFile()));

    ASSERT_TRUE(entry.enable(&error)) << error.toStdString();
    EXPECT_TRUE(entry.isEnabled());
}

// Because config/autostart is a regular file, no entry can be written inside it. enable must
// return false with a non-empty message and leave the state disabled.
TEST_F(AutostartEntryTest, UnwritableFolderGivesTheFileError)
{
    // A plain file where the autostart folder belongs.
    writeFile(home.filePath(QStringLiteral("config/autostart")), "x");
    QString error;
    EXPECT_FALSE(entry.enable(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(entry.isEnabled());
}
