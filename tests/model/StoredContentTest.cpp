// The database store's content: what the load keeps in memory, what a reader gives whole or
// searches in, and writes that must never put a prefix where a whole text was.

#include "StoreTestSupport.h"
#include "model/SearchFormMatcher.h"
#include "model/UuidText.h"
#include "model/sqlite/SqliteDatabase.h"
#include "model/sqlite/SqliteStatement.h"
#include "model/store/JSONClipboardHistoryStore.h"
#include "model/store/SwiftDataClipboardHistoryReader.h"
#include "model/store/SwiftDataClipboardHistoryStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace storetest;

namespace {

// 200 KB of text with the needle far beyond the prefix, across the end of a piece the search
// reads, and a decomposed accent whose mark starts the next piece.
QString longText(const QString &needle)
{
    // Pieces are counted in bytes, but every character before the accent is ASCII, so characters
    // and UTF-8 bytes agree. With P for piece and the needle "needle", the needle starts at P-3,
    // so "nee" ends the first piece and "dle" begins the second. The text is then 2P+3 long. The
    // pad is (2P-4-3)%P = P-7, giving 3P-4. So "cafe" fills up to 3P, and the combining mark
    // U+0301 is the first character of the fourth piece.
    const qsizetype piece = SwiftDataClipboardHistoryReader::searchPieceBytes;
    QString text = QString(piece - 3, u'a') + needle + QString(piece, u'b');
    text += QString((2 * piece - 4 - text.size() % piece) % piece, u'c');
    return text + QStringLiteral("cafe\u0301 end");
}

// html wraps the whole text, so it is as long as the text and is also loaded as a prefix. The hash
// is recomputed last so that it agrees with computedContentHash for the final fields.
ClipboardItem richEntry(const QString &text, const QDateTime &time)
{
    ClipboardItem item = textEntry(text, time);
    item.htmlRepresentation = QByteArray("<p>") + text.toUtf8() + "</p>";
    item.rtfRepresentation = QByteArray("{\\rtf1 rich}");
    item.contentHash = item.computedContentHash();
    return item;
}

// The parameter picks the store: true runs each test on the database store, false on the JSON file
// store.
class StoredContentTest : public ::testing::TestWithParam<bool>
{
protected:
    bool isDatabase() const { return GetParam(); }

    // The two kinds use different file names in the same temporary folder, so they never share a
    // file. On a failed open the EXPECT records it and null is returned.
    std::unique_ptr<ClipboardHistoryStore> openStore()
    {
        if (!isDatabase())
            return std::make_unique<JSONClipboardHistoryStore>(
                dir.filePath(QStringLiteral("clipboard_history.json")));
        auto store = SwiftDataClipboardHistoryStore::open(databasePath);
        EXPECT_TRUE(store.ok());
        return store ? std::move(*store) : nullptr;
    }

    // Each call opens a new reader from the store; null if that fails.
    std::unique_ptr<ClipboardHistoryReader> reader(ClipboardHistoryStore &store)
    {
        auto opened = store.openReader();
        EXPECT_TRUE(opened.ok());
        return opened ? std::move(*opened) : nullptr;
    }

    // dir is declared before databasePath, so it is built first; databasePath's initializer
    // depends on it.
    QTemporaryDir dir;
    QString databasePath = dir.filePath(QStringLiteral("clipboard_history.store"));
};

} // namespace

// rich has the later time, at(1), so it loads first, before plain.
TEST_P(StoredContentTest, TheLoadKeepsAPrefixAndAReaderGivesTheWholeContent)
{
    auto store = openStore();
    const ClipboardItem rich = richEntry(longText(QStringLiteral("needle")), at(1));
    const ClipboardItem plain = textEntry(QStringLiteral("short"), at(0));
    ASSERT_TRUE(store->upsert(rich).ok());
    ASSERT_TRUE(store->upsert(plain).ok());

    const auto loaded = store->loadAll();
    ASSERT_TRUE(loaded.ok());
    ASSERT_EQ(loaded->size(), 2);
    const ClipboardItem &kept = loaded->at(0);
    EXPECT_EQ(kept.id, rich.id);
    // loadAll keeps only a prefix of each long field, but keeps the hash of the whole content. The
    // short text comes back equal, so a text within the prefix is kept as it is.
    EXPECT_EQ(kept.stringValue, rich.stringValue.shortened());
    EXPECT_EQ(kept.htmlRepresentation, rich.htmlRepresentation.shortened());
    EXPECT_EQ(kept.rtfRepresentation, rich.rtfRepresentation.shortened());
    EXPECT_EQ(kept.contentHash, rich.contentHash);
    EXPECT_EQ(loaded->at(1).stringValue, plain.stringValue);

    const auto content = reader(*store)->content(rich.id);
    ASSERT_TRUE(content.ok());
    EXPECT_EQ(content->stringValue, rich.stringValue);
    EXPECT_EQ(content->htmlRepresentation, rich.htmlRepresentation);
    EXPECT_EQ(content->rtfRepresentation, rich.rtfRepresentation);
    // An id the store has never held gives an error, not an empty item.
    EXPECT_FALSE(reader(*store)->content(QUuid::createUuid()).ok());
}

