#include "model/store/SwiftDataClipboardHistoryStore.h"

#include "model/StoreTestSupport.h"
#include "model/UuidText.h"
#include "model/sqlite/SqliteDatabase.h"
#include "model/sqlite/SqliteStatement.h"
#include "support/ScopedPermissionChecks.h"
#include "support/ScopedSmallFileSystem.h"
#include "support/StdoutCapture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>

using namespace storetest;

namespace {

class SwiftDataClipboardHistoryStoreTest : public ::testing::Test
{
protected:
    std::unique_ptr<ClipboardHistoryStore> openStore()
    {
        auto store = SwiftDataClipboardHistoryStore::open(path);
        EXPECT_TRUE(store.ok()) << store.error().description.toStdString();
        return store ? std::move(*store) : nullptr;
    }

    // An empty store file as an earlier version made it, with SQLite's default pages of 4 KiB,
    // which the store keeps.
    void makeEarlierStoreFile()
    {
        writeFile(path, {});
        execute(QStringLiteral(
            "PRAGMA page_size = 4096; CREATE TABLE earlier (x); DROP TABLE earlier;"));
    }

    // A small file system of its own (size as mount takes it) mounted on a folder where the
    // history is then kept. Mounting needs root: the caller skips when it is not mounted.
    std::unique_ptr<ScopedSmallFileSystem> mountHistoryFolder(const char *size)
    {
        const QString folder = dir.filePath(QStringLiteral("mounted"));
        EXPECT_TRUE(QDir().mkpath(folder));
        path = folder + QStringLiteral("/clipboard_history.store");
        return std::make_unique<ScopedSmallFileSystem>(folder, size);
    }

    // A second connection to the store's file, as another program would have.
    SqliteDatabase connect() { return std::move(SqliteDatabase::open(path).value()); }

    void execute(const QString &sql)
    {
        auto database = connect();
        const auto done = database.execute(sql);
        ASSERT_TRUE(done.ok()) << done.error().description.toStdString();
    }

    std::vector<std::string> loaded(ClipboardHistoryStore &store)
    {
        const auto items = storetest::loadWhole(store);
        EXPECT_TRUE(items.ok()) << items.error().description.toStdString();
        std::vector<std::string> described;
        for (const ClipboardItem &item : items ? *items : QList<ClipboardItem>())
            described.push_back(describe(item));
        return described;
    }

    // The entry with its text replaced by one of the given length, a moment later.
    static ClipboardItem editedText(const ClipboardItem &entry, qsizetype length)
    {
        ClipboardItem edited = entry;
        edited.stringValue = QString(length, u'e');
        edited.updatedAt = at(1);
        edited.contentHash = edited.computedContentHash();
        return edited;
    }

    // What the one line printed when a damaged store was opened reports.
    struct DamageReport
    {
        qsizetype saved = 0;
        qsizetype unreadable = 0;
        QString aside;
    };
    static std::optional<DamageReport> damageReport(const QStringList &lines)
    {
        static const QRegularExpression line(QRegularExpression::anchoredPattern(QStringLiteral(
            "The history database was damaged: (\\d+) of its records were saved into a new one, "
            "(\\d+) could not be read; the damaged file is kept as (.*)")));
        const QRegularExpressionMatch match
            = lines.size() == 1 ? line.match(lines.first()) : QRegularExpressionMatch();
        if (!match.hasMatch()) {
            ADD_FAILURE() << lines.join(u'\n').toStdString();
            return std::nullopt;
        }
        return DamageReport {match.captured(1).toLongLong(), match.captured(2).toLongLong(),
                             match.captured(3)};
    }

