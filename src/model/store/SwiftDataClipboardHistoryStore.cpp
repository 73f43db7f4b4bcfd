#include "SwiftDataClipboardHistoryStore.h"

#include "ClipboardHistoryTable.h"
#include "DamagedFile.h"
#include "SQLiteMaintenanceError.h"
#include "SalvagedClipboardHistoryStore.h"
#include "SwiftDataClipboardHistoryReader.h"
#include "model/sqlite/SqliteTransaction.h"
#include "platform/core/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <array>
#include <fcntl.h>
#include <type_traits>
#include <unistd.h>
#include <utility>

namespace {

// How large the write-ahead log grows before it is folded into the database file, and the size
// it is cut back to after that, so the copy a VACUUM leaves in it does not stay.
constexpr qint64 kLogLimitBytes = 4 * 1024 * 1024;

// A new database has pages of 64 KiB, SQLite's largest: a long text takes a sixteenth of the
// pages, and of the writes, that the default 4 KiB take (a 100 MB text is written in half the
// time) and the history loads in fewer reads. A database made earlier keeps its page size.
// Write-ahead log with full synchronisation: a committed write survives a power cut. Space
// freed by a deletion is overwritten with zeros, so deleted content does not linger in the
// file.
const QString kConnectionSettings = QStringLiteral("PRAGMA page_size = 65536;"
                                                   "PRAGMA journal_mode = WAL;"
                                                   "PRAGMA synchronous = FULL;"
                                                   "PRAGMA journal_size_limit = %1;"
                                                   "PRAGMA secure_delete = ON;")
                                        .arg(kLogLimitBytes);

// The history holds whatever the user copied, passwords included, so a new database file is
// private from the start; SQLite gives its -wal and -shm files the same permissions.
Expected<void> createPrivateFileIfMissing(const QString &filePath)
{
    if (QFileInfo::exists(filePath))
        return {};
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && !QFileInfo::exists(filePath)) {
        return Error {file.errorString()};
    }
    return {};
}

// The files SQLite keeps beside a database file in write-ahead-log mode.
const QStringList kCompanionSuffixes = {QStringLiteral("-wal"), QStringLiteral("-shm")};

void removeDatabaseFiles(const QString &filePath)
{
    QFile::remove(filePath);
    for (const QString &suffix : kCompanionSuffixes)
        QFile::remove(filePath + suffix);
}

// Whether this process may write the file, or create files in the folder: tried, as the
// permission bits alone do not tell (a read-only file system, a process with the right to
// override them).
bool isWritable(const QString &path)
{
    if (QFileInfo(path).isDir()) {
        QTemporaryFile probe(path + QStringLiteral("/.larkspool-XXXXXX"));
        return probe.open();
    }
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}

// The part of the history at the path that cannot be written: its folder, the file, or a file
// SQLite keeps beside it; none when every part can be.
std::optional<QString> unwritablePart(const QString &filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!isWritable(folder))
        return folder;
    QStringList parts {filePath};
    for (const QString &suffix : kCompanionSuffixes)
        parts.append(filePath + suffix);
    for (const QString &part : std::as_const(parts)) {
        if (QFileInfo::exists(part) && !isWritable(part))
            return part;
    }
    return std::nullopt;
}

// SQLite gives the files it keeps beside a database the permissions of the database file: a
// connection that could only read a read-only file leaves them read-only, and every start after
// the file was made writable again would then only read. Such a file, of this user, takes the
// database file's permissions again.
void restoreWritableCompanions(const QString &filePath)
{
    if (!QFileInfo::exists(filePath) || !isWritable(filePath)
        || !isWritable(QFileInfo(filePath).absolutePath()))
        return;
    for (const QString &suffix : kCompanionSuffixes) {
        const QString companion = filePath + suffix;
        const QFileInfo info(companion);
        if (!info.exists() || isWritable(companion) || info.ownerId() != ::getuid())
            continue;
        if (QFile::setPermissions(companion, QFile::permissions(filePath)))
            logLine(QStringLiteral("%1 was left read-only by an earlier start that could only "
                                   "read the history: it can be written again")
                        .arg(companion));
    }
}

