#include "ClipboardItemManager.h"

#include "UuidText.h"
#include "model/store/ClipboardHistoryStore.h"
#include "model/store/DamagedFile.h"
#include "model/store/FallbackHistoryFile.h"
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
// How many of the latest merges are remembered, for edits open on the entries they replaced.
constexpr std::size_t kRememberedReplacements = 64;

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

// A new image whose files were never written: its picture is in memory only.
bool isUnwrittenImage(const ClipboardItem &item)
{
    return isImage(item) && !item.imageFileName;
}

bool isTextOrLink(const ClipboardItem &item)
{
    return item.contentType == ClipboardContentType::text
        || item.contentType == ClipboardContentType::url;
}

// Whether a stored content hash has the form the history makes (an empty one checks nothing).
bool isWellFormedContentHash(const QString &hash)
{
    constexpr qsizetype sha256HexLength = 64;
    return hash.isEmpty()
        || (hash.size() == sha256HexLength && std::all_of(hash.cbegin(), hash.cend(), [](QChar c) {
                return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
            }));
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
    const QString fallbackPath = dataFolder + QStringLiteral("/clipboard_history.json");
    Expected<std::unique_ptr<ClipboardHistoryStore>> database
        = SwiftDataClipboardHistoryStore::open(databasePath);
    if (database) {
        // What a run kept in the JSON file joins the database the first time it can be written.
        if (!(*database)->isReadOnly() && !(*database)->unwritableAtOpen())
            FallbackHistoryFile(fallbackPath).readBackInto(**database);
        return {std::move(*database), true};
    }
    logLine(QStringLiteral("Failed to initialize SwiftData store, fallback to JSON: ")
            + database.error().description);
    // A database file that exists but cannot be opened still holds the history its image
    // files belong to.
    return {std::make_unique<JSONClipboardHistoryStore>(fallbackPath),
            !QFileInfo::exists(databasePath)};
}

ClipboardItemManager::ClipboardItemManager(Config config)
    : m_defaults(config.defaults)
    , m_clock(config.clock)
    , m_unsavedImageBytesLimit(config.unsavedImageBytesLimit)
    , m_imagesFolder(config.dataFolder + QStringLiteral("/images"))
    , m_imageWriter(config.makeImageWriter
                        ? config.makeImageWriter(m_imagesFolder, m_defaults, m_clock)
                        : std::make_unique<ImageFileWriter>(m_imagesFolder, m_defaults, m_clock))
    , m_isolation(QStringLiteral("brinwick.isolation"))
    , m_imageFiles(QStringLiteral("larkspool.image-files"))
{
    makePrivateFolder(config.dataFolder);
    makePrivateFolder(m_imagesFolder.path());
    OpenedStore opened = config.openStore(config.dataFolder);
    m_writer = std::make_unique<HistoryWriter>(std::move(opened.store), m_history, m_isolation,
                                               m_imageFiles, m_imagesFolder);
    if (const std::optional<StoreReadOnly> readOnly = store().readOnly()) {
        logLine(QStringLiteral("The history in %1 can only be read (%2 cannot be written): it is "
                               "shown as stored, and new copies cannot be kept")
                    .arg(config.dataFolder, readOnly->path));
    }
    // Entries the load left out, and those of a damaged history file set aside, may still name
    // files, which must stay for a repair; a read-only store keeps every entry it holds.
    const bool holdsWholeHistory = loadItems() && opened.holdsWholeHistory
        && store().entriesLeftOut() == 0 && !DamagedFile::anyIn(config.dataFolder)
        && !store().isReadOnly();
    m_writer->setMaySweepImages(holdsWholeHistory);
    // Files that no entry names are left behind when the program ends between writing an image
    // and storing its entry: they go in the background, under the sweep's own guard.
    if (holdsWholeHistory)
        m_writer->sweepUnreferencedImages();
}

ClipboardItemManager::~ClipboardItemManager()
{
    while (!waitForPendingWork(std::chrono::hours(1))) { }
}

