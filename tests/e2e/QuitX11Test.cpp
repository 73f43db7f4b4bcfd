// Quitting the larkspool program while its history is still being saved, or while a copy or an
// edit is still on its way to the history, on a real X server.
#include "HistoryWindowX11Fixture.h"
#include "LarkspoolRun.h"
#include "model/store/SwiftDataClipboardHistoryStore.h"
#include "support/OutsideClient.h"
#include "support/TestSupport.h"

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

// The texts of the store's entries, newest first, each read whole.
QList<QByteArray> storedTexts(const QTemporaryDir &home)
{
    QList<QByteArray> texts;
    auto store = SwiftDataClipboardHistoryStore::open(
        home.filePath(QStringLiteral("data/larkspool/clipboard_history.store")));
    EXPECT_TRUE(store) << store.error().description.toStdString();
    if (!store)
        return texts;
    const auto items = (*store)->loadAll();
    const auto reader = (*store)->openReader();
    EXPECT_TRUE(items && reader);
    if (!items || !reader)
        return texts;
    for (const ClipboardItem &item : *items) {
        const auto stored = (*reader)->content(item.id);
        EXPECT_TRUE(stored) << stored.error().description.toStdString();
        texts.append(stored ? stored->stringValue.utf8() : QByteArray());
    }
    return texts;
}

// Whether the lines tell of a change dropped at quit.
bool dropsAnything(const QStringList &lines)
{
    return std::any_of(lines.cbegin(), lines.cend(),
                       [](const QString &line) { return line.startsWith(u"Dropped "); });
}

} // namespace

TEST(LarkspoolQuit, ASmallCopyQueuedBehindA100MBTextIsKeptWithIt)
{
    QTemporaryDir home;
    LarkspoolRun app(home);
    ASSERT_TRUE(app.waitUntilReady());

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

    const QList<QByteArray> stored = storedTexts(home);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.at(0), "a small copy right before the logout");
    // Stored whole as captured: trimmed.
    EXPECT_TRUE(stored.at(1) == text.trimmed());
}

// A logout right after a long copy was read, while its entry is still being built (a window of
// seconds for 100 MB): the copy is in the history at the next start.
TEST(LarkspoolQuit, A100MBCopyBeingBuiltWhenTheLogoutComesIsKept)
{
    QTemporaryDir home;
    LarkspoolRun app(home);
    ASSERT_TRUE(app.waitUntilReady());

    const QByteArray text = hundredMegabyteText();
    const XclipCopy big(QStringLiteral("UTF8_STRING"), text);
    ASSERT_TRUE(app.waitForLineStartingWith(QStringLiteral("Detected: Text/URL"), 90s))
        << app.lines().join(u'\n').toStdString();
    ASSERT_TRUE(app.terminate(40s));
    EXPECT_TRUE(app.exitedCleanly()) << app.lines().join(u'\n').toStdString();
    EXPECT_FALSE(dropsAnything(app.lines())) << app.lines().join(u'\n').toStdString();

    const QList<QByteArray> stored = storedTexts(home);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.constFirst() == text.trimmed());
}

// Ctrl+S on an edit of a 100 MB text: the text is read back from the editor in a later step. The
// preview closed by Escape, or a logout, right after it does not lose the save.
class LarkspoolQuitAfterSave : public ::testing::TestWithParam<bool>
{
};

TEST_P(LarkspoolQuitAfterSave, ASaveOfA100MBEditIsKept)
{
    const bool escapeFirst = GetParam();
    QTemporaryDir home;
    LarkspoolRun app(home);
    ASSERT_TRUE(app.waitUntilReady());
    const QByteArray text = hundredMegabyteText();
    {
        const XclipCopy big(QStringLiteral("UTF8_STRING"), text);
        ASSERT_TRUE(app.waitForLine(QStringLiteral("New clipboard item: text"), 1, 90s))
            << app.lines().join(u'\n').toStdString();
    }

    // The entry previewed.
    const std::optional<QString> history = previewNewestEntry();
    ASSERT_TRUE(history) << app.lines().join(u'\n').toStdString();

    // Once the text is laid out, the Edit button (at the preview header's right) takes the edit:
    // a prefix typed at the start, and Ctrl+S. Before that the button, the keys and Ctrl+S do
    // nothing, so they are tried again until the save begins.
    const auto trySave = [&] {
        editAndSave(*history, QStringLiteral("EDITED-"));
        return app.waitForLineStartingWith(QStringLiteral("Saving an edit of entry"), 2s);
    };
    ASSERT_TRUE(waitUntil(trySave, 120s)) << app.lines().join(u'\n').toStdString();
    if (escapeFirst) {
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        ASSERT_TRUE(app.waitForLineStartingWith(QStringLiteral("Saved the edit of entry"), 120s))
            << app.lines().join(u'\n').toStdString();
    }
    ASSERT_TRUE(app.terminate(40s));
    EXPECT_TRUE(app.exitedCleanly()) << app.lines().join(u'\n').toStdString();
    EXPECT_FALSE(dropsAnything(app.lines())) << app.lines().join(u'\n').toStdString();

    const QList<QByteArray> stored = storedTexts(home);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.constFirst() == "EDITED-" + text.trimmed())
        << stored.constFirst().left(40).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EscapeOrLogout, LarkspoolQuitAfterSave, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "EscapeThenLogout" : "LogoutAtOnce";
                         });