// Opens the file, creating it when missing; a file that is not a database this program can read
// fails without anything being written to it.
Expected<SqliteDatabase> openReadable(const QString &filePath)
{
    if (const auto created = createPrivateFileIfMissing(filePath); !created)
        return created.error();
    auto database = SqliteDatabase::open(filePath);
    if (!database)
        return database;
    if (const auto checked = ClipboardHistoryTable::checkLayout(*database); !checked)
        return checked.error();
    return database;
}

// Sets the connection up and creates the table where it is missing.
Expected<void> prepare(SqliteDatabase &database)
{
    if (const auto configured = database.execute(kConnectionSettings); !configured)
        return configured;
    auto transaction = SqliteTransaction::begin(database, SqliteTransaction::Mode::immediate);
    if (!transaction)
        return transaction.error();
    if (const auto created = ClipboardHistoryTable::create(database); !created)
        return created;
    if (const auto committed = transaction->commit(); !committed)
        return committed;
    // SQLite counts the log's limit in pages, whose size is settled once the file has its table.
    const auto pageSize = database.queryNumber(QStringLiteral("PRAGMA page_size;"));
    if (!pageSize)
        return pageSize.error();
    return database.execute(QStringLiteral("PRAGMA wal_autocheckpoint = %1;")
                                .arg(kLogLimitBytes / pageSize->value_or(4096)));
}

// A new database at the path holding the records.
Expected<SqliteDatabase> createHolding(const QString &filePath,
                                       const std::vector<ClipboardHistoryRecord> &records)
{
    auto database = openReadable(filePath);
    if (!database)
        return database;
    if (const auto prepared = prepare(*database); !prepared)
        return prepared.error();
    auto transaction = SqliteTransaction::begin(*database, SqliteTransaction::Mode::immediate);
    if (!transaction)
        return transaction.error();
    {
        ClipboardHistoryTable table(*database);
        for (const ClipboardHistoryRecord &record : records) {
            if (const auto written = table.write(record); !written)
                return written.error();
        }
    }
    if (const auto committed = transaction->commit(); !committed)
        return committed.error();
    return database;
}

// How long a write waits for a lock another program holds on the database.
constexpr std::chrono::milliseconds kWriteLockWait {3000};

// Why the history database could not be opened, beside the error.
struct OpenFailure
{
    // The file, or the files beside it, could not be written.
    bool writesRefused = false;
    // It could not be written for now: its disk is full, another program held its lock.
    bool heldUp = false;
    // A damaged database whose folder cannot be written: what still reads of it.
    std::optional<ClipboardHistoryTable::Salvaged> unrepaired;
};

// Sets a damaged database file aside, never deleting it, and starts a new one at its place
// holding every record that still reads. Where the folder cannot be written, what still reads
// is left in failure.
Expected<SqliteDatabase> startAfresh(SqliteDatabase damaged, const QString &filePath,
                                     const Clock &clock, OpenFailure &failure)
{
    ClipboardHistoryTable::Salvaged salvaged = ClipboardHistoryTable::salvage(damaged);
    damaged.keepLogOnClose();
    {
        const SqliteDatabase closed = std::move(damaged);
    }
    const QString aside = DamagedFile::asideName(filePath, clock.now());
    if (const auto moved = DamagedFile::setAside(filePath, aside, kCompanionSuffixes); !moved) {
        if (!isWritable(QFileInfo(filePath).absolutePath()))
            failure.unrepaired = std::move(salvaged);
        return moved.error();
    }
    auto database = createHolding(filePath, salvaged.records);
    if (!database) {
        // Without a new database the damaged file goes back, to be tried again at the next start.
        removeDatabaseFiles(filePath);
        (void)DamagedFile::setAside(aside, filePath, kCompanionSuffixes);
        return database;
    }
    logLine(QStringLiteral("The history database was damaged: %1 of its records were saved into a "
                           "new one, %2 could not be read; the damaged file is kept as %3")
                .arg(salvaged.records.size())
                .arg(salvaged.unreadable)
                .arg(aside));
    return database;
}

