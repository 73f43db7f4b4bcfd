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

qint64 utf8Length(const EntryText &text)
{
    return text.utf8().size();
}

qint64 byteCount(const std::optional<QByteArray> &bytes)
{
    return bytes ? bytes->size() : 0;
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
    , m_imageWriter(m_imagesFolder, m_defaults, m_clock)
    , m_isolation(QStringLiteral("brinwick.isolation"))
    , m_persistence(QStringLiteral("brinwick.persistence"))
{
    makePrivateFolder(config.dataFolder);
    makePrivateFolder(m_imagesFolder.path());
    OpenedStore opened = config.openStore(config.dataFolder);
    m_store = std::move(opened.store);
    // Entries the load left out, and those of a damaged history file set aside, may still name
    // files, which must stay for a repair.
    m_mayRemoveUnreferencedImages = loadItems() && opened.holdsWholeHistory
        && m_store->entriesLeftOut() == 0 && !DamagedFile::anyIn(config.dataFolder);
    // Files that no entry names are left behind when the program ends between writing an image
    // and storing its entry: they go in the background, under the sweep's own guard.
    if (m_mayRemoveUnreferencedImages)
        m_persistence.async([this] { cleanupOrphanedImages(); });
}

ClipboardItemManager::~ClipboardItemManager()
{
    while (!waitForPendingWork(std::chrono::hours(1))) { }
}

int ClipboardItemManager::effectiveFavoriteLimit(const UserDefaults &defaults)
{
    const qint64 stored = defaults.integerValue(QStringLiteral("history.limit")).value_or(0);
    return stored == kLargeHistoryLimit ? kLargeHistoryLimit : kDefaultHistoryLimit;
}

bool ClipboardItemManager::loadItems()
{
    Expected<std::vector<ClipboardItem>> loaded = m_store->loadAll();
    if (!loaded) {
        logLine(QStringLiteral("Failed to load clipboard history: ") + loaded.error().description);
        return false;
    }
    QList<ClipboardItem> items;
    items.reserve(qsizetype(loaded->size()));
    for (ClipboardItem &item : *loaded)
        items.append(std::move(item));
    m_history.assign(std::move(items));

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

bool ClipboardItemManager::waitForPendingWork(std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    const auto left = [deadline] {
        return std::max(
            std::chrono::milliseconds(0),
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
    };
    // Store work may take a snapshot, and changes queue store work: until both are idle.
    do {
        if (!m_isolation.drain(left()) || !m_persistence.drain(left()))
            return false;
    } while (!m_isolation.drain(std::chrono::milliseconds(0)));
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
    } else if (holdsNewImage) {
        // Without its file the picture would be gone after a restart: such an entry is not
        // added at all, and the history stays as it was.
        const auto saved = m_imageWriter.saveImage(*item.imageRepresentation);
        if (!saved) {
            logLine(
                QStringLiteral("Image not added to the history: its file could not be written"));
            return;
        }
        item.imageFileName = saved->imageFileName;
        item.imageThumbnailFileName = saved->thumbnailFileName;
        item.imageRepresentation.reset();
        item.contentHash = item.computedContentHash();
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
    deletedIds.append(trimToHistoryLimit());

    persist(QStringLiteral("persist clipboard item"),
            [item = std::move(item), deletedIds](ClipboardHistoryStore &store) -> Expected<void> {
                if (Expected<void> done = store.upsert(item); !done)
                    return done;
                if (deletedIds.isEmpty())
                    return {};
                return store.markDeleted(deletedIds);
            });
}

// ---- Image files ----

void ClipboardItemManager::deleteImageFiles(const ClipboardItem &item) const
{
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
    // Listed before the snapshot, which waits for every change queued so far: a file written
    // by a change that is not yet in the snapshot is not in the listing either.
    const std::optional<QStringList> names = m_imagesFolder.entryNames();
    if (!names)
        return;
    QSet<QString> referenced;
    for (const ClipboardItem &item : items()) {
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
                [kept, trimmed](ClipboardHistoryStore &store) -> Expected<void> {
                    if (kept) {
                        if (Expected<void> done = store.upsert(*kept); !done)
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
                [item = m_history.at(index)](ClipboardHistoryStore &store) {
                    return store.upsert(item);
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
                    [item = m_history.at(i)](ClipboardHistoryStore &store) {
                        return store.upsert(item);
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
                    [item = m_history.at(i)](ClipboardHistoryStore &store) {
                        return store.upsert(item);
                    });
        }
    });
}

void ClipboardItemManager::updateTextContent(const QUuid &id, const QString &text,
                                             ItemCompletion completion)
{
    change([this, id, text, completion = std::move(completion)]() mutable {
        const auto answer = [&completion](std::optional<ClipboardItem> item) {
            if (completion)
                MainQueue::async([completion = std::move(completion), item = std::move(item)] {
                    completion(item);
                });
        };
        const qsizetype index = m_history.indexOf(id);
        if (index < 0
            || (m_history.at(index).contentType != ClipboardContentType::text
                && m_history.at(index).contentType != ClipboardContentType::url)) {
            answer(std::nullopt);
            return;
        }
        const QString normalized = normalizeLineBreaks(text);
        const ClipboardItem &current = m_history.at(index);
        if (current.stringValue == normalized && !current.htmlRepresentation
            && !current.rtfRepresentation) {
            answer(current);
            return;
        }
        m_history.update(index, [&](ClipboardItem &item) {
            item.stringValue = normalized;
            item.htmlRepresentation.reset();
            item.rtfRepresentation.reset();
            markUpdated(item, true);
        });
        const ClipboardItem &item = m_history.at(index);
        persist(QStringLiteral("update text content"),
                [item](ClipboardHistoryStore &store) { return store.upsert(item); });
        answer(item);
    });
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
                logLine(QStringLiteral("Bookmark data is stale for item: ")
                        + item.stringValue.value_or(QStringLiteral("unknown")));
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
                [entry = m_history.at(index)](ClipboardHistoryStore &store) {
                    return store.upsert(entry);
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
    for (const ClipboardItem &item : items()) {
        total += utf8Length(item.stringValue) + byteCount(item.htmlRepresentation)
            + byteCount(item.rtfRepresentation) + byteCount(item.fileBookmarkData)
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
