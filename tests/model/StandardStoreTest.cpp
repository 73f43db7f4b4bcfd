/*
 * Tests the clipboard history owner over its standard database store and, in some cases, the JSON
 * store: edits racing other field changes, history kept across restarts, deleted text leaving no
 * trace on disk, closing that removes the -wal and -shm files, falling back to JSON on an
 * unreadable database, a read-only data folder, a full disk, and an edit landing on an entry a
 * copy replaced. Most tests open an owner on the test's data folder, queue changes, wait for the
 * queued work with waitForPendingWork, then reopen the owner to read back what was really stored.
 */
#include "ManagerTestSupport.h"
#include "StoreTestSupport.h"
#include "model/store/JSONClipboardHistoryStore.h"
#include "model/store/SwiftDataClipboardHistoryStore.h"
#include "support/ScopedPermissionChecks.h"
#include "support/ScopedSmallFileSystem.h"
#include "support/StdoutCapture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

using namespace TestItems;

// An edit is written while the history still shows the text before it; a change of the entry's
// other fields made meanwhile is written after the edit. The stored entry keeps the edited
// text with its own hash, so the text before the edit copied again is a new entry.
TEST_F(ManagerTest, AChangeMadeWhileAnEditIsWrittenKeepsTheEditedTextAndItsHash)
{
    using Change = std::function<void(ClipboardItemManager &, const QUuid &)>;
    // Each change has a name for the trace, applies one field change to the copied entry, and
    // gives the favourite flag and tags the stored entry must end with; the entry starts
    // unfavourited with the tag Work.
    const struct
    {
        const char *name;
        Change change;
        bool favorite;
        QStringList tags;
    } changes[] = {
        {"favourite",
         [](auto &owner, const QUuid &id) { owner.toggleFavorite(id); },
         true,
         {u"Work"_qs}},
        {"tags",
         [](auto &owner, const QUuid &id) { owner.updateTags(id, {u"Home"_qs}); },
         false,
         {u"Home"_qs}},
        {"tag renamed",
         [](auto &owner, const QUuid &) { owner.renameTagInItems(u"Work"_qs, u"Home"_qs); },
         false,
         {u"Home"_qs}},
    };
    // Both stores run the same cases: the standard database opener and the JSON opener from the
    // test support.
    const struct
    {
        const char *name;
        ClipboardItemManager::StoreOpener open;
    } stores[] = {{"database", &ClipboardItemManager::openStandardStore}, {"JSON", &openJsonStore}};
    const QString original = u"the text as it was copied"_qs;
    const QString edited = u"the text as it was edited "_qs + QString(100'000, u'e');
    // The expected hash is taken from a fresh text entry of the edited text, to compare with the
    // hash the store keeps.
    const QString editedHash = text(edited).contentHash;
    for (const auto &store : stores) {
        for (const auto &change : changes) {
            SCOPED_TRACE(std::string(store.name) + ", " + change.name);
            // Each store and change pair starts from an empty data folder, so no earlier round
            // leaves entries behind.
            QDir(dataFolder()).removeRecursively();
            auto owner = openOwner(dataFolder(), m_defaults, store.open);
            ClipboardItem copied = text(original);
            copied.tags = {u"Work"_qs};
            owner->addItem(copied);
            ASSERT_TRUE(owner->waitForPendingWork());

            owner->updateTextContent(copied.id, edited);
            // The change is made right after the edit is queued, with no wait between them, so it
            // is applied while the edit is still pending.
            change.change(*owner, copied.id);
            ASSERT_TRUE(owner->waitForPendingWork());
            // Reopening reads the entry back from the store rather than from the previous owner's
            // memory.
            owner = openOwner(dataFolder(), m_defaults, store.open);
            ASSERT_EQ(owner->items().size(), 1);
            const ClipboardItem kept = owner->items().constFirst();
            // wholeItem is used because the listed entry may not carry the whole 100,000-character
            // text.
            EXPECT_TRUE(owner->wholeItem(kept)->stringValue == edited);
            EXPECT_EQ(kept.contentHash.toStdString(), editedHash.toStdString());
            EXPECT_EQ(kept.isFavorite, change.favorite);
            EXPECT_EQ(kept.tags, change.tags);

            // The original text no longer matches the stored entry's hash, so copying it again
            // adds a second entry.
            owner->addItem(text(original));
            EXPECT_EQ(owner->items().size(), 2);
            // Waiting here lets this round's writes finish before the next round removes the
            // folder.
            ASSERT_TRUE(owner->waitForPendingWork());
        }
    }
}

TEST_F(ManagerTest, TheDatabaseKeepsTheHistoryAcrossRuns)
{
    auto owner = openOwner(dataFolder(), m_defaults);
    const ClipboardItem first = text(u"first"_qs, 2);
    const ClipboardItem second = text(u"second"_qs, 1);
    owner->addItem(first);
    owner->addItem(second);
    owner->addItem(image(encodedImage({30, 30}, Qt::magenta)));
    // After the delete two entries remain, the second text and the magenta image, which the
    // restart must report.
    owner->deleteItem(first.id);
    ASSERT_TRUE(owner->waitForPendingWork());
    const QList<ClipboardItem> before = owner->items();
    // Dropping the owner ends this run; the default store writes clipboard_history.store and no
    // JSON file.
    owner.reset();
    EXPECT_TRUE(QFile::exists(dataFolder() + u"/clipboard_history.store"_qs));
    EXPECT_FALSE(QFile::exists(dataFolder() + u"/clipboard_history.json"_qs));

    StdoutCapture output;
    owner = openOwner(dataFolder(), m_defaults);
    EXPECT_EQ(output.lines(), QStringList {u"Loaded 2 items from disk"_qs});
    const QList<ClipboardItem> after = owner->items();
    ASSERT_EQ(after.size(), 2);
    // Ids, image file names and hashes must match entry by entry and in the same order after the
    // restart.
    for (qsizetype i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].id, before[i].id);
        EXPECT_EQ(after[i].imageFileName, before[i].imageFileName);
        EXPECT_EQ(after[i].contentHash, before[i].contentHash);
    }
    // The image, added last, is listed first, so the first entry must still name its image file.
    EXPECT_TRUE(after.first().imageFileName);
}