// The history database at the path, ready for use: created when missing, started afresh from
// what still reads when the file is damaged. A failure says in failure whether it came from a
// file or folder that cannot be written.
Expected<SqliteDatabase> openHistoryDatabase(const QString &filePath, const Clock &clock,
                                             OpenFailure &failure)
{
    if (const auto created = createPrivateFileIfMissing(filePath); !created)
        return created.error();
    restoreWritableCompanions(filePath);
    auto database = SqliteDatabase::open(filePath, kWriteLockWait);
    if (!database)
        return database;
    const auto failed = [&database, &failure](const Error &error) {
        failure.writesRefused = database->refusesWrites();
        failure.heldUp = !failure.writesRefused && database->lastFailureIsTransient();
        return error;
    };
    if (const auto checked = ClipboardHistoryTable::checkLayout(*database); !checked) {
        if (!database->lastFailureIsDamage())
            return failed(checked.error());
        // A file cut short holds fewer pages than its header counts, and SQLite then refuses
        // to read even its schema. Read as it stands, it still shows whether it is a history
        // and gives up the records its remaining pages hold; this connection never writes.
        if (!database->execute(QStringLiteral("PRAGMA writable_schema = ON;"))
            || !ClipboardHistoryTable::checkLayout(*database)) {
            return checked.error();
        }
        return startAfresh(std::move(*database), filePath, clock, failure);
    }
    const Expected<bool> damaged = ClipboardHistoryTable::isDamaged(*database);
    if (!damaged)
        return failed(damaged.error());
    if (*damaged)
        return startAfresh(std::move(*database), filePath, clock, failure);
    if (const auto prepared = prepare(*database); !prepared)
        return failed(prepared.error());
    // A file SQLite could open for reading only opens without a failure: a history that is
    // whole is not written to when it is opened.
    if (database->refusesWrites())
        return failed(Error {QStringLiteral("the file cannot be written")});
    return database;
}

// The history database at the path for reading only, and how it was opened. A database that
// nothing can write is read as an unchanging file, for which SQLite makes no file beside it;
// only a write-ahead log left beside it, whose commits would otherwise not be read, has it read
// beside writers.
Expected<std::pair<SqliteDatabase, SqliteDatabase::Reading>>
openForReadingOnly(const QString &filePath)
{
    using Reading = SqliteDatabase::Reading;
    const bool logLeft = QFileInfo(filePath + QStringLiteral("-wal")).size() > 0;
    std::optional<Error> failure;
    for (const auto reading : logLeft
             ? std::array {Reading::besideWriters, Reading::unchangingFile}
             : std::array {Reading::unchangingFile, Reading::besideWriters}) {
        auto database = SqliteDatabase::openForReading(
            filePath, SwiftDataClipboardHistoryReader::busyTimeout, reading);
        if (!database) {
            failure = database.error();
            continue;
        }
        // A file cut short is read as it stands, as it is when it can be written.
        if (const auto checked = ClipboardHistoryTable::checkLayout(*database); !checked
            && (!database->lastFailureIsDamage()
                || !database->execute(QStringLiteral("PRAGMA writable_schema = ON;"))
                || !ClipboardHistoryTable::checkLayout(*database))) {
            failure = checked.error();
            continue;
        }
        return std::pair(std::move(*database), reading);
    }
    return *failure;
}

// The files SQLite keeps beside the database at the path that exist now.
QStringList existingCompanions(const QString &filePath)
{
    QStringList existing;
    for (const QString &suffix : kCompanionSuffixes) {
        if (QFileInfo::exists(filePath + suffix))
            existing.append(filePath + suffix);
    }
    return existing;
}

// What still reads of a damaged database that cannot be repaired where it lies, held in memory
// and shown as it reads; one line says so.
std::unique_ptr<ClipboardHistoryStore>
unrepairedHistory(const QString &filePath, const ClipboardHistoryTable::Salvaged &salvaged)
{
    logLine(QStringLiteral("The history database %1 is damaged, and its folder cannot be written: "
                           "the %2 records that still read are shown, and the history can be "
                           "neither repaired nor saved")
                .arg(filePath)
                .arg(salvaged.records.size()));
    return std::make_unique<SalvagedClipboardHistoryStore>(filePath, salvaged.records,
                                                           salvaged.unreadable);
}

