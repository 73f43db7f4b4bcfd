// An edit in the preview after the entry's own text went to the clipboard from it, through the
// real clipboard on a real X server: the copy is captured and takes the entry's place, and the
// edit is saved onto it, in both stores.
#include "HistoryWindowX11Fixture.h"
#include "LarkspoolRun.h"
#include "model/store/JSONClipboardHistoryStore.h"
#include "model/store/SwiftDataClipboardHistoryStore.h"
#include "support/OutsideClient.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct EditCase
{
    bool json;
    int length;
};

// The texts of the live entries of the store, each read whole.
QStringList storedTexts(ClipboardHistoryStore &store)
{
    QStringList texts;
    const auto items = store.loadAll();
    const auto reader = store.openReader();
    EXPECT_TRUE(items && reader);
    if (!items || !reader)
        return texts;
    for (const ClipboardItem &item : *items) {
        const auto content = (*reader)->content(item.id);
        texts.append(content ? content->stringValue.whole().value_or(QString()) : QString());
    }
    return texts;
}

class LarkspoolPreviewEdit : public ::testing::TestWithParam<EditCase>
{
};

} // namespace

TEST_P(LarkspoolPreviewEdit, AnEditIsSavedAfterTheEntrysTextWasCopiedFromItsPreview)
{
    const EditCase edit = GetParam();
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("data/larkspool"));
    // A folder where the database would be: the history is kept in the JSON file instead.
    if (edit.json)
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/clipboard_history.store")));
    QString original = QStringLiteral("copied from its own preview ");
    while (original.size() < edit.length)
        original += QStringLiteral("and edited after. ");
    original.truncate(edit.length);

    LarkspoolRun app(home);
    ASSERT_TRUE(app.waitUntilReady());
    {
        const XclipCopy copy(QStringLiteral("UTF8_STRING"), original.toUtf8());
        ASSERT_TRUE(app.waitForLine(QStringLiteral("New clipboard item: text"), 1, 20s))
            << app.lines().join(u'\n').toStdString();
    }
    const std::optional<QString> history = previewNewestEntry();
    ASSERT_TRUE(history) << app.lines().join(u'\n').toStdString();

    // Ctrl+A and Ctrl+C in the preview: captured as a copy, merged with the entry shown.
    const auto copyFromPreview = [&] {
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
        return app.waitForLine(QStringLiteral("New clipboard item: text"), 2, 2s);
    };
    ASSERT_TRUE(waitUntil(copyFromPreview, 20s)) << app.lines().join(u'\n').toStdString();

    // A prefix typed at the start, out of the selection the copy left.
    const auto trySave = [&] {
        editAndSave(*history, QStringLiteral("EDITED-"));
        return app.waitForLineStartingWith(QStringLiteral("Saving an edit of entry"), 2s);
    };
    ASSERT_TRUE(waitUntil(trySave, 30s)) << app.lines().join(u'\n').toStdString();
    EXPECT_TRUE(app.waitForLineStartingWith(QStringLiteral("Saved the edit of entry"), 20s))
        << app.lines().join(u'\n').toStdString();
    EXPECT_FALSE(app.waitForLineStartingWith(QStringLiteral("The edit of entry"), 0s))
        << app.lines().join(u'\n').toStdString();
    // The clipboard still holds the text as copied.
    const auto clipboard = runOutsideClient(
        QStringLiteral("xclip"),
        {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
    EXPECT_TRUE(QString::fromUtf8(clipboard.value_or(QByteArray())) == original);
    ASSERT_TRUE(app.terminate(40s));

    // One entry, the copy, with the edit.
    std::unique_ptr<ClipboardHistoryStore> store;
    if (edit.json) {
        store = std::make_unique<JSONClipboardHistoryStore>(
            folder + QStringLiteral("/clipboard_history.json"));
    } else {
        auto database = SwiftDataClipboardHistoryStore::open(
            folder + QStringLiteral("/clipboard_history.store"));
        ASSERT_TRUE(database) << database.error().description.toStdString();
        store = std::move(*database);
    }
    const QStringList stored = storedTexts(*store);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.constFirst() == QStringLiteral("EDITED-") + original)
        << stored.constFirst().left(60).toStdString();
}

INSTANTIATE_TEST_SUITE_P(ShortOrLongInEitherStore, LarkspoolPreviewEdit,
                         ::testing::Values(EditCase {false, 40}, EditCase {false, 6'038},
                                           EditCase {true, 40}, EditCase {true, 6'038}),
                         [](const ::testing::TestParamInfo<EditCase> &info) {
                             return std::string(info.param.json ? "Json" : "Database")
                                 + std::to_string(info.param.length);
                         });
