// cmake --install: the program with its helper, its desktop entry and its icon, under a prefix of
// any name.
#include "app/LaunchAtLogin.h"
#include "platform/desktop/AutostartEntry.h"
#include "platform/desktop/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TEST(Install, PutsTheProgramItsHelperItsMenuEntryAndItsIconUnderThePrefix)
{
    QTemporaryDir root;
    // Characters the desktop entry has to quote or escape.
    const QString prefix = root.filePath(QStringLiteral("Lark spool $HOME 100%"));
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral("cmake"),
                  {QStringLiteral("--install"),
                   QFileInfo(QStringLiteral(LARKSPOOL_BINARY)).absolutePath(),
                   QStringLiteral("--prefix"), prefix});
    ASSERT_TRUE(install.waitForFinished(60'000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    const QString program = prefix + QStringLiteral("/bin/larkspool");
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    EXPECT_EQ(QFileInfo(program).size(), QFileInfo(QStringLiteral(LARKSPOOL_BINARY)).size());
    // The text-recognition helper goes beside the program, where the program looks for it.
    EXPECT_TRUE(
        QFileInfo(prefix + QStringLiteral("/bin/larkspool-text-recognizer")).isExecutable());
    EXPECT_EQ(
        contentsOf(prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/larkspool.svg")),
        contentsOf(QStringLiteral(LARKSPOOL_SOURCE_DIR "/resources/icons/larkspool.svg")));

    const QString entryPath = prefix + QStringLiteral("/share/applications/larkspool.desktop");
    const auto entry = DesktopEntry::read(entryPath, QStringLiteral("larkspool"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, QStringLiteral("Larkspool"));
    EXPECT_EQ(entry->icon, QStringLiteral("larkspool"));
    EXPECT_EQ(entry->tryExec, program);
    EXPECT_FALSE(entry->noDisplay);
    EXPECT_TRUE(contentsOf(entryPath).contains(
        "\nExec=" + AutostartEntry::execValue({program}).toUtf8() + '\n'))
        << contentsOf(entryPath).toStdString();

    // Run from there, Launch at Login starts the installed program.
    EXPECT_EQ(LaunchAtLogin::programToStart(QFileInfo(program).canonicalFilePath(), entry),
              program);
}