// Runs work on the table inside one transaction, committed only when the work succeeds.
template<typename Work>
auto inTransaction(SqliteDatabase &database, SqliteTransaction::Mode mode, Work &&work)
    -> std::invoke_result_t<Work &, ClipboardHistoryTable &>
{
    auto transaction = SqliteTransaction::begin(database, mode);
    if (!transaction)
        return transaction.error();
    auto result = [&] {
        ClipboardHistoryTable table(database);
        return work(table);
    }();
    if (!result)
        return result;
    if (auto committed = transaction->commit(); !committed)
        return committed.error();
    return result;
}

using StoredVersion = std::optional<ClipboardHistoryTable::Version>;

// Writes the entry with write, given the version of its stored row (none without one); fails
// when that row is newer. The stored version alone decides: the stored content is never read to
// be replaced.
template<typename Write>
Expected<void> writeUnlessStale(SqliteDatabase &database, const ClipboardItem &item, Write &&write)
{
    return inTransaction(
        database, SqliteTransaction::Mode::immediate,
        [&](ClipboardHistoryTable &table) -> Expected<void> {
            const auto stored = table.fetchVersion(item.id);
            if (!stored)
                return stored.error();
            if (*stored
                && HistoryStoreRules::isStale(item.updatedAt, (*stored)->effectiveUpdatedAt)) {
                return HistoryStoreRules::staleWriteError(item.id, item.updatedAt,
                                                          (*stored)->effectiveUpdatedAt);
            }
            return write(table, *stored);
        });
}

} // namespace

Expected<std::unique_ptr<ClipboardHistoryStore>>
SwiftDataClipboardHistoryStore::open(const QString &filePath, const Clock &clock)
{
    const bool existed = QFileInfo::exists(filePath);
    const QStringList companionsBefore = existingCompanions(filePath);
    OpenFailure failure;
    auto database = openHistoryDatabase(filePath, clock, failure);
    if (!database && failure.unrepaired)
        return unrepairedHistory(filePath, *failure.unrepaired);
    // A history on a read-only file system, or in a folder or file this user may not write, is
    // still shown, and so is one that cannot be written for now: the store writes again once it
    // can. The files SQLite made beside a database it could not write go again, so that no start
    // after the file was made writable finds them read-only.
    if (!database && existed && (failure.writesRefused || failure.heldUp)) {
        for (const QString &companion : existingCompanions(filePath)) {
            if (!companionsBefore.contains(companion))
                QFile::remove(companion);
        }
        if (auto readOnly = openForReadingOnly(filePath); readOnly && failure.heldUp) {
            logLine(QStringLiteral("The history database %1 cannot be written for now (%2): it is "
                                   "shown as stored, and written again once it can be")
                        .arg(filePath, database.error().description));
            return std::unique_ptr<ClipboardHistoryStore>(
                std::make_unique<SwiftDataClipboardHistoryStore>(
                    OpenKey(), std::move(readOnly->first), filePath, clock, std::nullopt,
                    HeldUp {readOnly->second, database.error().description}));
        } else if (readOnly) {
            const Expected<bool> damaged = ClipboardHistoryTable::isDamaged(readOnly->first);
            if (damaged && *damaged)
                return unrepairedHistory(filePath, ClipboardHistoryTable::salvage(readOnly->first));
            const StoreReadOnly why {StoreReadOnly::Cause::unwritable,
                                     unwritablePart(filePath).value_or(filePath)};
            return std::unique_ptr<ClipboardHistoryStore>(
                std::make_unique<SwiftDataClipboardHistoryStore>(
                    OpenKey(), std::move(readOnly->first), filePath, clock,
                    ReadingOnly {readOnly->second, why}));
        }
    }
    if (!database) {
        // A file left by a failed first open would pass for a history at the next start.
        if (!existed)
            removeDatabaseFiles(filePath);
        return Error {QStringLiteral("Cannot open the history database %1: %2")
                          .arg(filePath, database.error().description)};
    }
    return std::unique_ptr<ClipboardHistoryStore>(std::make_unique<SwiftDataClipboardHistoryStore>(
        OpenKey(), std::move(*database), filePath, clock));
}