TEST_P(StoredContentTest, AttributesAreWrittenWithoutTouchingTheStoredContent)
{
    auto store = openStore();
    const ClipboardItem rich = richEntry(longText(QStringLiteral("x")), at(0));
    ASSERT_TRUE(store->upsert(rich).ok());
    // kept is the loaded copy, so its text and representations are prefixes.
    ClipboardItem kept = store->loadAll()->constFirst();

    // A prefix never replaces a stored text.
    EXPECT_FALSE(store->upsert(kept).ok());
    // Only attributes change, with an updatedAt later than the stored at(0), so the write is
    // newer.
    kept.isFavorite = true;
    kept.tags = {QStringLiteral("Work")};
    kept.updatedAt = at(5);
    ASSERT_TRUE(store->updateAttributes(kept).ok());

    // The whole content must equal rich with the new attributes, so the attribute write left the
    // stored text untouched.
    const auto whole = loadWhole(*store);
    ASSERT_TRUE(whole.ok());
    ClipboardItem expected = rich;
    expected.isFavorite = true;
    expected.tags = kept.tags;
    expected.updatedAt = kept.updatedAt;
    EXPECT_EQ(describe(whole->constFirst()), describe(expected));

    // An older write is refused; the attributes of an entry the store has not got cannot be
    // written without its content.
    ClipboardItem stale = kept;
    // at(1) is older than the at(5) already written, so this write is refused and the favorite
    // stays set.
    stale.isFavorite = false;
    stale.updatedAt = at(1);
    EXPECT_FALSE(store->updateAttributes(stale).ok());
    EXPECT_TRUE(store->loadAll()->constFirst().isFavorite);
    ClipboardItem unknown = kept;
    unknown.id = QUuid::createUuid();
    EXPECT_FALSE(store->updateAttributes(unknown).ok());
    // textEntry carries a whole text, so an attribute write for an entry the store lacks is taken
    // as a new entry: the count becomes 2.
    EXPECT_TRUE(store->updateAttributes(textEntry(QStringLiteral("new"), at(2))).ok());
    EXPECT_EQ(store->loadAll()->size(), 2);
}

// An attribute write made while an edit was written carries the text and hash before the edit;
// a file's hash is made of the fields an attribute write carries.
TEST_P(StoredContentTest, TheContentHashGoesWithWhatItIsMadeOf)
{
    // Order traced: before at(0), then edited at(1) with a new text and hash, then favorite at(2),
    // built from before and so carrying the old text and hash. The stored result keeps edited's
    // text and hash, with favorite's flag and time.
    auto store = openStore();
    const ClipboardItem before = textEntry(QStringLiteral("before"), at(0));
    ClipboardItem edited = before;
    edited.stringValue = QStringLiteral("edited");
    edited.updatedAt = at(1);
    edited.contentHash = edited.computedContentHash();
    ClipboardItem favorite = before;
    favorite.isFavorite = true;
    favorite.updatedAt = at(2);
    ASSERT_TRUE(store->upsert(before).ok());
    ASSERT_TRUE(store->upsert(edited).ok());
    ASSERT_TRUE(store->updateAttributes(favorite).ok());

    // at(-1) places the file after the text entry. Its bookmark is carried by an attribute write
    // and enters its hash, so the recomputed hash must be the one stored.
    ClipboardItem file({.id = QUuid::createUuid(),
                        .timestamp = at(-1),
                        .contentType = ClipboardContentType::file,
                        .stringValue = QStringLiteral("a.txt"),
                        .filePath = QStringLiteral("/tmp/a.txt"),
                        .fileBookmarkData = QByteArray("old"),
                        .fileTypes = {QStringLiteral("txt")}});
    ASSERT_TRUE(store->upsert(file).ok());
    file.fileBookmarkData = QByteArray("a new bookmark");
    file.contentHash = file.computedContentHash();
    file.updatedAt = at(3);
    ASSERT_TRUE(store->updateAttributes(file).ok());

    ClipboardItem expected = edited;
    expected.isFavorite = true;
    expected.updatedAt = favorite.updatedAt;
    const auto whole = loadWhole(*store);
    ASSERT_TRUE(whole.ok());
    ASSERT_EQ(whole->size(), 2);
    EXPECT_EQ(describe(whole->at(0)), describe(expected));
    EXPECT_EQ(describe(whole->at(1)), describe(file));
}