    // Sixty texts of a few hundred bytes in a store with pages of 4 KiB, as an earlier version
    // made it; and the page number of a page of the table's rows in the middle of the file,
    // wherever the table and its indexes put them.
    std::pair<std::vector<ClipboardItem>, qint64> storeSixtyTextsOnSmallPages()
    {
        makeEarlierStoreFile();
        std::vector<ClipboardItem> entries;
        {
            auto store = openStore();
            for (int i = 0; i < 60; ++i) {
                entries.push_back(
                    textEntry(QStringLiteral("entry %1 ").arg(i) + QString(300, u'x'), at(i)));
                EXPECT_TRUE(store->upsert(entries.back()).ok());
            }
        }
        auto database = connect();
        auto pages = database.prepare(QStringLiteral(
            "SELECT pageno FROM dbstat WHERE name = 'clipboard_history_record' AND pagetype = "
            "'leaf' ORDER BY pageno;"));
        EXPECT_TRUE(pages.ok());
        std::vector<qint64> leaves;
        for (auto row = pages->step(); row.ok() && *row; row = pages->step())
            leaves.push_back(pages->number(0).value_or(0));
        EXPECT_GE(leaves.size(), 6u);
        return {entries, leaves.empty() ? 0 : leaves[leaves.size() / 2]};
    }

    // Each of items is one of written, as it was written.
    static void expectAsWritten(const QList<ClipboardItem> &items,
                                const std::vector<ClipboardItem> &written)
    {
        for (const ClipboardItem &item : items) {
            const auto original = std::find_if(written.cbegin(), written.cend(),
                                               [&item](const auto &e) { return e.id == item.id; });
            ASSERT_NE(original, written.cend());
            EXPECT_EQ(describe(item), describe(*original));
        }
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("clipboard_history.store"));
};

} // namespace

TEST_F(SwiftDataClipboardHistoryStoreTest, KeepsEveryFieldExactly)
{
    const ClipboardItem full({
        .id = QUuid::createUuid(),
        .timestamp = at(0).addMSecs(123),
        .contentType = ClipboardContentType::mixed,
        .stringValue = QStringLiteral("before\0after, 漢字 and 🦊"),
        .htmlRepresentation = QByteArray("<b>\0</b>", 8),
        .rtfRepresentation = QByteArray(),
        .imageFileName = QStringLiteral("2024-01-01_10-00-00_ABCDEF12.png"),
        .imageThumbnailFileName = QStringLiteral("2024-01-01_10-00-00_ABCDEF12_thumb.jpg"),
        .imageDigest = QString(),
        .filePath = QStringLiteral("/home/user/a \"quoted\" name.txt"),
        .fileBookmarkData = QByteArray("\x00\x01\xff", 3),
        .fileTypes = {QStringLiteral("txt"), QStringLiteral("PDF")},
        .isFavorite = true,
        .cloudRecordID = QStringLiteral("record-1"),
        .syncStatus = SyncStatus::synced,
        .lastSyncTime = at(1).addMSecs(1),
        .sourceAppBundleID = QStringLiteral("org.example.Editor'); DROP TABLE x; --"),
        .isRemoteClipboard = true,
        .updatedAt = at(2).addMSecs(999),
        .contentHash = QStringLiteral("stored hash"),
        .tags = {QStringLiteral("wörk"), QString()},
    });
    const ClipboardItem bare({.id = QUuid::createUuid(), .timestamp = at(-1)});
    ASSERT_EQ(full.stringValue.whole()->count(QChar(0)), 1);

    auto store = openStore();
    ASSERT_TRUE(store->upsert(full).ok());
    ASSERT_TRUE(store->upsert(bare).ok());
    store.reset();

    EXPECT_EQ(loaded(*openStore()), (std::vector {describe(full), describe(bare)}));
}

TEST_F(SwiftDataClipboardHistoryStoreTest, LoadsNewestFirstAndSkipsButKeepsUnknownKinds)
{
    auto store = openStore();
    const ClipboardItem oldest = textEntry(QStringLiteral("oldest"), at(0));
    const ClipboardItem newest = textEntry(QStringLiteral("newest"), at(2));
    const ClipboardItem unknown = textEntry(QStringLiteral("from a newer version"), at(1));
    for (const ClipboardItem &item : {oldest, newest, unknown})
        ASSERT_TRUE(store->upsert(item).ok());
    execute(QStringLiteral("UPDATE clipboard_history_record SET content_type_raw = 'clipping' "
                           "WHERE string_value = 'from a newer version';"));

    EXPECT_EQ(loaded(*store), (std::vector {describe(newest), describe(oldest)}));
    auto database = connect();
    auto count = database.prepare(QStringLiteral("SELECT count(*) FROM clipboard_history_record;"));
    ASSERT_TRUE(*count->step());
    EXPECT_EQ(count->number(0), 3);
}

