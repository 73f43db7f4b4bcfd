/*
 * Tests a store that keeps the clipboard history as one JSON array in a file. Each test gets a
 * temporary folder, a path inside it and a store over that path, and checks both what the store
 * returns and the bytes it leaves on disk. storedTexts reads the file directly rather than through
 * the store, so its expectations are about what was written, not what loads. The cases cover order
 * and compact form, the stale-write guard at whole-second precision, late creation of the file,
 * setting aside a file that is no array, a path that cannot be read, elements left out on load but
 * kept on save, and writes a full disk refuses.
 */
#include "model/store/JSONClipboardHistoryStore.h"

#include "model/StoreTestSupport.h"
#include "model/UuidText.h"
#include "support/QtPrinters.h"
#include "support/ScopedSmallFileSystem.h"
#include "support/StdoutCapture.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

using namespace storetest;

namespace {

class JSONClipboardHistoryStoreTest : public ::testing::Test
{
protected:
    // Parses the file as a JSON array and collects each element's "stringValue". An element
    // without one adds an empty string, which is how the element for an id the file did not hold
    // shows up in the first test.
    QStringList storedTexts() const
    {
        QStringList texts;
        for (const QJsonValue value : QJsonDocument::fromJson(fileState(path)).array())
            texts.append(value[QStringLiteral("stringValue")].toString());
        return texts;
    }

    // Must stay declared before path and store, because members are initialised in declaration
    // order: path is built from dir, and store from path.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("clipboard_history.json"));
    // Constructing the store does not create the file; the fourth test relies on that.
    JSONClipboardHistoryStore store {path};
};

} // namespace

TEST_F(JSONClipboardHistoryStoreTest, KeepsEntriesInOrderOfFirstArrivalInACompactArray)
{
    ClipboardItem first = textEntry(QStringLiteral("first"), at(0));
    const ClipboardItem second = textEntry(QStringLiteral("second"), at(1));
    ASSERT_TRUE(store.upsert(first).ok());
    ASSERT_TRUE(store.upsert(second).ok());
    first.stringValue = QStringLiteral("first, edited");
    first.updatedAt = at(5);
    ASSERT_TRUE(store.upsert(first).ok());
    // Marking an unknown id still appends an element for it, at the end and without text. loadAll
    // leaves that element out of its two results.
    ASSERT_TRUE(store.markDeleted({QUuid::createUuid()}).ok());

    EXPECT_EQ(storedTexts(),
              (QStringList {QStringLiteral("first, edited"), QStringLiteral("second"), QString()}));
    const QByteArray bytes = fileState(path);
    // The file's bytes are printed on failure. An object right after the bracket, with no newline
    // anywhere below, means the array is written compactly.
    EXPECT_TRUE(bytes.startsWith("[{\"")) << bytes.constData();
    EXPECT_FALSE(bytes.contains('\n'));
    const auto loaded = store.loadAll();
    ASSERT_TRUE(loaded.ok());
    ASSERT_EQ(loaded->size(), 2u);
    EXPECT_EQ(loaded->front().stringValue, QStringLiteral("first, edited"));
}

TEST_F(JSONClipboardHistoryStoreTest, GuardsWithTheWholeSecondsItStores)
{
    const QDateTime tenOClock = at(0);
    ClipboardItem item = textEntry(QStringLiteral("old"), tenOClock, tenOClock.addMSecs(700));
    ASSERT_TRUE(store.upsert(item).ok());
    item.stringValue = QStringLiteral("new");
    // This is 400 ms earlier than the stored 700 ms, but the file keeps whole seconds, so both
    // read as ten o'clock exactly. An equal time passes the guard, so "new" replaces "old".
    item.updatedAt = tenOClock.addMSecs(300);
    ASSERT_TRUE(store.upsert(item).ok());

    EXPECT_EQ(storedTexts(), QStringList {QStringLiteral("new")});
}

TEST_F(JSONClipboardHistoryStoreTest, GuardsAnElementWithoutUpdateTimeByItsTimestamp)
{
    const QUuid id = QUuid::createUuid();
    writeFile(path,
              QStringLiteral(R"([{"id":"%1","timestamp":"2023-11-14T22:13:20Z",)"
                             R"("contentType":"text","stringValue":"stored"}])")
                  .arg(uuidText(id))
                  .toUtf8());
    const QDateTime timestamp
        = QDateTime::fromString(QStringLiteral("2023-11-14T22:13:20Z"), Qt::ISODate);
    ClipboardItem incoming({.id = id,
                            .timestamp = timestamp,
                            .stringValue = QStringLiteral("incoming"),
                            .updatedAt = timestamp.addSecs(-1)});
    // The stored element has no update time, so its timestamp is the guard. One second earlier is
    // refused and leaves the file untouched, while the equal time below is accepted.
    EXPECT_FALSE(store.upsert(incoming).ok());
    EXPECT_EQ(storedTexts(), QStringList {QStringLiteral("stored")});

    incoming.updatedAt = timestamp;
    ASSERT_TRUE(store.upsert(incoming).ok());
    EXPECT_EQ(storedTexts(), QStringList {QStringLiteral("incoming")});
}