TEST_F(ManagerTest, ADeletedEntrysTextIsNowhereInTheDataFolder)
{
    auto owner = openOwner(dataFolder(), m_defaults);
    // The distinctive suffix is what the scan below looks for in every file.
    const ClipboardItem secret = text(u"a password copied by mistake: hunter2-a71e0c"_qs, 2);
    owner->addItem(secret);
    owner->addItem(text(u"kept"_qs, 1));
    owner->deleteItem(secret.id);
    ASSERT_TRUE(owner->waitForPendingWork());

    // Hidden files and subfolders are included, so side files next to the database and the images
    // folder are scanned too.
    QDirIterator files(dataFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("a71e0c")) << file.fileName().toStdString();
    }
}

TEST_F(ManagerTest, ClosingTheStoreLeavesTheDatabaseInItsOneFile)
{
    auto owner = openOwner(dataFolder(), m_defaults);
    owner->addItem(text(u"saved before the exit"_qs));
    ASSERT_TRUE(owner->waitForPendingWork());
    const QString database = dataFolder() + u"/clipboard_history.store"_qs;
    // While the store is open its writes leave a -wal file beside the database.
    EXPECT_TRUE(QFile::exists(database + u"-wal"_qs));

    // After closeStore neither the -wal nor the -shm file remains, so the database is whole in its
    // one file.
    ASSERT_TRUE(owner->closeStore());
    EXPECT_FALSE(QFile::exists(database + u"-wal"_qs));
    EXPECT_FALSE(QFile::exists(database + u"-shm"_qs));
    StdoutCapture output;
    // The owner still takes the entry in memory, but its write fails and logs exactly one line.
    owner->addItem(text(u"too late"_qs));
    ASSERT_TRUE(owner->waitForPendingWork());
    EXPECT_EQ(output.lines(),
              QStringList {u"Failed to persist clipboard item: the history store is closed"_qs});

    // The restart shows only the entry saved before the close.
    owner = openOwner(dataFolder(), m_defaults);
    ASSERT_EQ(owner->items().size(), 1);
    EXPECT_EQ(owner->items().first().stringValue, u"saved before the exit"_qs);
}

TEST_F(ManagerTest, AnUnreadableDatabaseFallsBackToJSONAndKeepsItsImages)
{
    QDir().mkpath(dataFolder());
    QFile database(dataFolder() + u"/clipboard_history.store"_qs);
    ASSERT_TRUE(database.open(QIODevice::WriteOnly));
    // A file of 4096 'z' bytes stands where the database should be, so opening it as a database
    // fails.
    database.write(QByteArray(4096, 'z'));
    database.close();
    // This image stands for one belonging to the database's history, which the JSON run must not
    // remove.
    seedImageFile(u"image-of-the-database-history.png"_qs);

    StdoutCapture output;
    auto owner = openOwner(dataFolder(), m_defaults);
    owner->addItem(text(u"kept in JSON"_qs));
    // Clearing the history of this JSON run must leave the database's image in place.
    owner->clearHistory(true);
    ASSERT_TRUE(owner->waitForPendingWork());
    const QStringList lines = output.lines();
    EXPECT_EQ(lines.filter(u"Failed to initialize SwiftData store, fallback to JSON: "_qs).size(),
              1);
    EXPECT_TRUE(lines.contains(u"Loaded 0 items from disk"_qs));
    // The JSON file holds this run's history; the database file and its images are untouched.
    EXPECT_TRUE(QFile::exists(dataFolder() + u"/clipboard_history.json"_qs));
    // The unreadable database file still has its 4096 bytes.
    EXPECT_EQ(database.size(), 4096);
    EXPECT_EQ(imageFileNames(), QStringList {u"image-of-the-database-history.png"_qs});
}