// Cases traced: "needle" finds "Needle", so case is ignored. gone holds it too but is deleted, and
// the random id matches nothing. "aneedleb" spans the first piece's end. The composed "café end"
// matches the decomposed tail both texts share. "cafe " fails because a mark follows the e. "eb"
// comes from "Needle"+"b", and "db" from "thread"+"b".
TEST_P(StoredContentTest, TheSearchFindsWhatATextHoldsBeyondItsPrefix)
{
    auto store = openStore();
    const ClipboardItem withNeedle = textEntry(longText(QStringLiteral("Needle")), at(2));
    const ClipboardItem without = textEntry(longText(QStringLiteral("thread")), at(1));
    const ClipboardItem gone = textEntry(longText(QStringLiteral("Needle")), at(0));
    for (const ClipboardItem &item : {withNeedle, without, gone})
        ASSERT_TRUE(store->upsert(item).ok());
    ASSERT_TRUE(store->markDeleted({gone.id}).ok());
    const QList<QUuid> ids {withNeedle.id, without.id, gone.id, QUuid::createUuid()};
    // A cancellation check that never asks to stop.
    const auto never = [] { return false; };

    const struct
    {
        QString query;
        QSet<QUuid> found;
    } cases[] = {
        {QStringLiteral("needle"), {withNeedle.id}},
        {QStringLiteral("aneedleb"), {withNeedle.id}},
        {QStringLiteral("café end"), {withNeedle.id, without.id}},
        {QStringLiteral("cafe "), {}},
        {QStringLiteral("eb"), {withNeedle.id}},
        {QStringLiteral("db"), {without.id}},
        {QStringLiteral("nowhere"), {}},
    };
    for (const auto &c : cases) {
        const auto found = reader(*store)->textsContaining(c.query, ids, never);
        ASSERT_TRUE(found.ok());
        EXPECT_EQ(*found, c.found) << c.query.toStdString();
    }

    // A search stops once it is cancelled.
    int asked = 0;
    // The check returns true from its second call on, so the search is cancelled partway and gives
    // an error.
    const auto found = reader(*store)->textsContaining(QStringLiteral("nowhere"), ids,
                                                       [&] { return ++asked > 1; });
    EXPECT_FALSE(found.ok());
}

// The suffix names each run Database or Json.
INSTANTIATE_TEST_SUITE_P(BothStores, StoredContentTest, ::testing::Values(true, false),
                         [](const auto &info) {
                             return info.param ? std::string("Database") : std::string("Json");
                         });

namespace {
class DatabaseContentTest : public ::testing::Test
{
protected:
    // Each call opens its own connection, which closes at the end of the call.
    void execute(const QString &sql)
    {
        auto database = SqliteDatabase::open(path);
        ASSERT_TRUE(database.ok());
        ASSERT_TRUE(database->execute(sql).ok()) << sql.toStdString();
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("clipboard_history.store"));
};
} // namespace

TEST_F(DatabaseContentTest, RowsWrittenByAnotherProgramLoadAsMemoryKeepsThem)
{
    // Opening once creates the file and its table; the store is then dropped at once.
    ASSERT_TRUE(SwiftDataClipboardHistoryStore::open(path).ok());
    // Written straight into the table, as a tool filling a store would; one without a content
    // hash gets its hash from its whole text.
    const QString text = QString(1000, u'z') + QStringLiteral(" end");
    // %2 serves as both timestamp and updated_at. %4 is either a quoted hash or NULL.
    const QString sql = QStringLiteral(
        "INSERT INTO clipboard_history_record (id, position, timestamp, content_type_raw, "
        "string_value, file_types_json, tags_json, is_favorite, sync_status_raw, updated_at, "
        "content_hash) VALUES ('%1', 0, %2, 'text', '%3', x'5b5d', x'5b5d', 0, 'local', %2, %4);");
    const QUuid hashed = QUuid::createUuid();
    const QUuid unhashed = QUuid::createUuid();
    const ClipboardItem reference = textEntry(text, at(0));
    // The text is only 'z's and spaces, so it needs no escaping inside the SQL quotes.
    execute(sql.arg(uuidText(hashed))
                .arg(at(1).toMSecsSinceEpoch())
                .arg(text)
                .arg(u'\'' + reference.contentHash + u'\''));
    execute(sql.arg(uuidText(unhashed)).arg(at(0).toMSecsSinceEpoch()).arg(text).arg(u"NULL"_qs));

    auto store = SwiftDataClipboardHistoryStore::open(path);
    ASSERT_TRUE(store.ok());
    const auto loaded = (*store)->loadAll();
    ASSERT_TRUE(loaded.ok());
    ASSERT_EQ(loaded->size(), 2);
    // Both rows load as the same prefix with the same hash. The NULL one gets its hash from the
    // whole text, matching reference.
    for (const ClipboardItem &item : *loaded) {
        EXPECT_EQ(item.stringValue, reference.stringValue.shortened());
        EXPECT_EQ(item.contentHash, reference.contentHash);
    }

    // Without the index of what memory keeps, the rows are read whole and cut.
    execute(QStringLiteral("DROP INDEX clipboard_history_record_summary;"));
    auto reopened = SwiftDataClipboardHistoryStore::open(path);
    ASSERT_TRUE(reopened.ok());
    // The second DROP would fail if the index were gone, so opening made the index again. It is
    // dropped once more so that loadAll runs without it.
    execute(QStringLiteral("DROP INDEX clipboard_history_record_summary;"));
    const auto cut = (*reopened)->loadAll();
    ASSERT_TRUE(cut.ok());
    EXPECT_EQ(cut->size(), 2);
    // Read whole without the index, the text is still cut to the same prefix.
    EXPECT_EQ(cut->constFirst().stringValue, reference.stringValue.shortened());
}
