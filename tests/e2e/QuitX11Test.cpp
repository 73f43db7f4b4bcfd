// Quitting the larkspool program while its history is still being saved, on a real X server.
#include "LarkspoolRun.h"
#include "model/store/SwiftDataClipboardHistoryStore.h"
#include "support/OutsideClient.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A text of 100 MB in lines of ordinary words.
QByteArray hundredMegabyteText()
{
    const QByteArray line = "The quick brown fox jumps over the lazy dog, again and again, in a "
                            "log that never seems to end.\n";
    return line.repeated(100 * 1024 * 1024 / line.size());
}

} // namespace

TEST(LarkspoolQuit, ASmallCopyQueuedBehindA100MBTextIsKeptWithIt)
{
    QTemporaryDir home;
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    LarkspoolRun app(home);
    ASSERT_TRUE(app.waitForLine(QStringLiteral("Larkspool fully initialized")))
        << app.lines().join(u'\n').toStdString() << app.errorOutput().toStdString();

    const QByteArray text = hundredMegabyteText();
    const XclipCopy big(QStringLiteral("UTF8_STRING"), text);
    ASSERT_TRUE(app.waitForLine(QStringLiteral("New clipboard item: text"), 1, 90s))
        << app.lines().join(u'\n').toStdString();
    // The small copy is captured while the long text is still on its way to the disk, and a
    // logout comes right after it.
    const XclipCopy small(QStringLiteral("UTF8_STRING"), "a small copy right before the logout");
    ASSERT_TRUE(app.waitForLine(QStringLiteral("New clipboard item: text"), 2, 20s))
        << app.lines().join(u'\n').toStdString();
    ASSERT_TRUE(app.terminate(40s));
    EXPECT_TRUE(app.exitedCleanly()) << app.lines().join(u'\n').toStdString();

    auto store = SwiftDataClipboardHistoryStore::open(
        home.filePath(QStringLiteral("data/larkspool/clipboard_history.store")));
    ASSERT_TRUE(store) << store.error().description.toStdString();
    const auto items = (*store)->loadAll();
    ASSERT_TRUE(items) << items.error().description.toStdString();
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ(items->at(0).stringValue, QStringLiteral("a small copy right before the logout"));
    // Stored whole as captured: trimmed.
    const auto reader = (*store)->openReader();
    ASSERT_TRUE(reader) << reader.error().description.toStdString();
    const auto stored = (*reader)->content(items->at(1).id);
    ASSERT_TRUE(stored) << stored.error().description.toStdString();
    EXPECT_TRUE(stored->stringValue.utf8() == text.trimmed());
}