TEST_F(SwiftDataClipboardHistoryStoreTest, RefusesAFileItCannotReadAndLeavesItAsItWas)
{
    const struct
    {
        const char *name;
        QByteArray contents;
        QString prepare;
        QString error;
    } cases[] = {
        {"short text", QByteArrayLiteral("clipboard history"), {}, "file is not a database"},
        {"garbage", QByteArray(8192, '\x5a'), {}, "file is not a database"},
        {"newer schema", {}, QStringLiteral("PRAGMA user_version = 2;"), "schema version 2"},
        {"other table layout",
         {},
         QStringLiteral("CREATE TABLE clipboard_history_record (id TEXT PRIMARY KEY, text TEXT);"),
         "has the columns id, text"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        writeFile(path, c.contents);
        if (!c.prepare.isEmpty())
            execute(c.prepare);
        const QByteArray before = fileState(path);

        const auto store = SwiftDataClipboardHistoryStore::open(path);
        ASSERT_FALSE(store.ok());
        EXPECT_TRUE(store.error().description.contains(path));
        EXPECT_TRUE(store.error().description.contains(c.error))
            << store.error().description.toStdString();
        EXPECT_EQ(fileState(path), before);
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    }
}

TEST_F(SwiftDataClipboardHistoryStoreTest, MaintenanceOfAMissingFileFailsWithoutCreatingIt)
{
    auto store = openStore();
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));

    const auto maintained = store->performMaintenance();
    ASSERT_FALSE(maintained.ok());
    EXPECT_EQ(maintained.error().description,
              QStringLiteral("Failed to open SQLite database at ") + path);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SwiftDataClipboardHistoryStoreTest, MaintenanceNamesTheStatementThatFailed)
{
    auto store = openStore();
    ASSERT_TRUE(store->upsert(textEntry(QStringLiteral("text"), at(0))).ok());
    auto writer = connect();
    ASSERT_TRUE(writer.execute(QStringLiteral("BEGIN IMMEDIATE;")).ok());

    const auto maintained = store->performMaintenance();
    ASSERT_FALSE(maintained.ok());
    EXPECT_EQ(maintained.error().description,
              QStringLiteral("Failed to execute SQL 'VACUUM;': database is locked"));
}

TEST_F(SwiftDataClipboardHistoryStoreTest, RowsWhoseIdDoesNotReadAreLeftOutAndKept)
{
    auto store = openStore();
    const ClipboardItem entry = textEntry(QStringLiteral("entry"), at(0));
    ASSERT_TRUE(store->upsert(entry).ok());
    // Rows another program wrote: ids that are no UUID, and the same id in lower case.
    for (const QString &id : {QStringLiteral("not an id"), QString(), uuidText(entry.id).toLower()})
        execute(QStringLiteral("INSERT INTO clipboard_history_record SELECT '%1', position, "
                               "timestamp + 1, content_type_raw, 'copy', html_representation, "
                               "rtf_representation, image_file_name, image_thumbnail_file_name, "
                               "image_digest, file_path, file_bookmark_data, file_types_json, "
                               "tags_json, is_favorite, cloud_record_id, sync_status_raw, "
                               "last_sync_time, source_app_bundle_id, is_remote_clipboard, "
                               "updated_at, content_hash, deleted_at FROM clipboard_history_record "
                               "WHERE id = '%2';")
                    .arg(id, uuidText(entry.id)));

    StdoutCapture output;
    EXPECT_EQ(loaded(*store), std::vector {describe(entry)});
    EXPECT_EQ(store->entriesLeftOut(), 3);
    EXPECT_EQ(output.lines(),
              QStringList {QStringLiteral("Stored history entries left out: 3 (unreadable, of an "
                                          "unknown kind or repeating an id)")});
    auto count
        = connect().prepare(QStringLiteral("SELECT count(*) FROM clipboard_history_record;"));
    ASSERT_TRUE(*count->step());
    EXPECT_EQ(count->number(0), 4);
}