TEST_F(JSONClipboardHistoryStoreTest, WritesOnlyWhenAskedToAndCreatesTheFileThen)
{
    const auto loaded = store.loadAll();
    ASSERT_TRUE(loaded.ok());
    EXPECT_TRUE(loaded->empty());
    // Loading with no file gives an empty history without creating one.
    EXPECT_FALSE(QFile::exists(path));

    ASSERT_TRUE(store.purgeDeletedItems().ok());
    // Any write creates the file. Purging an empty history writes an empty array.
    EXPECT_EQ(fileState(path), QByteArrayLiteral("[]"));
}

TEST_F(JSONClipboardHistoryStoreTest, AFileThatIsNoJSONArrayIsSetAsideAndANewOneStarted)
{
    const QByteArray contents[] = {
        QByteArray(),
        QByteArrayLiteral("clipboard history"),
        QByteArrayLiteral(R"({"id":"x"})"),
    };
    const ClipboardItem item = textEntry(QStringLiteral("text"), at(0));
    for (const QByteArray &content : contents) {
        SCOPED_TRACE(content.toStdString());
        writeFile(path, content);
        StdoutCapture output;
        const auto items = store.loadAll();
        ASSERT_TRUE(items.ok());
        EXPECT_TRUE(items->empty());
        const QStringList lines = output.lines();
        ASSERT_EQ(lines.size(), 1);
        // Anchored, so the whole line must match. Group 1 is the file's path, group 2 is the
        // reason (not checked), and group 3 is where the unreadable file was moved.
        const QRegularExpressionMatch match
            = QRegularExpression(QRegularExpression::anchoredPattern(
                                     QStringLiteral("The history file (.*) could not be read, as "
                                                    "it (.*): it is kept as (.*), and a new one "
                                                    "is started")))
                  .match(lines.first());
        ASSERT_TRUE(match.hasMatch()) << lines.first().toStdString();
        EXPECT_EQ(match.captured(1), path);
        // The copy is named after the path plus ".damaged-" and a suffix. It holds the exact bytes
        // that could not be read.
        EXPECT_TRUE(match.captured(3).startsWith(path + QStringLiteral(".damaged-")));
        EXPECT_EQ(fileState(match.captured(3)), content);

        ASSERT_TRUE(store.upsert(item).ok());
        EXPECT_EQ(storedTexts(), QStringList {QStringLiteral("text")});
        // Removes the freshly started file so that each round begins from its own written content.
        QFile::remove(path);
    }
}

TEST_F(JSONClipboardHistoryStoreTest, AFileThatCannotBeReadFailsEveryOperationAndStaysAsItWas)
{
    // A folder in the file's place cannot be read as a file, not even by root.
    ASSERT_TRUE(QDir().mkdir(path));
    const ClipboardItem item = textEntry(QStringLiteral("text"), at(0));
    EXPECT_FALSE(store.loadAll().ok());
    EXPECT_FALSE(store.upsert(item).ok());
    EXPECT_FALSE(store.markDeleted({item.id}).ok());
    EXPECT_FALSE(store.purge({item.id}).ok());
    const auto purged = store.purgeDeletedItems();
    ASSERT_FALSE(purged.ok());
    EXPECT_TRUE(purged.error().description.contains(path));
    // Maintenance still reports success, and after all these calls the folder is untouched and
    // nothing was set aside beside it.
    EXPECT_TRUE(store.performMaintenance().ok());
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList {QStringLiteral("clipboard_history.json")});
}