SwiftDataClipboardHistoryStore::SwiftDataClipboardHistoryStore(OpenKey, SqliteDatabase container,
                                                               QString storeURL, const Clock &clock,
                                                               std::optional<ReadingOnly> readOnly,
                                                               std::optional<HeldUp> heldUp)
    : m_container(std::move(container))
    , m_storeURL(std::move(storeURL))
    , m_clock(clock)
    , m_readOnly(std::move(readOnly))
    , m_heldUp(heldUp)
    , m_unwritableAtOpen(heldUp ? std::optional(heldUp->reason) : std::nullopt)
    , m_reading(m_readOnly   ? m_readOnly->reading
                    : heldUp ? heldUp->reading
                             : SqliteDatabase::Reading::besideWriters)
{ }

Expected<void> SwiftDataClipboardHistoryStore::writable()
{
    if (!m_heldUp)
        return {};
    OpenFailure failure;
    auto database = openHistoryDatabase(m_storeURL, m_clock, failure);
    if (!database)
        return database.error();
    m_container = std::move(*database);
    m_heldUp.reset();
    m_reading = SqliteDatabase::Reading::besideWriters;
    logLine(QStringLiteral("The history database %1 can be written again").arg(m_storeURL));
    return {};
}

Expected<QList<ClipboardItem>> SwiftDataClipboardHistoryStore::loadAll()
{
    return inTransaction(m_container, SqliteTransaction::Mode::deferred,
                         [this](ClipboardHistoryTable &table) -> Expected<QList<ClipboardItem>> {
                             const Expected<qsizetype> count = table.liveCount();
                             if (!count)
                                 return count.error();
                             QList<ClipboardItem> items;
                             // Sized once: a list that grows by reallocation touches its memory
                             // again and again.
                             items.reserve(*count);
                             qsizetype skipped = 0;
                             std::optional<Error> failure;
                             const auto read = table.forEachLiveSummaryNewestFirst(
                                 [&](ClipboardHistoryRecord &&record) {
                                     if (failure)
                                         return;
                                     auto item = loadedEntry(table, std::move(record));
                                     if (!item)
                                         failure = item.error();
                                     else if (*item)
                                         items.append(std::move(**item));
                                     else
                                         ++skipped;
                                 });
                             if (!read)
                                 return read.error();
                             if (failure)
                                 return *failure;
                             HistoryStoreRules::reportLeftOut(skipped);
                             m_entriesLeftOut = skipped;
                             return items;
                         });
}

Expected<std::optional<ClipboardItem>>
SwiftDataClipboardHistoryStore::loadedEntry(ClipboardHistoryTable &table,
                                            ClipboardHistoryRecord &&record)
{
    if (record.id.isNull())
        return std::optional<ClipboardItem>();
    // A row stored without its content hash gets one made from all of its content, read this
    // once; the entry then keeps what memory keeps of it.
    if ((!record.contentHash || record.contentHash->isEmpty()) && !record.holdsWholeContent()) {
        auto whole = table.fetch(record.id);
        if (!whole)
            return whole.error();
        if (!*whole)
            return std::optional<ClipboardItem>();
        std::optional<ClipboardItem> item = std::move(**whole).toClipboardItem();
        if (item)
            *item = item->shortened();
        return item;
    }
    return std::move(record).toClipboardItem();
}

Expected<void> SwiftDataClipboardHistoryStore::upsert(const ClipboardItem &item)
{
    if (!item.holdsWholeContent())
        return HistoryStoreRules::partialContentError(item.id);
    if (Expected<void> ready = writable(); !ready)
        return ready;
    return writeUnlessStale(m_container, item,
                            [&item](ClipboardHistoryTable &table, const StoredVersion &) {
                                return table.write(ClipboardHistoryRecord(item, 0));
                            });
}

Expected<void> SwiftDataClipboardHistoryStore::updateAttributes(const ClipboardItem &item)
{
    if (Expected<void> ready = writable(); !ready)
        return ready;
    return writeUnlessStale(m_container, item,
                            [&item](ClipboardHistoryTable &table, const StoredVersion &stored) {
                                // A row without content to keep (none, or deleted) takes the entry
                                // whole.
                                if (!stored || stored->deleted)
                                    return table.write(ClipboardHistoryRecord(item, 0));
                                ClipboardHistoryRecord attributes(item, 0);
                                if (HistoryStoreRules::keepsStoredContentHash(item))
                                    attributes.contentHash.reset();
                                return table.writeAttributes(attributes);
                            });
}