TEST_F(SwiftDataClipboardHistoryStoreTest, ADamagedDatabaseIsSetAsideAndWhatStillReadsIsSaved)
{
    // 8 KB of noise over two pages of the table's rows in the middle of the file.
    const auto [entries, firstPage] = storeSixtyTextsOnSmallPages();
    ASSERT_GT(firstPage, 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    std::mt19937 random(3);
    QByteArray noise(8192, Qt::Uninitialized);
    for (char &byte : noise)
        byte = char(random());
    file.seek((firstPage - 1) * 4096);
    file.write(noise);
    file.close();
    const QByteArray damaged = fileState(path);

    StdoutCapture output;
    auto store = openStore();
    ASSERT_TRUE(store);
    const auto report = damageReport(output.lines());
    ASSERT_TRUE(report);
    const QString aside = report->aside;
    EXPECT_EQ(QFileInfo(aside).dir(), QFileInfo(path).dir());
    EXPECT_TRUE(
        QFileInfo(aside).fileName().startsWith(QStringLiteral("clipboard_history.store.damaged-")));
    EXPECT_EQ(fileState(aside), damaged);

    // Every saved record loads, whole; the new database takes new entries and keeps them.
    const auto items = loadWhole(*store);
    ASSERT_TRUE(items.ok());
    EXPECT_EQ(qsizetype(items->size()), report->saved);
    EXPECT_GT(items->size(), 30u);
    EXPECT_LT(items->size(), 60u);
    expectAsWritten(*items, entries);
    ASSERT_TRUE(store->upsert(textEntry(QStringLiteral("after"), at(100))).ok());
    store.reset();
    EXPECT_EQ(loaded(*openStore()).size(), items->size() + 1);
}

TEST_F(SwiftDataClipboardHistoryStoreTest, AStoreCutShortIsSetAsideAndWhatStillReadsIsSaved)
{
    // A store made by an earlier version holding sixty texts of a few hundred bytes to a few
    // kilobytes, some longer than a page.
    makeEarlierStoreFile();
    std::vector<ClipboardItem> entries;
    std::mt19937 random(7);
    {
        auto store = openStore();
        for (int i = 0; i < 60; ++i) {
            const int length = std::uniform_int_distribution(200, 6000)(random);
            entries.push_back(textEntry(
                QStringLiteral("entry %1 ").arg(i) + QString(length, QChar(u'a' + i % 26)), at(i)));
            ASSERT_TRUE(store->upsert(entries.back()).ok());
        }
    }
    // Cut in the middle of the last page but one, as a full disk or a crash of the file system
    // may leave it.
    QFile file(path);
    const qint64 pageSize = 4096;
    ASSERT_EQ(connect().queryNumber(QStringLiteral("PRAGMA page_size;")).value(), pageSize);
    ASSERT_GT(file.size(), 10 * pageSize);
    ASSERT_TRUE(file.resize(file.size() - pageSize - pageSize / 2));
    const QByteArray cut = fileState(path);
    EXPECT_FALSE(SqliteDatabase::open(path)->execute(QStringLiteral("PRAGMA user_version;")).ok());

    StdoutCapture output;
    auto store = openStore();
    ASSERT_TRUE(store);
    const auto report = damageReport(output.lines());
    ASSERT_TRUE(report);
    EXPECT_EQ(fileState(report->aside), cut);

    // All but the texts of the lost page and a half come back whole.
    const auto items = loadWhole(*store);
    ASSERT_TRUE(items.ok());
    EXPECT_EQ(qsizetype(items->size()), report->saved);
    EXPECT_GE(items->size(), 55u);
    EXPECT_LT(items->size(), 60u);
    expectAsWritten(*items, entries);
}

// Pages past the end of a file cut short read as zeros: a text whose overflow page was cut in
// two would come back as NULs, with NULs for its hash after it, and paste NULs.
TEST_F(SwiftDataClipboardHistoryStoreTest, ATextCutShortWithItsFileIsNotSaved)
{
    std::vector<ClipboardItem> entries;
    for (int i = 0; i < 20; ++i)
        entries.push_back(textEntry(QStringLiteral("short entry %1").arg(i), at(i)));
    const ClipboardItem deleted = textEntry(QStringLiteral("deleted"), at(30));
    {
        auto store = openStore();
        for (const ClipboardItem &item : entries)
            ASSERT_TRUE(store->upsert(item).ok());
        ASSERT_TRUE(store->upsert(deleted).ok());
        ASSERT_TRUE(store->markDeleted({deleted.id}).ok());
        // Each keeps its start in the table and the rest of it, with the hash after it, on an
        // overflow page of its own at the end of the file.
        for (const QChar letter : {u'L', u'M'})
            ASSERT_TRUE(store->upsert(textEntry(QString(70'000, letter), at(40))).ok());
    }
    qint64 pageSize = 0;
    qint64 firstOverflow = 0;
    {
        auto database = connect();
        pageSize = database.queryNumber(QStringLiteral("PRAGMA page_size;"))->value_or(0);
        const auto pageCount = database.queryNumber(QStringLiteral("PRAGMA page_count;"));
        auto pages = database.prepare(QStringLiteral(
            "SELECT pageno FROM dbstat WHERE name = 'clipboard_history_record' AND pagetype = "
            "'overflow' ORDER BY pageno;"));
        ASSERT_TRUE(pageCount.ok() && pages.ok());
        std::vector<qint64> overflow;
        for (auto row = pages->step(); row.ok() && *row; row = pages->step())
            overflow.push_back(pages->number(0).value_or(0));
        ASSERT_EQ(overflow, (std::vector {**pageCount - 1, **pageCount}));
        firstOverflow = overflow.front();
    }
    // Cut a quarter into the first text's overflow page: SQLite counts the part of a page as a
    // page and reads the rest of it as zeros, while the second text's page is gone.
    QFile file(path);
    ASSERT_TRUE(file.resize((firstOverflow - 1) * pageSize + pageSize / 4));
    const QByteArray cut = fileState(path);

    StdoutCapture output;
    auto store = openStore();
    ASSERT_TRUE(store);
    const auto report = damageReport(output.lines());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->saved, 21);
    EXPECT_EQ(report->unreadable, 2);
    EXPECT_EQ(fileState(report->aside), cut);
    const auto items = loadWhole(*store);
    ASSERT_TRUE(items.ok());
    EXPECT_EQ(items->size(), 20);
    expectAsWritten(*items, entries);
}

// A history on a read-only file system, or in a folder or file this user may not write, is
// opened for reading: every entry reads, long texts whole, and every write fails, touching
// nothing.
TEST_F(SwiftDataClipboardHistoryStoreTest, AHistoryThatCannotBeWrittenIsOpenedForReading)
{
    const std::vector<ClipboardItem> entries {textEntry(QString(100'000, u'w'), at(1)),
                                              textEntry(QStringLiteral("short"), at(0))};
    {
        auto store = openStore();
        for (const ClipboardItem &entry : entries)
            ASSERT_TRUE(store->upsert(entry).ok());
    }
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    ASSERT_EQ(files, QStringList {QStringLiteral("clipboard_history.store")});
    const QByteArray stored = fileState(path);
    const QFile::Permissions writable = QFile::permissions(dir.path());

    const struct
    {
        const char *name;
        QFile::Permissions folder;
        QFile::Permissions file;
        // What cannot be written, as the store says.
        QString unwritable;
    } cases[] = {
        {"folder", kReadOnlyFolder, QFile::permissions(path), dir.path()},
        {"folder and file", kReadOnlyFolder, kReadOnlyFile, dir.path()},
        {"file", writable, kReadOnlyFile, path},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedPermissionChecks readOnly({{dir.path(), c.folder}, {path, c.file}});
        auto store = openStore();
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->readOnly());
        EXPECT_EQ(store->readOnly()->cause, StoreReadOnly::Cause::unwritable);
        EXPECT_EQ(store->readOnly()->path, c.unwritable);
        std::vector<std::string> expected;
        for (const ClipboardItem &entry : entries)
            expected.push_back(describe(entry));
        EXPECT_EQ(loaded(*store), expected);

        for (const Expected<void> &write :
             {store->upsert(textEntry(QStringLiteral("new"), at(5))),
              store->updateAttributes(entries.back()), store->markDeleted({entries.back().id}),
              store->purgeDeletedItems()})
            EXPECT_FALSE(write.ok());
        store.reset();
        EXPECT_EQ(fileState(path), stored);
        // Nothing is left beside the database, also in a folder SQLite could write.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString(),
                  files.join(u' ').toStdString());
    }
    // Writable again, it is opened for writing.
    auto store = openStore();
    EXPECT_FALSE(store->isReadOnly());
    EXPECT_TRUE(store->upsert(textEntry(QStringLiteral("new"), at(5))).ok());
}

// An earlier start that could only read the file left the files SQLite keeps beside it as
// read-only as the file was: once the file can be written again, so can they, and the history
// is written again.
TEST_F(SwiftDataClipboardHistoryStoreTest, CompanionsLeftReadOnlyByAnEarlierStartAreMadeWritable)
{
    const ClipboardItem entry = textEntry(QStringLiteral("kept"), at(0));
    ASSERT_TRUE(openStore()->upsert(entry).ok());
    const QFile::Permissions privateFile = QFile::permissions(path);
    {
        const ScopedPermissionChecks readOnly({{path, kReadOnlyFile}});
        auto reading = SqliteDatabase::openForReading(path, std::chrono::seconds(1));
        ASSERT_TRUE(reading.ok());
        ASSERT_TRUE(reading
                        ->queryNumber(QStringLiteral("SELECT count(*) FROM "
                                                     "clipboard_history_record;"))
                        .ok());
    }
    const QString shm = path + QStringLiteral("-shm");
    ASSERT_TRUE(QFile::exists(shm));
    ASSERT_FALSE(QFile::permissions(shm) & QFile::WriteOwner);

    const ScopedPermissionChecks asUsual({{path, privateFile}});
    StdoutCapture output;
    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->isReadOnly());
    EXPECT_TRUE(store->upsert(textEntry(QStringLiteral("new"), at(1))).ok());
    EXPECT_EQ(loaded(*store).size(), 2u);
    EXPECT_TRUE(output.lines().contains(
        shm
        + QStringLiteral(" was left read-only by an earlier start that could only read the "
                         "history: it can be written again")));
}

// A damaged history on a read-only file system cannot be set aside and repaired: what still
// reads is held in memory and shown, and nothing is written.
TEST_F(SwiftDataClipboardHistoryStoreTest, ADamagedHistoryThatCannotBeRepairedIsShownAsItReads)
{
    const auto mounted = mountHistoryFolder("4m");
    if (!mounted->isMounted())
        GTEST_SKIP() << "no file system can be mounted here: " << mounted->failure();
    // Zeros over a page of the table's rows in the middle of the file.
    const auto [entries, leaf] = storeSixtyTextsOnSmallPages();
    ASSERT_GT(leaf, 0);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek((leaf - 1) * 4096);
        file.write(QByteArray(4096, '\0'));
    }
    const QByteArray damaged = fileState(path);
    ASSERT_TRUE(mounted->remountReadOnly()) << mounted->failure();

    std::unique_ptr<ClipboardHistoryStore> store;
    QStringList lines;
    {
        StdoutCapture output;
        store = openStore();
        lines = output.lines();
    }
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->readOnly()) << lines.join(u'\n').toStdString();
    EXPECT_EQ(store->readOnly()->cause, StoreReadOnly::Cause::damaged);
    EXPECT_EQ(store->readOnly()->path, path);
    const auto items = loadWhole(*store);
    ASSERT_TRUE(items.ok());
    EXPECT_GT(items->size(), 30);
    EXPECT_LT(items->size(), 60);
    EXPECT_EQ(items->size() + store->entriesLeftOut(), 60);
    expectAsWritten(*items, entries);
    EXPECT_FALSE(store->upsert(textEntry(QStringLiteral("new"), at(100))).ok());
    EXPECT_FALSE(store->markDeleted({items->constFirst().id}).ok());
    EXPECT_FALSE(lines.filter(QStringLiteral("can be neither repaired nor saved")).isEmpty());
    store.reset();
    EXPECT_EQ(fileState(path), damaged);
}

// The same on a file system mounted read-only, where SQLite can make none of its files.
TEST_F(SwiftDataClipboardHistoryStoreTest, AHistoryOnAReadOnlyFileSystemIsOpenedForReading)
{
    const auto mounted = mountHistoryFolder("4m");
    if (!mounted->isMounted())
        GTEST_SKIP() << "no file system can be mounted here: " << mounted->failure();
    const ClipboardItem entry = textEntry(QString(100'000, u'r'), at(0));
    ASSERT_TRUE(openStore()->upsert(entry).ok());
    ASSERT_TRUE(mounted->remountReadOnly()) << mounted->failure();

    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->isReadOnly());
    EXPECT_EQ(loaded(*store), std::vector {describe(entry)});
    EXPECT_FALSE(store->upsert(textEntry(QStringLiteral("new"), at(1))).ok());
}

TEST_F(SwiftDataClipboardHistoryStoreTest, ANewStoreHasLargePagesAndItsLogStaysSmall)
{
    const auto pageSize
        = [this] { return connect().queryNumber(QStringLiteral("PRAGMA page_size;")).value(); };
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(pageSize(), 65536);
        // 20 MB in a hundred writes: the log is folded into the file every 4 MB or so.
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(
                store->upsert(textEntry(QString(200'000, QChar(u'a' + i % 26)), at(i))).ok());
        EXPECT_LT(QFileInfo(path + QStringLiteral("-wal")).size(), 8 * 1024 * 1024);
    }
    QFile::remove(path);
    makeEarlierStoreFile();
    ASSERT_TRUE(openStore());
    EXPECT_EQ(pageSize(), 4096);
}

TEST_F(SwiftDataClipboardHistoryStoreTest, AFailedFirstOpenLeavesNoFileBehind)
{
    // Nothing can be logged beside the database, so it cannot be set up.
    ASSERT_TRUE(QDir().mkdir(path + QStringLiteral("-wal")));
    EXPECT_FALSE(SwiftDataClipboardHistoryStore::open(path).ok());
    EXPECT_FALSE(QFile::exists(path));
}

// The file system refuses the write of an edit, as a full disk does: the store says so, and the
// text it held is still there, whole, for this connection and the next.
TEST_F(SwiftDataClipboardHistoryStoreTest, AnEditTheFileSystemRefusesLeavesTheStoredTextAsItWas)
{
    const ClipboardItem before = textEntry(QStringLiteral("before"), at(0));
    auto store = openStore();
    ASSERT_TRUE(store->upsert(before).ok());
    const ClipboardItem edited = editedText(before, 2 * 1024 * 1024);

    // No file of this process may grow past what the store's files hold now.
    qint64 largest = 0;
    for (const QFileInfo &file : QDir(dir.path()).entryInfoList(QDir::Files))
        largest = std::max(largest, file.size());
    const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit unlimited = limit;
    limit.rlim_cur = rlim_t(largest + 64 * 1024);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto written = store->upsert(edited);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
    std::signal(SIGXFSZ, ignored);

    ASSERT_FALSE(written.ok());
    EXPECT_FALSE(written.error().description.isEmpty());
    EXPECT_EQ(loaded(*store), std::vector {describe(before)});
    store.reset();
    EXPECT_EQ(loaded(*openStore()), std::vector {describe(before)});
}

// The same on a file system that is full: the store says so in SQLite's words.
TEST_F(SwiftDataClipboardHistoryStoreTest, AnEditOnAFullFileSystemLeavesTheStoredTextAsItWas)
{
    const auto small = mountHistoryFolder("1m");
    if (!small->isMounted())
        GTEST_SKIP() << "no small file system can be mounted here: " << small->failure();
    const QString folder = QFileInfo(path).path();

    const ClipboardItem before = textEntry(QStringLiteral("before"), at(0));
    auto store = openStore();
    ASSERT_TRUE(store->upsert(before).ok());
    const ClipboardItem edited = editedText(before, 512 * 1024);
    const QString filler = folder + QStringLiteral("/filler");
    ASSERT_TRUE(ScopedSmallFileSystem::fillUp(filler));

    const auto written = store->upsert(edited);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().description, QStringLiteral("database or disk is full"));
    EXPECT_EQ(loaded(*store), std::vector {describe(before)});
    store.reset();
    ASSERT_TRUE(QFile::remove(filler));
    EXPECT_EQ(loaded(*openStore()), std::vector {describe(before)});
}
