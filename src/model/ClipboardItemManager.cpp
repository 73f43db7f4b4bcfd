#include "ClipboardItemManager.h"

#include "UuidText.h"
#include "model/store/ClipboardHistoryStore.h"
#include "model/store/DamagedFile.h"
#include "model/store/JSONClipboardHistoryStore.h"
#include "model/store/SwiftDataClipboardHistoryStore.h"
#include "platform/core/Clock.h"
#include "platform/core/DragPasteDebugLog.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/MemoryPolicy.h"
#include "platform/core/NotificationCenter.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <utility>

namespace {

constexpr int kDefaultHistoryLimit = 1000;
constexpr int kLargeHistoryLimit = 10000;
// Content from this size on is worth handing its memory back to the system once it leaves.
constexpr qint64 largeContentBytes = 1024 * 1024;

// Creates the folder, readable by the user only, when it does not exist yet.
void makePrivateFolder(const QString &path)
{
    if (QFileInfo(path).isDir())
        return;
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    QDir().mkdir(info.absoluteFilePath(),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool isImage(const ClipboardItem &item)
{
    return item.contentType == ClipboardContentType::image;
}

qint64 utf8Length(const std::optional<QString> &text)
{
    return text ? text->toUtf8().size() : 0;
}

qint64 byteCount(const std::optional<QByteArray> &bytes)
{
    return bytes ? bytes->size() : 0;
}

// The entry's text for a log line: all of it, or its prefix followed by "…"; "unknown" when it
// has none.
QString shownText(const ClipboardItem &item)
{
    if (!item.stringValue)
        return QStringLiteral("unknown");
    const EntryText shown = item.stringValue.shortened();
    return shown.isWhole() ? shown.prefix() : shown.prefix() + u'\u2026';
}

bool isTextOrLink(const ClipboardItem &item)
{
    return item.contentType == ClipboardContentType::text
        || item.contentType == ClipboardContentType::url;
}

} // namespace

ClipboardItemManager &ClipboardItemManager::shared()
{
    // Deliberately never destroyed, so its queues never run into the destruction of statics.
    static ClipboardItemManager *const instance = new ClipboardItemManager(Config {
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/larkspool"),
        &ClipboardItemManager::openStandardStore, UserDefaults::standard(), Clock::system()});
    return *instance;
}

ClipboardItemManager::OpenedStore ClipboardItemManager::openStandardStore(const QString &dataFolder)
{
    const QString databasePath = dataFolder + QStringLiteral("/clipboard_history.store");
    Expected<std::unique_ptr<SwiftDataClipboardHistoryStore>> database
        = SwiftDataClipboardHistoryStore::open(databasePath);
    if (database)
        return {std::move(*database), true};
    logLine(QStringLiteral("Failed to initialize SwiftData store, fallback to JSON: ")
            + database.error().description);
    // A database file that exists but cannot be opened still holds the history its image
    // files belong to.
    return {std::make_unique<JSONClipboardHistoryStore>(
                dataFolder + QStringLiteral("/clipboard_history.json")),
            !QFileInfo::exists(databasePath)};
}

ClipboardItemManager::ClipboardItemManager(Config config)
    : m_defaults(config.defaults)
    , m_clock(config.clock)
    , m_imagesFolder(config.dataFolder + QStringLiteral("/images"))
    , m_imageWriter(config.makeImageWriter
                        ? config.makeImageWriter(m_imagesFolder, m_defaults, m_clock)
                        : std::make_unique<ImageFileWriter>(m_imagesFolder, m_defaults, m_clock))
    , m_isolation(QStringLiteral("brinwick.isolation"))
    , m_persistence(QStringLiteral("brinwick.persistence"))
    , m_imageFiles(QStringLiteral("larkspool.image-files"))
{
    makePrivateFolder(config.dataFolder);
    makePrivateFolder(m_imagesFolder.path());
    OpenedStore opened = config.openStore(config.dataFolder);
    m_store = std::move(opened.store);
    if (m_store->isReadOnly()) {
        logLine(QStringLiteral("The history in %1 can only be read: it is shown as stored, and "
                               "new copies cannot be kept")
                    .arg(config.dataFolder));
    }
    // Entries the load left out, and those of a damaged history file set aside, may still name
    // files, which must stay for a repair; a read-only store keeps every entry it holds.
    m_mayRemoveUnreferencedImages = loadItems() && opened.holdsWholeHistory
        && m_store->entriesLeftOut() == 0 && !DamagedFile::anyIn(config.dataFolder)
        && !m_store->isReadOnly();
    // Files that no entry names are left behind when the program ends between writing an image
    // and storing its entry: they go in the background, under the sweep's own guard.
    if (m_mayRemoveUnreferencedImages)
        m_persistence.async([this] { cleanupOrphanedImages(); });
}

ClipboardItemManager::~ClipboardItemManager()
{
    while (!waitForPendingWork(std::chrono::hours(1))) { }
}

bool ClipboardItemManager::isReadOnly() const
{
    return m_store->isReadOnly();
}

int ClipboardItemManager::effectiveFavoriteLimit(const UserDefaults &defaults)
{
    const qint64 stored = defaults.integerValue(QStringLiteral("history.limit")).value_or(0);
    return stored == kLargeHistoryLimit ? kLargeHistoryLimit : kDefaultHistoryLimit;
}

bool ClipboardItemManager::loadItems()
{
    Expected<QList<ClipboardItem>> loaded = m_store->loadAll();
    if (!loaded) {
        logLine(QStringLiteral("Failed to load clipboard history: ") + loaded.error().description);
        return false;
    }
    m_history.assign(std::move(*loaded));

    const QList<QUuid> trimmed = trimToHistoryLimit();
    if (!trimmed.isEmpty()) {
        persist(QStringLiteral("normalize loaded history"),
                [trimmed](ClipboardHistoryStore &store) { return store.markDeleted(trimmed); });
    }
    logLine(QStringLiteral("Loaded %1 items from disk").arg(m_history.size()));
    return true;
}

QList<ClipboardItem> ClipboardItemManager::items() const
{
    return m_isolation.sync([this] { return m_history.items(); });
}

Expected<ClipboardItem> ClipboardItemManager::wholeItem(const ClipboardItem &item) const
{
    if (item.holdsWholeContent())
        return item;
    Expected<StoredContent> content = [&]() -> Expected<StoredContent> {
        auto reader = m_store->openReader();
        if (!reader)
            return reader.error();
        return (*reader)->content(item.id);
    }();
    if (!content) {
        logLine(QStringLiteral("Failed to read the whole content of entry %1: %2")
                    .arg(uuidText(item.id), content.error().description));
        return content.error();
    }
    ClipboardItem whole = item;
    whole.stringValue = std::move(content->stringValue);
    whole.htmlRepresentation = std::move(content->htmlRepresentation);
    whole.rtfRepresentation = std::move(content->rtfRepresentation);
    return whole;
}

Expected<QSet<QUuid>>
ClipboardItemManager::searchStoredTexts(const QString &query, const QList<QUuid> &ids,
                                        const std::function<bool()> &isCancelled) const
{
    auto reader = m_store->openReader();
    if (!reader)
        return reader.error();
    return (*reader)->textsContaining(query, ids, isCancelled);
}

PendingChanges::Ticket ClipboardItemManager::announceChange(const QString &what)
{
    return m_pendingChanges.announce(what);
}

bool ClipboardItemManager::waitForPendingWork(std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    const auto left = [deadline] {
        return std::max(
            std::chrono::milliseconds(0),
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
    };
    // Changes on their way queue their work once they are handed over.
    if (!m_pendingChanges.waitUntilNone(deadline))
        return false;
    // Changes queue image files and store work, both of which queue changes in turn (an image
    // written gets its names, an entry stored lets its whole content go), and store work may
    // take a snapshot: until all three are idle at once.
    const auto idle = [this] {
        constexpr std::chrono::milliseconds now(0);
        return m_isolation.drain(now) && m_imageFiles.drain(now) && m_persistence.drain(now);
    };
    do {
        if (!m_isolation.drain(left()) || !m_imageFiles.drain(left())
            || !m_persistence.drain(left()))
            return false;
    } while (!idle());
    return true;
}

bool ClipboardItemManager::closeStore(std::chrono::milliseconds timeout)
{
    m_persistence.async([this] {
        if (!m_storeClosed)
            m_store->close();
        m_storeClosed = true;
    });
    return m_persistence.drain(timeout);
}

void ClipboardItemManager::change(std::function<void()> block)
{
    m_isolation.async(std::move(block));
}

void ClipboardItemManager::persist(const QString &label, StoreWork work)
{
    m_persistence.async([this, label, work = std::move(work)] {
        const Expected<void> done = m_storeClosed
            ? Error {QStringLiteral("the history store is closed")}
            : work(*m_store);
        if (!done)
            logLine(QStringLiteral("Failed to ") + label + QStringLiteral(": ")
                    + done.error().description);
    });
}

void ClipboardItemManager::complete(Completion completion)
{
    if (completion)
        MainQueue::async(std::move(completion));
}

void ClipboardItemManager::markUpdated(ClipboardItem &item, bool resetDeletion) const
{
    item.updatedAt = m_clock.now();
    if (resetDeletion) {
        item.deletedAt.reset();
        item.contentHash = item.computedContentHash();
    }
    if (!item.cloudRecordID && item.syncStatus == SyncStatus::local)
        return;
    item.syncStatus = SyncStatus::pending;
    item.lastSyncTime.reset();
}

// ---- Adding ----

void ClipboardItemManager::addItem(ClipboardItem item)
{
    change([this, item = std::move(item)]() mutable { insertItem(std::move(item)); });
}

void ClipboardItemManager::insertItem(ClipboardItem item)
{
    if (isImage(item) && item.imageRepresentation && !hasImageDigest(item.imageDigest))
        item.imageDigest = sha256Hex(*item.imageRepresentation);
    markUpdated(item, true);

    const std::optional<qsizetype> duplicate = m_history.findDuplicateIndex(item);
    const bool holdsNewImage = isImage(item) && item.imageRepresentation;
    const bool takesOverFiles = holdsNewImage && !item.imageFileName && duplicate
        && m_history.at(*duplicate).imageFileName;
    if (takesOverFiles) {
        const ClipboardItem &found = m_history.at(*duplicate);
        item.imageFileName = found.imageFileName;
        item.imageThumbnailFileName = found.imageThumbnailFileName;
        item.imageRepresentation.reset();
    }

    QList<QUuid> deletedIds;
    if (duplicate) {
        const ClipboardItem &found = m_history.at(*duplicate);
        deletedIds.append(found.id);
        if (found.isFavorite)
            item.isFavorite = true;
        if (!takesOverFiles && (!isImage(item) || found.imageFileName != item.imageFileName))
            deleteImageFiles(found);
        m_history.removeAt(*duplicate);
    }

    m_history.prepend(item);
    if (holdsNewImage && !takesOverFiles) {
        // The image is listed at once, shown and pasted from its bytes; its files are encoded
        // and written on a queue of their own, and it is trimmed with the rest and stored once
        // they are (attachImageFiles).
        m_history.sortNewestFirst();
        m_imageFiles.async(
            [this, id = item.id, bytes = *item.imageRepresentation, deletedIds]() mutable {
                std::optional<ImageFileWriter::SavedImage> saved = m_imageWriter->saveImage(bytes);
                bytes = QByteArray();
                change([this, id, saved = std::move(saved), deletedIds] {
                    attachImageFiles(id, saved, deletedIds);
                });
            });
        return;
    }
    deletedIds.append(trimToHistoryLimit());
    storeNewItem(std::move(item), deletedIds);
}

void ClipboardItemManager::attachImageFiles(const QUuid &id,
                                            const std::optional<ImageFileWriter::SavedImage> &saved,
                                            QList<QUuid> deletedIds)
{
    const qsizetype index = m_history.indexOf(id);
    // The entries its adding replaced are gone from memory: they go from the store too.
    const auto forgetReplaced = [this, &deletedIds] {
        if (!deletedIds.isEmpty()) {
            persist(QStringLiteral("persist clipboard item"),
                    [deletedIds](ClipboardHistoryStore &store) {
                        return store.markDeleted(deletedIds);
                    });
        }
    };
    // The entry left the history while its files were written (deleted, cleared, or replaced
    // by a copy of the same image): they are not needed.
    if (index < 0) {
        if (saved)
            deleteImageFiles(*saved);
        forgetReplaced();
        return;
    }
    // Without its file the picture would be gone after a restart: such an entry is not kept.
    if (!saved) {
        logLine(QStringLiteral("Image not added to the history: its file could not be written"));
        m_history.removeAt(index);
        forgetReplaced();
        NotificationCenter::defaultCenter().post(historyChangedNotification);
        return;
    }
    m_history.update(index, [&saved](ClipboardItem &item) {
        item.imageFileName = saved->imageFileName;
        item.imageThumbnailFileName = saved->thumbnailFileName;
        item.imageRepresentation.reset();
        item.contentHash = item.computedContentHash();
    });
    ClipboardItem item = m_history.at(index);
    deletedIds.append(trimToHistoryLimit());
    storeNewItem(std::move(item), deletedIds);
    NotificationCenter::defaultCenter().post(historyChangedNotification);
}

void ClipboardItemManager::storeNewItem(ClipboardItem item, const QList<QUuid> &deletedIds)
{
    persist(QStringLiteral("persist clipboard item"),
            [this, item = std::move(item),
             deletedIds](ClipboardHistoryStore &store) mutable -> Expected<void> {
                if (Expected<void> done = store.upsert(item); !done) {
                    markNotStored(item.id, done.error().description);
                    return done;
                }
                keepInStoreOnly(item.id, item.contentHash);
                // The whole content goes as soon as it is stored; memory keeps the prefix.
                item = ClipboardItem();
                if (deletedIds.isEmpty())
                    return {};
                return store.markDeleted(deletedIds);
            });
}

void ClipboardItemManager::markNotStored(const QUuid &id, const QString &reason)
{
    change([this, id, reason] {
        const qsizetype index = m_history.indexOf(id);
        if (index < 0)
            return;
        m_history.update(index, [&reason](ClipboardItem &item) { item.storeFailure = reason; });
        NotificationCenter::defaultCenter().post(historyChangedNotification);
    });
}

void ClipboardItemManager::keepInStoreOnly(const QUuid &id, const QString &contentHash)
{
    change([this, id, contentHash] {
        const qsizetype index = m_history.indexOf(id);
        // An entry whose content changed since is left to that change's own write.
        if (index < 0 || m_history.at(index).contentHash != contentHash)
            return;
        const ClipboardItem &item = m_history.at(index);
        const qint64 contentBytes = item.stringValue.wholeSize() + item.htmlRepresentation.size()
            + item.rtfRepresentation.size();
        const bool wasRefused = item.storeFailure.has_value();
        m_history.update(index, [](ClipboardItem &entry) {
            entry = entry.shortened();
            entry.storeFailure.reset();
        });
        if (wasRefused)
            NotificationCenter::defaultCenter().post(historyChangedNotification);
        // What held a large copy goes back to the system, not only to the heap.
        if (contentBytes >= largeContentBytes)
            MemoryPolicy::returnFreeMemory();
    });
}

Expected<void> ClipboardItemManager::writeAttributes(ClipboardHistoryStore &store,
                                                     const ClipboardItem &item)
{
    Expected<void> done = store.updateAttributes(item);
    if (done && item.storeFailure)
        keepInStoreOnly(item.id, item.contentHash);
    return done;
}

// ---- Image files ----

void ClipboardItemManager::deleteImageFiles(const ImageFileWriter::SavedImage &saved) const
{
    m_imagesFolder.removeFile(saved.imageFileName);
    if (saved.thumbnailFileName)
        m_imagesFolder.removeFile(*saved.thumbnailFileName);
}

void ClipboardItemManager::deleteImageFiles(const ClipboardItem &item) const
{
    // What leaves the history in memory stays in a store that cannot be written, with its files.
    if (m_store->isReadOnly())
        return;
    if (item.imageFileName)
        m_imagesFolder.removeFile(*item.imageFileName);
    if (item.imageThumbnailFileName)
        m_imagesFolder.removeFile(*item.imageThumbnailFileName);
    else if (item.imageFileName)
        m_imagesFolder.removeFile(ImagesFolder::derivedThumbnailName(*item.imageFileName));
}

void ClipboardItemManager::cleanupOrphanedImages() const
{
    // When the history in memory is not all that the images folder belongs to (the load failed
    // or left entries out, a stand-in store is in use, a damaged history file was set aside),
    // files of other entries would look unreferenced.
    if (!m_mayRemoveUnreferencedImages) {
        logLine(QStringLiteral("Skipped removing unreferenced image files: entries that are not "
                               "in the history in memory may name them"));
        return;
    }
    // Listed before the snapshot, which waits for every change queued so far, and while no new
    // image's files are being written: a file whose entry is not yet in the snapshot is not in
    // the listing either.
    std::optional<QStringList> names;
    QList<ClipboardItem> snapshot;
    m_imageFiles.sync([&] {
        names = m_imagesFolder.entryNames();
        snapshot = items();
    });
    if (!names)
        return;
    QSet<QString> referenced;
    for (const ClipboardItem &item : std::as_const(snapshot)) {
        if (item.imageFileName) {
            referenced.insert(*item.imageFileName);
            referenced.insert(ImagesFolder::derivedThumbnailName(*item.imageFileName));
        }
        if (item.imageThumbnailFileName)
            referenced.insert(*item.imageThumbnailFileName);
    }
    for (const QString &name : *names) {
        if (name.startsWith(u'.') || referenced.contains(name))
            continue;
        m_imagesFolder.removeEntry(name);
    }
}

// ---- Limits ----

QList<QUuid> ClipboardItemManager::trimToHistoryLimit()
{
    m_history.sortNewestFirst();
    const std::vector<qsizetype> dropped
        = m_history.nonFavoritesBeyond(effectiveFavoriteLimit(m_defaults));
    QList<QUuid> removed;
    removed.reserve(qsizetype(dropped.size()));
    for (const qsizetype index : dropped) {
        deleteImageFiles(m_history.at(index));
        removed.append(m_history.at(index).id);
    }
    m_history.removeAt(dropped);
    return removed;
}

void ClipboardItemManager::enforceCurrentLimits(Completion completion)
{
    change([this, completion = std::move(completion)]() mutable {
        const QList<QUuid> trimmed = trimToHistoryLimit();
        persist(QStringLiteral("enforce current limits"),
                [this, trimmed](ClipboardHistoryStore &store) -> Expected<void> {
                    if (!trimmed.isEmpty()) {
                        if (Expected<void> done = store.markDeleted(trimmed); !done)
                            return done;
                    }
                    cleanupOrphanedImages();
                    return {};
                });
        complete(std::move(completion));
    });
}

void ClipboardItemManager::toggleFavorite(const QUuid &id)
{
    change([this, id] {
        const qsizetype index = m_history.indexOf(id);
        if (index < 0)
            return;
        if (!m_history.at(index).isFavorite
            && m_history.favoriteCount() >= effectiveFavoriteLimit(m_defaults)) {
            MainQueue::async([defaults = &m_defaults] {
                NotificationCenter::defaultCenter().post(
                    QStringLiteral("favoriteLimitReached"), {},
                    {{QStringLiteral("limit"), effectiveFavoriteLimit(*defaults)}});
            });
            return;
        }
        m_history.update(index, [this](ClipboardItem &item) {
            item.isFavorite = !item.isFavorite;
            markUpdated(item, false);
        });
        const QList<QUuid> trimmed = trimToHistoryLimit();
        const qsizetype after = m_history.indexOf(id);
        std::optional<ClipboardItem> kept;
        if (after >= 0)
            kept = m_history.at(after);
        persist(QStringLiteral("toggle favorite"),
                [this, kept, trimmed](ClipboardHistoryStore &store) -> Expected<void> {
                    if (kept) {
                        if (Expected<void> done = writeAttributes(store, *kept); !done)
                            return done;
                    }
                    if (trimmed.isEmpty())
                        return {};
                    return store.markDeleted(trimmed);
                });
    });
}

// ---- Deleting and clearing ----

void ClipboardItemManager::deleteItem(const QUuid &id, Completion completion)
{
    change([this, id, completion = std::move(completion)]() mutable {
        const qsizetype index = m_history.indexOf(id);
        if (index >= 0) {
            deleteImageFiles(m_history.at(index));
            m_history.removeAt(index);
            persist(QStringLiteral("delete clipboard item"),
                    [id](ClipboardHistoryStore &store) { return store.markDeleted({id}); });
        }
        complete(std::move(completion));
    });
}

void ClipboardItemManager::clearHistory(bool keepFavorites, Completion completion)
{
    change([this, keepFavorites, completion = std::move(completion)]() mutable {
        QList<ClipboardItem> removed;
        QList<ClipboardItem> kept;
        for (const ClipboardItem &item : m_history.items())
            (keepFavorites && item.isFavorite ? kept : removed).append(item);
        for (const ClipboardItem &item : std::as_const(removed))
            deleteImageFiles(item);
        m_history.assign(kept);

        persist(QStringLiteral("delete clipboard items"),
                [this, ids = idsOf(removed)](ClipboardHistoryStore &store) -> Expected<void> {
                    if (Expected<void> done = store.purge(ids); !done)
                        return done;
                    if (Expected<void> done = store.purgeDeletedItems(); !done)
                        return done;
                    cleanupOrphanedImages();
                    if (const Expected<void> done = store.performMaintenance(); !done)
                        logLine(QStringLiteral("Storage compaction skipped: ")
                                + done.error().description);
                    return {};
                });
        complete(std::move(completion));
    });
}

// ---- Tags and edited text ----

void ClipboardItemManager::updateTags(const QUuid &id, const QStringList &tags)
{
    change([this, id, tags] {
        const qsizetype index = m_history.indexOf(id);
        if (index < 0)
            return;
        m_history.update(index, [&](ClipboardItem &item) {
            item.tags = tags;
            markUpdated(item, false);
        });
        persist(QStringLiteral("update tags"),
                [this, item = m_history.at(index)](ClipboardHistoryStore &store) {
                    return writeAttributes(store, item);
                });
    });
}

void ClipboardItemManager::removeTagFromItems(const QString &tag)
{
    change([this, tag] {
        for (qsizetype i = 0; i < m_history.size(); ++i) {
            if (!m_history.at(i).tags.contains(tag))
                continue;
            m_history.update(i, [&](ClipboardItem &item) {
                item.tags.removeAll(tag);
                markUpdated(item, false);
            });
            // One write per entry: a failure is printed and the others are still written.
            persist(QStringLiteral("remove tag"),
                    [this, item = m_history.at(i)](ClipboardHistoryStore &store) {
                        return writeAttributes(store, item);
                    });
        }
    });
}

void ClipboardItemManager::renameTagInItems(const QString &from, const QString &to)
{
    change([this, from, to] {
        for (qsizetype i = 0; i < m_history.size(); ++i) {
            const qsizetype position = m_history.at(i).tags.indexOf(from);
            if (position < 0)
                continue;
            m_history.update(i, [&](ClipboardItem &item) {
                item.tags[position] = to;
                markUpdated(item, false);
            });
            persist(QStringLiteral("rename tag"),
                    [this, item = m_history.at(i)](ClipboardHistoryStore &store) {
                        return writeAttributes(store, item);
                    });
        }
    });
}

void ClipboardItemManager::updateTextContent(const QUuid &id, QFuture<QString> text,
                                             SaveCompletion completion)
{
    // The ticket is let go as soon as the change is queued (or the text is not coming), not
    // when the future's continuations go.
    auto ticket = std::make_shared<PendingChanges::Ticket>(
        announceChange(QStringLiteral("an edit being saved")));
    text.then(QtFuture::Launch::Sync,
              [this, id, completion, ticket](QString read) {
                  updateTextContent(id, std::move(read), completion);
                  *ticket = PendingChanges::Ticket();
              })
        .onCanceled([completion, ticket] {
            *ticket = PendingChanges::Ticket();
            if (completion)
                MainQueue::async([completion] {
                    completion(Error {QStringLiteral("the edited text could not be read")});
                });
        });
}

void ClipboardItemManager::updateTextContent(const QUuid &id, QString text,
                                             SaveCompletion completion)
{
    change([this, id, text = std::move(text), completion = std::move(completion)]() mutable {
        const auto answer = [completion](Expected<ClipboardItem> result) {
            if (completion)
                MainQueue::async(
                    [completion, result = std::move(result)] { completion(std::move(result)); });
        };
        const qsizetype index = m_history.indexOf(id);
        if (index < 0 || !isTextOrLink(m_history.at(index))) {
            answer(Error {QStringLiteral("the history holds no text or link entry with this id")});
            return;
        }
        // Line breaks are normalised in place (a text without CR is not copied), then the text
        // becomes the UTF-8 the entry keeps and the caller's text is let go.
        EntryText newText(normalizeLineBreaks(std::move(text)));
        text = QString();
        const ClipboardItem &current = m_history.at(index);
        const bool isPlain = !current.htmlRepresentation && !current.rtfRepresentation;
        if (isPlain && current.stringValue == newText) {
            answer(current);
            return;
        }
        ClipboardItem updated = current;
        updated.stringValue = std::move(newText);
        updated.htmlRepresentation.reset();
        updated.rtfRepresentation.reset();
        markUpdated(updated, true);
        // Memory holds a long text as its prefix: a text as long, starting alike and with the
        // same hash is compared with the stored one before anything is written.
        const bool mayBeUnchanged = isPlain && !current.stringValue.isWhole()
            && updated.contentHash == current.contentHash
            && updated.stringValue.wholeSize() == current.stringValue.wholeSize()
            && updated.stringValue.utf8().startsWith(current.stringValue.utf8());
        // The history shows the new text only once it is stored: a save that fails leaves the
        // entry, in memory and on disk, as it was.
        persist(QStringLiteral("update text content"),
                [this, updated = std::move(updated), mayBeUnchanged,
                 answer](ClipboardHistoryStore &store) mutable -> Expected<void> {
                    if (mayBeUnchanged && holdsStoredText(store, updated)) {
                        change([this, id = updated.id, answer] {
                            const qsizetype at = m_history.indexOf(id);
                            if (at >= 0)
                                answer(m_history.at(at));
                            else
                                answer(Error {QStringLiteral("the entry was deleted while it "
                                                             "was being saved")});
                        });
                        return {};
                    }
                    Expected<void> done = store.upsert(updated);
                    if (!done) {
                        answer(done.error());
                        return done;
                    }
                    change([this, saved = updated.shortened(), answer] {
                        const qsizetype at = m_history.indexOf(saved.id);
                        if (at < 0) {
                            answer(Error {QStringLiteral("the entry was deleted while it was "
                                                         "being saved")});
                            return;
                        }
                        m_history.update(at, [&saved](ClipboardItem &item) {
                            item.stringValue = saved.stringValue;
                            item.htmlRepresentation = saved.htmlRepresentation;
                            item.rtfRepresentation = saved.rtfRepresentation;
                            item.contentHash = saved.contentHash;
                            item.deletedAt = saved.deletedAt;
                            item.updatedAt = std::max(item.updatedAt, saved.updatedAt);
                            item.syncStatus = saved.syncStatus;
                            item.lastSyncTime = saved.lastSyncTime;
                        });
                        answer(m_history.at(at));
                    });
                    updated = ClipboardItem();
                    return done;
                });
    });
}

bool ClipboardItemManager::holdsStoredText(const ClipboardHistoryStore &store,
                                           const ClipboardItem &item)
{
    auto reader = store.openReader();
    if (!reader)
        return false;
    const Expected<StoredContent> stored = (*reader)->content(item.id);
    return stored && stored->stringValue == item.stringValue && !stored->htmlRepresentation
        && !stored->rtfRepresentation;
}

// ---- File bookmarks ----

std::optional<FileBookmark::Resolved>
ClipboardItemManager::resolveFileURL(const ClipboardItem &item) const
{
    if (item.fileBookmarkData) {
        const Expected<FileBookmark::Resolved> resolved
            = FileBookmark::resolve(*item.fileBookmarkData);
        if (resolved) {
            if (resolved->stale)
                logLine(QStringLiteral("Bookmark data is stale for item: ") + shownText(item));
            return *resolved;
        }
        logLine(QStringLiteral("Failed to resolve bookmark data: ") + resolved.error().description);
    }
    if (item.filePath && QFileInfo::exists(*item.filePath))
        return FileBookmark::Resolved {*item.filePath, false};
    return std::nullopt;
}

void ClipboardItemManager::refreshStaleBookmark(const ClipboardItem &item,
                                                const QString &resolvedPath, bool isStale)
{
    if (!isStale)
        return;
    const QString idText = uuidText(item.id);
    // Files need no access lease here: the bookmark is made directly.
    const Expected<QByteArray> bookmark = FileBookmark::create(resolvedPath);
    if (!bookmark) {
        const QString error = bookmark.error().description;
        logLine(QStringLiteral("Failed to refresh stale bookmark for item: ") + idText
                + QStringLiteral(", error: ") + error);
        dragPasteDebugLog([&] {
            return QStringLiteral("refreshStaleBookmark failed id=") + idText
                + QStringLiteral(" path=") + resolvedPath + QStringLiteral(" error=") + error;
        });
        return;
    }
    change([this, id = item.id, idText, data = *bookmark] {
        const qsizetype index = m_history.indexOf(id);
        if (index < 0) {
            dragPasteDebugLog([&] {
                return QStringLiteral("refreshStaleBookmark skipped missing item id=") + idText;
            });
            return;
        }
        if (m_history.at(index).fileBookmarkData == data) {
            dragPasteDebugLog([&] {
                return QStringLiteral("refreshStaleBookmark skipped unchanged id=") + idText;
            });
            return;
        }
        m_history.update(index, [&](ClipboardItem &entry) {
            entry.fileBookmarkData = data;
            markUpdated(entry, false);
            entry.contentHash = entry.computedContentHash();
        });
        persist(QStringLiteral("refresh stale file bookmark"),
                [this, entry = m_history.at(index)](ClipboardHistoryStore &store) {
                    return writeAttributes(store, entry);
                });
        dragPasteDebugLog([&] {
            return QStringLiteral("refreshStaleBookmark updated id=") + idText
                + QStringLiteral(" bytes=") + QString::number(data.size());
        });
    });
}

// ---- Storage usage ----

qint64 ClipboardItemManager::storageUsageBytes() const
{
    qint64 total = 0;
    QSet<QString> fileNames;
    // Read through a const list: a loop over the temporary would copy every entry.
    const QList<ClipboardItem> snapshot = items();
    for (const ClipboardItem &item : snapshot) {
        total += item.stringValue.wholeSize() + item.htmlRepresentation.size()
            + item.rtfRepresentation.size() + byteCount(item.fileBookmarkData)
            + utf8Length(item.filePath);
        if (item.imageFileName) {
            fileNames.insert(*item.imageFileName);
            fileNames.insert(ImagesFolder::derivedThumbnailName(*item.imageFileName));
        }
        if (item.imageThumbnailFileName)
            fileNames.insert(*item.imageThumbnailFileName);
    }
    for (const QString &name : std::as_const(fileNames))
        total += m_imagesFolder.fileSize(name);
    return total;
}