Expected<void> SwiftDataClipboardHistoryStore::markDeleted(const QList<QUuid> &ids)
{
    if (ids.isEmpty())
        return {};
    if (Expected<void> ready = writable(); !ready)
        return ready;
    return removingContent(inTransaction(
        m_container, SqliteTransaction::Mode::immediate,
        [this, &ids](ClipboardHistoryTable &table) -> Expected<void> {
            // Each distinct id once, with its record when the store holds one. The content the
            // deletion drops is never loaded: long texts would all be in memory at once.
            std::vector<std::pair<QUuid, std::optional<ClipboardHistoryRecord>>> listed;
            QSet<QUuid> seen;
            for (const QUuid &id : ids) {
                if (seen.contains(id))
                    continue;
                seen.insert(id);
                auto record = table.fetchWithoutContent(id);
                if (!record)
                    return record.error();
                listed.emplace_back(id, std::move(*record));
            }
            const QDateTime now = m_clock.now();
            for (auto &[id, record] : listed) {
                if (record)
                    record->markDeleted(now);
                else
                    record = ClipboardHistoryRecord(HistoryStoreRules::tombstone(id, now), 0);
                if (auto written = table.write(*record); !written)
                    return written;
            }
            return {};
        }));
}

Expected<void> SwiftDataClipboardHistoryStore::purge(const QList<QUuid> &ids)
{
    if (ids.isEmpty())
        return {};
    if (Expected<void> ready = writable(); !ready)
        return ready;
    return removingContent(inTransaction(m_container, SqliteTransaction::Mode::immediate,
                                         [&ids](ClipboardHistoryTable &table) -> Expected<void> {
                                             for (const QUuid &id : ids) {
                                                 if (auto removed = table.remove(id); !removed)
                                                     return removed;
                                             }
                                             return {};
                                         }));
}

Expected<void> SwiftDataClipboardHistoryStore::purgeDeletedItems()
{
    if (Expected<void> ready = writable(); !ready)
        return ready;
    return removingContent(
        inTransaction(m_container, SqliteTransaction::Mode::immediate,
                      [](ClipboardHistoryTable &table) { return table.removeSoftDeleted(); }));
}

std::optional<StoreReadOnly> SwiftDataClipboardHistoryStore::readOnly() const
{
    if (!m_readOnly)
        return std::nullopt;
    return m_readOnly->why;
}

Expected<std::unique_ptr<ClipboardHistoryReader>> SwiftDataClipboardHistoryStore::openReader() const
{
    return SwiftDataClipboardHistoryReader::open(m_storeURL, m_reading);
}

void SwiftDataClipboardHistoryStore::close()
{
    m_container.close();
}

Expected<void> SwiftDataClipboardHistoryStore::removingContent(Expected<void> committed)
{
    // The write-ahead log still holds the pages as they were before: copying the log into the
    // database file and cutting it to nothing leaves the removed content nowhere on disk. A
    // checkpoint that cannot finish now, readers being on the log, is finished by a later one:
    // it does not wait for them.
    if (committed) {
        const std::chrono::milliseconds wait = m_container.busyTimeout();
        m_container.setBusyTimeout({});
        (void)m_container.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
        m_container.setBusyTimeout(wait);
    }
    return committed;
}

Expected<void> SwiftDataClipboardHistoryStore::performMaintenance()
{
    if (Expected<void> ready = writable(); !ready)
        return ready;
    // A connection of its own, which never creates a missing file and is closed on every path.
    auto connection = SqliteDatabase::open(m_storeURL);
    if (!connection)
        return SQLiteMaintenanceError::openFailed(m_storeURL).toError();
    for (const QString &sql :
         {QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"), QStringLiteral("VACUUM;")}) {
        if (const auto executed = connection->execute(sql); !executed)
            return SQLiteMaintenanceError::executeFailed(sql, executed.error().description)
                .toError();
    }
    return {};
}