bool ClipboardItemManager::isReadOnly() const
{
    return store().isReadOnly();
}

std::optional<StoreReadOnly> ClipboardItemManager::readOnly() const
{
    return store().readOnly();
}

std::optional<QString> ClipboardItemManager::unwritableAtOpen() const
{
    return store().unwritableAtOpen();
}

Error ClipboardItemManager::refuseReadOnly(const QString &change) const
{
    const Error refused {QStringLiteral("the history can only be read")};
    logLine(QStringLiteral("Refused to %1: %2").arg(change, refused.description));
    return refused;
}

int ClipboardItemManager::effectiveFavoriteLimit(const UserDefaults &defaults)
{
    const qint64 stored = defaults.integerValue(QStringLiteral("history.limit")).value_or(0);
    return stored == kLargeHistoryLimit ? kLargeHistoryLimit : kDefaultHistoryLimit;
}

bool ClipboardItemManager::loadItems()
{
    Expected<QList<ClipboardItem>> loaded = m_writer->load();
    if (!loaded) {
        logLine(QStringLiteral("Failed to load clipboard history: ") + loaded.error().description);
        return false;
    }
    // A content hash that is not one the history makes was damaged on disk: what it stands
    // for can no longer be checked, so the content is not served.
    for (ClipboardItem &item : *loaded) {
        if (!isWellFormedContentHash(item.contentHash)) {
            logLine(QStringLiteral("The stored content hash of entry %1 is damaged")
                        .arg(uuidText(item.id)));
            item.storeFailure
                = Mark {Mark::Kind::damaged, QStringLiteral("its stored content hash is damaged")};
        }
    }
    m_history.assign(std::move(*loaded));

    m_writer->forget(trimToHistoryLimit(), HistoryWriter::Leaving::trimmed);
    logLine(QStringLiteral("Loaded %1 items from disk").arg(m_history.size()));
    return true;
}

QList<ClipboardItem> ClipboardItemManager::items() const
{
    return m_isolation.sync([this] { return m_history.items(); });
}

Expected<ClipboardItem> ClipboardItemManager::wholeItem(const ClipboardItem &item)
{
    if (item.holdsWholeContent())
        return item;
    Expected<StoredContent> content = [&]() -> Expected<StoredContent> {
        auto reader = store().openReader();
        if (!reader)
            return reader.error();
        return (*reader)->content(item.id);
    }();
    if (!content) {
        logLine(QStringLiteral("Failed to read the whole content of entry %1: %2")
                    .arg(uuidText(item.id), content.error().description));
        return content.error();
    }
    return verifiedWhole(item, std::move(*content));
}

Expected<ClipboardItem> ClipboardItemManager::verifiedWhole(const ClipboardItem &item,
                                                            StoredContent content)
{
    ClipboardItem whole = item;
    whole.stringValue = std::move(content.stringValue);
    whole.htmlRepresentation = std::move(content.htmlRepresentation);
    whole.rtfRepresentation = std::move(content.rtfRepresentation);
    // A page of the store that was cut off or overwritten reads back as zeros: the content, or
    // the hash stored beside it, then no longer matches the hash the history knows it by. A
    // row stored without a hash was given one from its content when it was loaded; an entry
    // without one has nothing to be checked against.
    const bool sameHash = content.contentHash.isEmpty() || content.contentHash == item.contentHash;
    const bool damaged = item.storeFailure && item.storeFailure->kind == Mark::Kind::damaged;
    if (!damaged && sameHash
        && (item.contentHash.isEmpty() || isVerified(item)
            || whole.computedContentHash() == item.contentHash)) {
        const std::lock_guard lock(m_verifiedMutex);
        m_verifiedContent.insert(item.id, item.contentHash);
        return whole;
    }
    const Error refused {QStringLiteral("its stored content does not match its content hash")};
    logLine(QStringLiteral("Refused the damaged content of entry %1: %2")
                .arg(uuidText(item.id), refused.description));
    if (!damaged)
        m_writer->mark(item.id, Mark {Mark::Kind::damaged, refused.description});
    return refused;
}