// A data folder this user may not write (as on a read-only file system): the history is shown
// from the database, with one line that says new copies cannot be kept, and stays as it was.
TEST_F(ManagerTest, AHistoryThatCannotBeWrittenIsShownAndSaysSoOnce)
{
    const QString longText = QString(100'000, u'k');
    auto owner = openOwner(dataFolder(), m_defaults);
    owner->addItem(text(longText, 1));
    owner->addItem(text(u"short"_qs));
    ASSERT_TRUE(owner->waitForPendingWork());
    const QList<ClipboardItem> before = owner->items();
    owner.reset();
    const QString database = dataFolder() + u"/clipboard_history.store"_qs;
    // The database bytes are recorded here and compared after the read-only run to show it wrote
    // nothing.
    const QByteArray stored = storetest::fileState(database);

    {
        // For this scope the data folder, images folder and database file are checked as
        // read-only.
        const ScopedPermissionChecks readOnly({{dataFolder(), kReadOnlyFolder},
                                               {imagesFolder(), kReadOnlyFolder},
                                               {database, kReadOnlyFile}});
        StdoutCapture output;
        owner = openOwner(dataFolder(), m_defaults);
        EXPECT_TRUE(owner->isReadOnly());
        ASSERT_EQ(owner->items().size(), 2);
        EXPECT_EQ(idsOf(owner->items()), idsOf(before));
        // The long text is still loaded whole from a database that cannot be written.
        EXPECT_TRUE(owner->wholeItem(owner->items().constLast())->stringValue == longText);

        const ClipboardItem copied = text(u"copied meanwhile"_qs, -1);
        owner->addItem(copied);
        owner->deleteItem(before.constFirst().id);
        ASSERT_TRUE(owner->waitForPendingWork());
        // In memory the new copy is listed first, while the delete is not applied: the deleted
        // entry stays listed.
        EXPECT_EQ(idsOf(owner->items()),
                  (QList {copied.id, before.constFirst().id, before.constLast().id}));
        owner.reset();
        const QStringList lines = output.lines();
        // Exactly one line reports the read-only state, with the data folder named in both places.
        EXPECT_EQ(lines.filter(u"can only be read ("_qs).join(u'\n').toStdString(),
                  u"The history in %1 can only be read (%1 cannot be written): it is shown as "
                  "stored, and new copies cannot be kept"_qs.arg(dataFolder())
                      .toStdString());
        EXPECT_TRUE(lines.filter(u"fallback to JSON"_qs).isEmpty());
        EXPECT_TRUE(lines.contains(u"Loaded 2 items from disk"_qs));
    }
    // With the permission checks gone, the database bytes are unchanged and no JSON file was made.
    EXPECT_EQ(storetest::fileState(database), stored);
    EXPECT_FALSE(QFile::exists(dataFolder() + u"/clipboard_history.json"_qs));
    // Reopened with write access, the owner is writable and shows the history as it was before.
    owner = openOwner(dataFolder(), m_defaults);
    EXPECT_FALSE(owner->isReadOnly());
    EXPECT_EQ(idsOf(owner->items()), idsOf(before));
}

TEST(SharedHistoryOwner, LivesInTheUsersDataFolder)
{
    ClipboardItemManager &shared = ClipboardItemManager::shared();
    // Both calls must return the same object.
    EXPECT_EQ(&shared, &ClipboardItemManager::shared());
    const QString dataFolder
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/larkspool"_qs;
    EXPECT_EQ(shared.imagesDirectoryURL(), dataFolder + u"/images"_qs);
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const auto anyone = ownerOnly | QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
        | QFileDevice::ExeOther;
    // Only the owner may read, write or enter the data folder and the images folder; every group
    // and other bit is clear.
    EXPECT_EQ(QFile::permissions(dataFolder) & anyone, ownerOnly);
    EXPECT_EQ(QFile::permissions(shared.imagesDirectoryURL()) & anyone, ownerOnly);
    EXPECT_TRUE(QFile::exists(dataFolder + u"/clipboard_history.store"_qs));
}

TEST_F(ManagerTest, ACopyTheDatabaseCannotTakeOnAFullDiskIsMarkedNotSaved)
{
    // The data folder is a small file system of its own. Mounting needs root.
    QDir().mkpath(dataFolder());
    // The data folder becomes a small file system of its own, so filling it up does not fill the
    // machine's disk.
    const ScopedSmallFileSystem small(dataFolder(), "2m");
    if (!small.isMounted())
        GTEST_SKIP() << "no small file system can be mounted here: " << small.failure();
    auto owner = openOwner(dataFolder(), m_defaults);
    const ClipboardItem stored = text(u"stored before the disk filled up"_qs, 2);
    owner->addItem(stored);
    ASSERT_TRUE(owner->waitForPendingWork());
    const QString fillerPath = dataFolder() + u"/filler"_qs;
    // Fills the remaining space with one file, which is removed before the restart.
    ASSERT_TRUE(ScopedSmallFileSystem::fillUp(fillerPath));

    StdoutCapture output;
    // A large text that the full disk cannot take.
    const ClipboardItem refused = text(QString(300'000, u'r'), 1);
    owner->addItem(refused);
    ASSERT_TRUE(owner->waitForPendingWork());
    const QStringList lines = output.lines();
    // The failure is looked for among all captured lines, since the full disk may cause others to
    // be logged too.
    const auto failure = std::find_if(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.startsWith(u"Failed to persist clipboard item: "_qs);
    });
    ASSERT_NE(failure, lines.cend()) << lines.join(u'\n').toStdString();
    // The entry stays, whole and marked with the store's own words.
    const ClipboardItem kept = owner->items().constFirst();
    EXPECT_EQ(kept.id, refused.id);
    EXPECT_TRUE(kept.holdsWholeContent());
    ASSERT_TRUE(kept.storeFailure);
    // The logged line is the fixed prefix followed by the same reason the entry's mark carries.
    EXPECT_EQ(u"Failed to persist clipboard item: "_qs + kept.storeFailure->reason, *failure);
    // The entry stored before the disk filled up carries no mark.
    EXPECT_FALSE(owner->items().constLast().storeFailure);

    // The mark tells the truth: after a restart the entry is not there.
    owner.reset();
    QFile::remove(fillerPath);
    owner = openOwner(dataFolder(), m_defaults);
    // After the restart only the entry stored before the disk filled up remains.
    EXPECT_EQ(idsOf(owner->items()), QList<QUuid> {stored.id});
}

// An edit open on an entry while a copy of its text took its place (the text copied out of its
// own preview) is saved onto the copy, and kept across runs, in both stores.
TEST_F(ManagerTest, AnEditOfAnEntryACopyReplacedIsSavedOntoTheCopy)
{
    const struct
    {
        const char *name;
        ClipboardItemManager::StoreOpener open;
    } stores[] = {{"database", &ClipboardItemManager::openStandardStore}, {"JSON", &openJsonStore}};
    for (const auto &store : stores) {
        // Each store runs once with a short original and once with a long one.
        for (const QString &original : {u"short"_qs, QString(6'038, u'l')}) {
            SCOPED_TRACE(std::string(store.name) + ", " + std::to_string(original.size()));
            QDir(dataFolder()).removeRecursively();
            auto owner = openOwner(dataFolder(), m_defaults, store.open);
            // The entry that will be edited is added first; the copy of the same text added next
            // takes its place.
            const ClipboardItem edited = text(original, 10);
            owner->addItem(edited);
            const ClipboardItem copy = text(original);
            owner->addItem(copy);
            std::optional<Expected<ClipboardItem>> saved;
            // The edit names the replaced entry's id, and its callback reports where the edit was
            // saved.
            owner->updateTextContent(edited.id, original + u" edited"_qs,
                                     [&saved](Expected<ClipboardItem> item) { saved = item; });
            ASSERT_TRUE(owner->waitForPendingWork());
            // The callback may arrive after the queued work ends, so the test waits until it has
            // been called.
            ASSERT_TRUE(waitUntil([&saved] { return saved.has_value(); }));
            ASSERT_TRUE(*saved) << saved->error().description.toStdString();
            // The edit was saved onto the copy, whose id it now reports.
            EXPECT_EQ((*saved)->id, copy.id);

            owner = openOwner(dataFolder(), m_defaults, store.open);
            // After the restart only the copy is stored, holding the edited text.
            ASSERT_EQ(idsOf(owner->items()), QList {copy.id});
            EXPECT_TRUE(owner->wholeItem(owner->items().constFirst())->stringValue
                        == original + u" edited"_qs);
            ASSERT_TRUE(owner->waitForPendingWork());
        }
    }
}