TEST_F(JSONClipboardHistoryStoreTest, UnreadableElementsAndRepeatedIdsAreLeftOutAndKept)
{
    const QJsonArray unreadable = QJsonDocument::fromJson(R"([
        1,
        {"id":"4F2B8C1E-0000-4000-8000-000000000001","timestamp":"yesterday","contentType":"text"},
        {"id":"not an id","timestamp":"2023-11-14T22:13:20Z","contentType":"text"},
        {"timestamp":"2023-11-14T22:13:20Z","contentType":"text","stringValue":"no id"}
    ])")
                                      .array();
    const ClipboardItem first = textEntry(QStringLiteral("first"), at(0));
    ClipboardItem repeated = first;
    repeated.stringValue = QStringLiteral("a second element with the same id");
    QJsonArray array {first.toStoredForm()};
    for (const QJsonValue value : unreadable)
        array.append(value);
    array.append(repeated.toStoredForm());
    writeFile(path, QJsonDocument(array).toJson());

    StdoutCapture output;
    const auto loaded = store.loadAll();
    ASSERT_TRUE(loaded.ok());
    ASSERT_EQ(loaded->size(), 1u);
    EXPECT_EQ(describe(loaded->front()), describe(first));
    // Four unreadable elements plus the second copy of first's id make five. The earlier copy of
    // the id is the one loaded.
    EXPECT_EQ(store.entriesLeftOut(), 5);
    EXPECT_EQ(output.lines(),
              QStringList {QStringLiteral("Stored history entries left out: 5 (unreadable, of an "
                                          "unknown kind or repeating an id)")});

    // Saving goes on; the elements that do not read stay in the file as they were.
    const ClipboardItem added = textEntry(QStringLiteral("added"), at(1));
    ASSERT_TRUE(store.upsert(added).ok());
    ASSERT_TRUE(store.markDeleted({first.id}).ok());
    ASSERT_TRUE(store.purgeDeletedItems().ok());
    // Deleting an id deletes every copy of it, so none comes back.
    const QJsonArray stored = QJsonDocument::fromJson(fileState(path)).array();
    // What remains is the four unreadable elements, unchanged and now from index zero since both
    // copies of first are gone, and then added.
    ASSERT_EQ(stored.size(), 5);
    for (qsizetype i = 0; i < unreadable.size(); ++i)
        EXPECT_EQ(stored.at(i), unreadable.at(i)) << i;
    const auto reloaded = store.loadAll();
    ASSERT_TRUE(reloaded.ok());
    ASSERT_EQ(reloaded->size(), 1u);
    EXPECT_EQ(describe(reloaded->front()), describe(added));
}

// Every write a full or nearly full disk refuses says the disk's own reason, and the file stays
// as it was. A nearly full disk takes the start of the new file and refuses the rest.
TEST_F(JSONClipboardHistoryStoreTest, AWriteTheDiskRefusesSaysTheDisksReason)
{
    const QString folder = dir.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Mounts a 256 KiB file system on the folder. Where mounting is not possible, the test is
    // skipped with the reason.
    const ScopedSmallFileSystem small(folder, "256k");
    if (!small.isMounted())
        GTEST_SKIP() << "no small file system can be mounted here: " << small.failure();
    const QString smallPath = folder + QStringLiteral("/clipboard_history.json");
    JSONClipboardHistoryStore smallStore(smallPath);
    // Every write leaves a file larger than the room a nearly full disk has.
    ClipboardItem stored = textEntry(QString(20'000, u's'), at(0));
    ASSERT_TRUE(smallStore.upsert(stored).ok());
    ASSERT_TRUE(smallStore.upsert(textEntry(QString(20'000, u'k'), at(0))).ok());
    // A snapshot of the file before any refused write, for the byte-for-byte comparison in each
    // round.
    const QByteArray before = fileState(smallPath);
    stored.isFavorite = true;
    // A later update time, so updateAttributes has a change newer than what is stored.
    stored.updatedAt = at(1);
    const ClipboardItem added = textEntry(QStringLiteral("added"), at(2));
    // Each write is paired with a name for the trace. The std::function holds lambdas that call
    // different store methods under one type.
    const struct
    {
        const char *name;
        std::function<Expected<void>()> write;
    } writes[] = {
        {"upsert", [&] { return smallStore.upsert(added); }},
        {"updateAttributes", [&] { return smallStore.updateAttributes(stored); }},
        {"markDeleted", [&] { return smallStore.markDeleted({stored.id}); }},
        {"purge", [&] { return smallStore.purge({stored.id}); }},
        {"purgeDeletedItems", [&] { return smallStore.purgeDeletedItems(); }},
    };
    const QString filler = folder + QStringLiteral("/filler");
    // With zero room the first byte is refused. With 8192 bytes the start of the new file is taken
    // and the rest refused.
    for (const qint64 roomLeft : {0, 8192}) {
        ASSERT_TRUE(ScopedSmallFileSystem::fillUp(filler, roomLeft));
        for (const auto &write : writes) {
            SCOPED_TRACE(std::string(write.name) + ", room left " + std::to_string(roomLeft));
            const Expected<void> refused = write.write();
            ASSERT_FALSE(refused);
            EXPECT_EQ(refused.error().description,
                      QStringLiteral("Cannot write the history file %1: No space left on device")
                          .arg(smallPath));
            // A refused write must leave the old file intact, not a truncated one.
            EXPECT_EQ(fileState(smallPath), before);
        }
    }
}