bool ClipboardItemManager::isVerified(const ClipboardItem &item) const
{
    const std::lock_guard lock(m_verifiedMutex);
    const auto found = m_verifiedContent.constFind(item.id);
    return found != m_verifiedContent.cend() && *found == item.contentHash;
}

Expected<QSet<QUuid>>
ClipboardItemManager::searchStoredTexts(const QString &query, const QList<QUuid> &ids,
                                        const std::function<bool()> &isCancelled)
{
    auto reader = store().openReader();
    if (!reader)
        return reader.error();
    Expected<QSet<QUuid>> found = (*reader)->textsContaining(query, ids, isCancelled);
    if (!found || found->isEmpty())
        return found;
    // A text found is shown to the user: it is checked like any whole content, once a run.
    const QList<ClipboardItem> snapshot = items();
    for (const ClipboardItem &item : snapshot) {
        if (!found->contains(item.id) || isVerified(item))
            continue;
        if (isCancelled())
            return Error {QStringLiteral("the search was cancelled")};
        Expected<StoredContent> content = (*reader)->content(item.id);
        if (!content || !verifiedWhole(item, std::move(*content)))
            found->remove(item.id);
    }
    return found;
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
        return m_isolation.drain(now) && m_imageFiles.drain(now) && m_writer->drain(now);
    };
    do {
        if (!m_isolation.drain(left()) || !m_imageFiles.drain(left()) || !m_writer->drain(left()))
            return false;
    } while (!idle());
    return true;
}

bool ClipboardItemManager::closeStore(std::chrono::milliseconds timeout)
{
    return m_writer->close(timeout);
}

void ClipboardItemManager::change(std::function<void()> block)
{
    m_isolation.async(std::move(block));
}

void ClipboardItemManager::complete(Completion completion)
{
    if (completion)
        MainQueue::async(std::move(completion));
}

void ClipboardItemManager::markUpdated(ClipboardItem &item, bool resetDeletion) const
{
    // A change is newer than what is stored, also when the clock has been put back since the
    // entry was last written (a clock that ran ahead, set right again).
    item.updatedAt = std::max(m_clock.now(), item.updatedAt.addMSecs(1));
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

    // The newest entry of the same content leaves for the new one, which keeps its star, and
    // so do newer ones the store refused as new copies of it; a new image takes over the files
    // of one that has them. They leave the store with the new entry's write, and their files
    // with them unless the new entry names them.
    std::vector<qsizetype> duplicates = m_history.duplicateIndexes(item);
    const auto merged = std::find_if(duplicates.cbegin(), duplicates.cend(), [this](qsizetype i) {
        return !m_writer->isHeldInMemoryOnly(m_history.at(i));
    });
    if (merged != duplicates.cend())
        duplicates.erase(merged + 1, duplicates.cend());
    const bool holdsNewImage = isImage(item) && item.imageRepresentation;
    QList<ClipboardItem> displaced;
    for (const qsizetype index : duplicates) {
        const ClipboardItem &found = m_history.at(index);
        item.isFavorite = item.isFavorite || found.isFavorite;
        if (holdsNewImage && !item.imageFileName && found.imageFileName) {
            item.imageFileName = found.imageFileName;
            item.imageThumbnailFileName = found.imageThumbnailFileName;
            item.imageRepresentation.reset();
        }
        m_replacements.emplace_back(found.id, item.id);
        if (m_replacements.size() > kRememberedReplacements)
            m_replacements.pop_front();
        displaced.append(found);
    }
    m_history.removeAt(duplicates);

    m_history.prepend(item);
    if (holdsNewImage && item.imageRepresentation) {
        // The image is listed at once, shown and pasted from its bytes; its files are encoded
        // and written on a queue of their own, and it is trimmed with the rest and stored once
        // they are (attachImageFiles).
        m_history.sortNewestFirst();
        m_writer->holdLeaving(displaced);
        m_imageFiles.async(
            [this, id = item.id, bytes = *item.imageRepresentation, displaced]() mutable {
                Expected<ImageFileWriter::SavedImage> saved = m_imageWriter->saveImage(bytes);
                bytes = QByteArray();
                change([this, id, saved = std::move(saved), displaced] {
                    attachImageFiles(id, saved, displaced);
                });
            });
        return;
    }
    displaced.append(trimToHistoryLimit());
    m_writer->storeNew(std::move(item), displaced);
}

qsizetype ClipboardItemManager::indexOfCurrent(const QUuid &id) const
{
    QUuid current = id;
    qsizetype index = m_history.indexOf(current);
    // Later merges are later in the list: one pass follows a chain of them.
    for (const auto &[replaced, replacement] : m_replacements) {
        if (index < 0 && replaced == current) {
            current = replacement;
            index = m_history.indexOf(current);
        }
    }
    return index;
}

void ClipboardItemManager::attachImageFiles(const QUuid &id,
                                            const Expected<ImageFileWriter::SavedImage> &saved,
                                            const QList<ClipboardItem> &displaced)
{
    const qsizetype index = m_history.indexOf(id);
    // The entry left the history while its files were written (deleted, cleared, or replaced
    // by a copy of the same image): they are not needed, and the entries it displaced go from
    // the store too.
    if (index < 0) {
        if (saved)
            deleteImageFiles(*saved);
        m_writer->forget(displaced, HistoryWriter::Leaving::trimmed);
        return;
    }
    // Without its file the picture would be gone after a restart: the entry stays with its
    // bytes in memory, marked, and the entries it displaced, which the store still holds, come
    // back.
    if (!saved) {
        const QString reason
            = QStringLiteral("its image file could not be written: ") + saved.error().description;
        logLine(QStringLiteral("Image kept in memory only: ") + reason);
        m_history.update(index, [&reason](ClipboardItem &item) {
            item.storeFailure = Mark {Mark::Kind::notSaved, reason};
        });
        limitUnsavedImages();
        m_writer->putBack(displaced);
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
    m_writer->storeNew(std::move(item), displaced + trimToHistoryLimit());
    NotificationCenter::defaultCenter().post(historyChangedNotification);
}

void ClipboardItemManager::limitUnsavedImages()
{
    qint64 kept = 0;
    std::vector<qsizetype> dropped;
    for (qsizetype i = 0; i < m_history.size(); ++i) {
        const ClipboardItem &item = m_history.at(i);
        if (!isUnwrittenImage(item) || !item.imageRepresentation)
            continue;
        kept += item.imageRepresentation->size();
        if (kept > m_unsavedImageBytesLimit && i > 0) {
            logLine(QStringLiteral("Image removed from the history: its file could not be "
                                   "written, and newer such images fill the memory kept for "
                                   "them"));
            dropped.push_back(i);
        }
    }
    m_history.removeAt(dropped);
}

// ---- Image files ----

void ClipboardItemManager::deleteImageFiles(const ImageFileWriter::SavedImage &saved) const
{
    m_imagesFolder.removeFile(saved.imageFileName);
    if (saved.thumbnailFileName)
        m_imagesFolder.removeFile(*saved.thumbnailFileName);
}

// ---- Limits ----

QList<ClipboardItem> ClipboardItemManager::trimToHistoryLimit()
{
    m_history.sortNewestFirst();
    const std::vector<qsizetype> dropped
        = m_history.nonFavoritesBeyond(effectiveFavoriteLimit(m_defaults));
    QList<ClipboardItem> removed;
    removed.reserve(qsizetype(dropped.size()));
    for (const qsizetype index : dropped)
        removed.append(m_history.at(index));
    m_history.removeAt(dropped);
    return removed;
}

void ClipboardItemManager::enforceCurrentLimits(Completion completion)
{
    change([this, completion = std::move(completion)]() mutable {
        m_writer->forget(trimToHistoryLimit(), HistoryWriter::Leaving::trimmed);
        m_writer->sweepUnreferencedImages();
        complete(std::move(completion));
    });
}

void ClipboardItemManager::toggleFavorite(const QUuid &id)
{
    change([this, id] {
        const qsizetype index = m_history.indexOf(id);
        if (index < 0)
            return;
        if (isReadOnly()) {
            HistoryWriter::announceNotSaved(
                changeFavorite, refuseReadOnly(QStringLiteral("toggle favorite")).description, id);
            return;
        }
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
        const QList<ClipboardItem> trimmed = trimToHistoryLimit();
        if (const qsizetype after = m_history.indexOf(id); after >= 0) {
            m_writer->writeAttributes(QStringLiteral("toggle favorite"), m_history.at(after),
                                      changeFavorite);
        }
        m_writer->forget(trimmed, HistoryWriter::Leaving::trimmed);
    });
}

// ---- Deleting and clearing ----

void ClipboardItemManager::deleteItem(const QUuid &id, ChangeCompletion completion)
{
    change([this, id, completion = std::move(completion)]() mutable {
        const qsizetype index = m_history.indexOf(id);
        if (index < 0) {
            HistoryWriter::complete(std::move(completion), {});
            return;
        }
        if (isReadOnly()) {
            HistoryWriter::complete(std::move(completion),
                                    refuseReadOnly(QStringLiteral("delete clipboard item")));
            return;
        }
        // Out of the history at once, so no later change reaches it; back, marked, when the
        // store keeps it.
        QList<ClipboardItem> leaving {m_history.at(index)};
        m_history.removeAt(index);
        m_writer->forget(std::move(leaving), HistoryWriter::Leaving::deleted,
                         std::move(completion));
    });
}

void ClipboardItemManager::clearHistory(bool keepFavorites, ChangeCompletion completion)
{
    change([this, keepFavorites, completion = std::move(completion)]() mutable {
        if (isReadOnly()) {
            HistoryWriter::complete(std::move(completion),
                                    refuseReadOnly(QStringLiteral("clear the history")));
            return;
        }
        QList<ClipboardItem> removed;
        QList<ClipboardItem> kept;
        for (const ClipboardItem &item : m_history.items())
            (keepFavorites && item.isFavorite ? kept : removed).append(item);
        m_history.assign(kept);
        m_writer->forget(std::move(removed), HistoryWriter::Leaving::cleared,
                         std::move(completion));
    });
}

// ---- Tags and edited text ----

void ClipboardItemManager::updateTags(const QUuid &id, const QStringList &tags)
{
    change([this, id, tags] {
        const qsizetype index = m_history.indexOf(id);
        if (index < 0)
            return;
        if (isReadOnly()) {
            HistoryWriter::announceNotSaved(
                changeTags, refuseReadOnly(QStringLiteral("update tags")).description, id);
            return;
        }
        m_history.update(index, [&](ClipboardItem &item) {
            item.tags = tags;
            markUpdated(item, false);
        });
        m_writer->writeAttributes(QStringLiteral("update tags"), m_history.at(index), changeTags);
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
            m_writer->writeAttributes(QStringLiteral("remove tag"), m_history.at(i), changeTags);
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
            m_writer->writeAttributes(QStringLiteral("rename tag"), m_history.at(i), changeTags);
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
        const auto answer = [completion, id](Expected<ClipboardItem> result) {
            if (!result)
                HistoryWriter::announceNotSaved(changeEdit, result.error().description, id);
            if (completion)
                MainQueue::async(
                    [completion, result = std::move(result)] { completion(std::move(result)); });
        };
        const qsizetype index = indexOfCurrent(id);
        if (index < 0 || !isTextOrLink(m_history.at(index))) {
            answer(Error {QStringLiteral("the history holds no text or link entry with this id")});
            return;
        }
        if (isReadOnly()) {
            answer(refuseReadOnly(QStringLiteral("update text content")));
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
        m_writer->storeEdit(std::move(updated), mayBeUnchanged, answer);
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
        m_writer->writeAttributes(QStringLiteral("refresh stale file bookmark"),
                                  m_history.at(index));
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
