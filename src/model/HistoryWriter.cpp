/*
 * Applies history changes to the store as tasks on the persistence queue. The list in memory
 * changes only through tasks sent to the isolation queue, and change completions are posted to the
 * main queue. Entries removed from memory but not yet from the store wait in m_leaving, so their
 * image files still count as named and a failed removal can put them back. New entries the store
 * refused are kept in m_refusedNew and stay in memory only. Once close() has run as a task, later
 * work meets a store that fails every call, and image files are removed only when no listed or
 * leaving entry names them.
 */
#include "HistoryWriter.h"

#include "model/ClipboardItemManager.h"
#include "model/HistoryList.h"
#include "model/images/ImagesFolder.h"
#include "model/store/ClipboardHistoryStore.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/MemoryPolicy.h"
#include "platform/core/NotificationCenter.h"

#include <utility>

namespace {

// Content from this size on is worth handing its memory back to the system once it leaves.
constexpr qint64 largeContentBytes = 1024 * 1024;

// A new image whose files were never written: its picture is in memory only.
bool isUnwrittenImage(const ClipboardItem &item)
{
    return item.contentType == ClipboardContentType::image && !item.imageFileName;
}

bool isMarkedNotSaved(const ClipboardItem &item)
{
    // Only a not-saved failure counts; a not-deleted mark does not.
    return item.storeFailure
        && item.storeFailure->kind == ClipboardItem::StoreFailure::Kind::notSaved;
}

// The files an entry names and that go with it: its image and its thumbnail.
QStringList filesOf(const ClipboardItem &item)
{
    // A thumbnail without a name of its own goes under the name derived from the image's.
    QStringList names;
    if (item.imageFileName)
        names.append(*item.imageFileName);
    if (item.imageThumbnailFileName)
        names.append(*item.imageThumbnailFileName);
    else if (item.imageFileName)
        names.append(ImagesFolder::derivedThumbnailName(*item.imageFileName));
    return names;
}

void announceHistoryChanged()
{
    NotificationCenter::defaultCenter().post(ClipboardItemManager::historyChangedNotification);
}

// Whether the store holds the entry with exactly its text and no rich forms; false also when
// that cannot be read.
bool holdsStoredText(const ClipboardHistoryStore &store, const ClipboardItem &item)
{
    // A reader that cannot be opened counts as not holding the text, so the edit gets written.
    auto reader = store.openReader();
    if (!reader)
        return false;
    const Expected<StoredContent> stored = (*reader)->content(item.id);
    return stored && stored->stringValue == item.stringValue && !stored->htmlRepresentation
        && !stored->rtfRepresentation;
}

// The store the writer hands its store work once the store is closed: every write fails.
class ClosedHistoryStore final : public ClipboardHistoryStore
{
public:
    // Every write or read returns an error and changes nothing; no entries are left out and there
    // is no read-only state.
    Expected<QList<ClipboardItem>> loadAll() override { return closed(); }
    qsizetype entriesLeftOut() const override { return 0; }
    std::optional<StoreReadOnly> readOnly() const override { return std::nullopt; }
    Expected<void> upsert(const ClipboardItem &) override { return closed(); }
    Expected<void> updateAttributes(const ClipboardItem &) override { return closed(); }
    Expected<void> markDeleted(const QList<QUuid> &) override { return closed(); }
    Expected<void> purge(const QList<QUuid> &) override { return closed(); }
    Expected<void> purgeDeletedItems() override { return closed(); }
    Expected<void> performMaintenance() override { return closed(); }
    void close() override { }
    Expected<std::unique_ptr<ClipboardHistoryReader>> openReader() const override
    {
        return closed();
    }

private:
    static Error closed() { return Error {QStringLiteral("the history store is closed")}; }
};

} // namespace

HistoryWriter::HistoryWriter(std::unique_ptr<ClipboardHistoryStore> store, HistoryList &history,
                             SerialQueue &isolation, SerialQueue &imageFiles,
                             const ImagesFolder &images)
    : m_store(std::move(store))
    , m_history(history)
    , m_isolation(isolation)
    , m_imageFiles(imageFiles)
    , m_images(images)
    , m_persistence(QStringLiteral("brinwick.persistence"))
{ }

HistoryWriter::~HistoryWriter() = default;

Expected<QList<ClipboardItem>> HistoryWriter::load()
{
    return m_store->loadAll();
}

void HistoryWriter::complete(ChangeCompletion completion, Expected<void> outcome)
{
    // Without a completion nothing is queued; otherwise the outcome reaches it on the main queue.
    if (completion)
        MainQueue::async([completion = std::move(completion), outcome = std::move(outcome)] {
            completion(outcome);
        });
}

void HistoryWriter::announceNotSaved(const QString &change, const QString &reason, const QUuid &id)
{
    NotificationCenter::defaultCenter().post(ClipboardItemManager::changeNotSavedNotification, {},
                                             {{QStringLiteral("change"), change},
                                              {QStringLiteral("reason"), reason},
                                              {QStringLiteral("id"), id}});
}

bool HistoryWriter::drain(std::chrono::milliseconds timeout)
{
    return m_persistence.drain(timeout);
}

bool HistoryWriter::close(std::chrono::milliseconds timeout)
{
    // Closing runs as a persistence task rather than here. m_storeClosed, set in that task, sends
    // every later task to the closed store, and a second close does not close the store again.
    m_persistence.async([this] {
        if (!m_storeClosed)
            m_store->close();
        m_storeClosed = true;
    });
    return m_persistence.drain(timeout);
}

void HistoryWriter::persist(const QString &label, StoreWork work)
{
    m_persistence.async([this, label, work = std::move(work)] {
        // One closed store serves every task after closing, and its failures are logged under the
        // task's label like any others.
        static ClosedHistoryStore closed;
        const Expected<void> done = work(m_storeClosed ? closed : *m_store);
        if (!done)
            logLine(QStringLiteral("Failed to ") + label + QStringLiteral(": ")
                    + done.error().description);
    });
}

void HistoryWriter::inMemory(std::function<void()> block) const
{
    m_isolation.async(std::move(block));
}

bool HistoryWriter::isHeldInMemoryOnly(const ClipboardItem &item) const
{
    // These are entries the store never took: a new entry it refused, or an image whose files are
    // not yet written.
    return m_refusedNew.contains(item.id) || isUnwrittenImage(item);
}

void HistoryWriter::holdLeaving(const QList<ClipboardItem> &entries)
{
    for (const ClipboardItem &entry : entries)
        m_leaving.insert(entry.id, entry);
}

// ---- New entries ----

void HistoryWriter::storeNew(ClipboardItem item, QList<ClipboardItem> displaced)
{
    // Displaced entries are held as leaving before the write, so their image files stay named
    // while it runs.
    holdLeaving(displaced);
    persist(QStringLiteral("persist clipboard item"),
            [this, item = std::move(item),
             displaced = std::move(displaced)](ClipboardHistoryStore &store) mutable {
                if (Expected<void> done = store.upsert(item); !done) {
                    // On failure the new entry stays in memory marked not saved. The displaced
                    // entries return, since they were never removed from the store either.
                    inMemory([this, id = item.id, displaced,
                              refused = Mark {Mark::Kind::notSaved, done.error().description}] {
                        if (const qsizetype index = m_history.indexOf(id); index >= 0) {
                            m_refusedNew.insert(id);
                            m_history.update(index, [&refused](ClipboardItem &entry) {
                                entry.storeFailure = refused;
                            });
                        }
                        for (const ClipboardItem &entry : displaced)
                            m_leaving.remove(entry.id);
                        putBackNow(displaced, std::nullopt);
                        announceHistoryChanged();
                    });
                    return done;
                }
                // Only after a successful insert is memory cut to the short form and the displaced
                // entries marked deleted as a trim.
                keepInStoreOnly(item.id, item.contentHash);
                // The whole content goes as soon as it is stored; memory keeps the prefix.
                item = ClipboardItem();
                return forgetNow(store, displaced, Leaving::trimmed, {});
            });
}

void HistoryWriter::keepInStoreOnly(const QUuid &id, const QString &contentHash)
{
    inMemory([this, id, contentHash] {
        const qsizetype index = m_history.indexOf(id);
        // An entry whose content changed since is left to that change's own write.
        if (index < 0 || m_history.at(index).contentHash != contentHash)
            return;
        m_refusedNew.remove(id);
        const ClipboardItem &item = m_history.at(index);
        // Measured before shortening, from the whole sizes, because the short form no longer holds
        // the bytes.
        const qint64 contentBytes = item.stringValue.wholeSize() + item.htmlRepresentation.size()
            + item.rtfRepresentation.size();
        // A not-saved mark is cleared once the whole entry is stored, and the change is announced.
        const bool wasRefused = isMarkedNotSaved(item);
        m_history.update(index, [wasRefused](ClipboardItem &entry) {
            entry = entry.shortened();
            if (wasRefused)
                entry.storeFailure.reset();
        });
        if (wasRefused)
            announceHistoryChanged();
        // What held a large copy goes back to the system, not only to the heap.
        if (contentBytes >= largeContentBytes)
            MemoryPolicy::returnFreeMemory();
    });
}

void HistoryWriter::mark(const QUuid &id, Mark mark)
{
    // The mark is set on the isolation queue, where every change to the list in memory happens; an
    // entry no longer listed is left alone.
    inMemory([this, id, mark = std::move(mark)] {
        const qsizetype index = m_history.indexOf(id);
        if (index < 0)
            return;
        m_history.update(index, [&mark](ClipboardItem &item) { item.storeFailure = mark; });
        announceHistoryChanged();
    });
}

// ---- Entries leaving ----

void HistoryWriter::forget(QList<ClipboardItem> gone, Leaving leaving, ChangeCompletion completion)
{
    // Only a clearing has work to do without entries: the entries deleted earlier.
    if (gone.isEmpty() && leaving != Leaving::cleared) {
        complete(std::move(completion), {});
        return;
    }
    holdLeaving(gone);
    const QString label = leaving == Leaving::trimmed ? QStringLiteral("trim the history")
        : leaving == Leaving::deleted                 ? QStringLiteral("delete clipboard item")
                                                      : QStringLiteral("delete clipboard items");
    persist(label,
            [this, gone = std::move(gone), leaving,
             completion = std::move(completion)](ClipboardHistoryStore &store) {
                Expected<void> done = forgetNow(store, gone, leaving, completion);
                // A clearing also drops every entry deleted earlier, then unreferenced image files,
                // and compacts the store.
                if (!done || leaving != Leaving::cleared)
                    return done;
                if (done = store.purgeDeletedItems(); !done)
                    return done;
                removeUnreferencedImages();
                // A failed compaction is only logged, and the clearing still counts as done.
                if (const Expected<void> compacted = store.performMaintenance(); !compacted)
                    logLine(QStringLiteral("Storage compaction skipped: ")
                            + compacted.error().description);
                return done;
            });
}

Expected<void> HistoryWriter::forgetNow(ClipboardHistoryStore &store,
                                        const QList<ClipboardItem> &gone, Leaving leaving,
                                        ChangeCompletion completion)
{
    // With nothing to remove, the completion still reports success.
    if (gone.isEmpty()) {
        complete(std::move(completion), {});
        return {};
    }
    Expected<void> done
        = leaving == Leaving::cleared ? store.purge(idsOf(gone)) : store.markDeleted(idsOf(gone));
    inMemory([this, gone, leaving, done, completion = std::move(completion)] {
        for (const ClipboardItem &entry : gone)
            m_leaving.remove(entry.id);
        std::optional<Mark> mark;
        // A failed trim puts entries back unmarked; a failed deletion or clearing marks them not
        // deleted.
        if (!done && leaving != Leaving::trimmed)
            mark = Mark {Mark::Kind::notDeleted, done.error().description};
        // Entries the store never held are gone whatever it answered.
        if (done || putBackNow(gone, mark) == 0) {
            for (const ClipboardItem &entry : gone)
                m_refusedNew.remove(entry.id);
            // On success, or when nothing came back, the files of the gone entries are removed
            // unless another entry still names them.
            removeFilesNoLongerNamed(gone);
            complete(completion, {});
            return;
        }
        // When the failure brought entries back, the list changed; for a deletion or clearing a
        // not-saved notice follows, carrying the entry's id only for a single deletion.
        announceHistoryChanged();
        if (leaving != Leaving::trimmed) {
            const bool deleted = leaving == Leaving::deleted;
            announceNotSaved(deleted ? ClipboardItemManager::changeDelete
                                     : ClipboardItemManager::changeClear,
                             done.error().description, deleted ? gone.constFirst().id : QUuid());
        }
        complete(completion, done);
    });
    return done;
}

void HistoryWriter::putBack(const QList<ClipboardItem> &entries)
{
    for (const ClipboardItem &entry : entries)
        m_leaving.remove(entry.id);
    // Entries the caller had removed return, except those the store never held and those already
    // listed.
    if (putBackNow(entries, std::nullopt) > 0)
        announceHistoryChanged();
}

qsizetype HistoryWriter::putBackNow(const QList<ClipboardItem> &entries,
                                    const std::optional<Mark> &mark)
{
    qsizetype back = 0;
    // Each entry is taken by value so the mark can be set on the copy.
    for (ClipboardItem entry : entries) {
        if (isHeldInMemoryOnly(entry) || m_history.indexOf(entry.id) >= 0)
            continue;
        if (mark)
            entry.storeFailure = mark;
        m_history.prepend(std::move(entry));
        ++back;
    }
    if (back > 0)
        m_history.sortNewestFirst();
    return back;
}

// ---- Attributes and edits ----

void HistoryWriter::writeAttributes(const QString &label, const ClipboardItem &item,
                                    const QString &change)
{
    if (isUnwrittenImage(item)) {
        // Its files are still being written: the entry is stored whole, as memory then holds
        // it, once they are.
        if (!item.storeFailure)
            return;
        const QString reason = QStringLiteral("its image file could not be written");
        logLine(QStringLiteral("Failed to %1: %2").arg(label, reason));
        if (!change.isEmpty())
            announceNotSaved(change, reason, item.id);
        return;
    }
    persist(label, [this, item, change](ClipboardHistoryStore &store) {
        Expected<void> done = store.updateAttributes(item);
        // On failure the entry is marked not saved in memory and, when a change name is given, a
        // not-saved notice is posted.
        if (!done) {
            this->mark(item.id, Mark {Mark::Kind::notSaved, done.error().description});
            if (!change.isEmpty())
                announceNotSaved(change, done.error().description, item.id);
            return done;
        }
        // An entry the store had refused is stored whole now.
        if (isMarkedNotSaved(item))
            keepInStoreOnly(item.id, item.contentHash);
        return done;
    });
}

void HistoryWriter::storeEdit(ClipboardItem updated, bool mayBeUnchanged, SaveCompletion completion)
{
    // Answers with the entry as memory now holds it, or with an error when it was deleted in the
    // meantime.
    const auto answerFromMemory = [this, completion](const QUuid &id) {
        const qsizetype at = m_history.indexOf(id);
        if (at >= 0)
            completion(m_history.at(at));
        else
            completion(Error {QStringLiteral("the entry was deleted while it was being saved")});
    };
    persist(QStringLiteral("update text content"),
            [this, updated = std::move(updated), mayBeUnchanged, completion,
             answerFromMemory](ClipboardHistoryStore &store) mutable -> Expected<void> {
                // An edit that may change nothing is not written when the store already holds the
                // same text and no rich forms.
                if (mayBeUnchanged && holdsStoredText(store, updated)) {
                    inMemory([answerFromMemory, id = updated.id] { answerFromMemory(id); });
                    return {};
                }
                Expected<void> done = store.upsert(updated);
                if (!done) {
                    // A failed write is answered straight from the persistence task, and memory is
                    // left as it was.
                    completion(done.error());
                    return done;
                }
                // Memory takes the edited fields in their short form, and updatedAt keeps the
                // later of the two times.
                inMemory([this, saved = updated.shortened(), answerFromMemory] {
                    const qsizetype at = m_history.indexOf(saved.id);
                    if (at >= 0) {
                        m_refusedNew.remove(saved.id);
                        m_history.update(at, [&saved](ClipboardItem &item) {
                            item.stringValue = saved.stringValue;
                            item.htmlRepresentation = saved.htmlRepresentation;
                            item.rtfRepresentation = saved.rtfRepresentation;
                            item.contentHash = saved.contentHash;
                            item.deletedAt = saved.deletedAt;
                            item.updatedAt = std::max(item.updatedAt, saved.updatedAt);
                            item.syncStatus = saved.syncStatus;
                            item.lastSyncTime = saved.lastSyncTime;
                            // The whole entry is stored as memory holds it.
                            if (isMarkedNotSaved(item))
                                item.storeFailure.reset();
                        });
                    }
                    answerFromMemory(saved.id);
                });
                // The whole edited content is released once written, so only the short copy stays
                // in memory.
                updated = ClipboardItem();
                return done;
            });
}

// ---- Image files ----

QSet<QString> HistoryWriter::namedFiles() const
{
    QSet<QString> named;
    const auto add = [&named](const ClipboardItem &item) {
        if (item.imageFileName) {
            named.insert(*item.imageFileName);
            // Both the derived thumbnail name and any explicit one count, covering every name
            // filesOf may return.
            named.insert(ImagesFolder::derivedThumbnailName(*item.imageFileName));
        }
        if (item.imageThumbnailFileName)
            named.insert(*item.imageThumbnailFileName);
    };
    for (const ClipboardItem &item : m_history.items())
        add(item);
    // Leaving entries count as naming their files, so a removal that fails can put them back with
    // their files still there.
    for (const ClipboardItem &item : m_leaving)
        add(item);
    return named;
}

void HistoryWriter::removeFilesNoLongerNamed(const QList<ClipboardItem> &gone) const
{
    QStringList files;
    for (const ClipboardItem &item : gone)
        files.append(filesOf(item));
    if (files.isEmpty())
        return;
    // A file stays while any listed or leaving entry still names it.
    const QSet<QString> named = namedFiles();
    for (const QString &name : std::as_const(files)) {
        if (!named.contains(name))
            m_images.removeFile(name);
    }
}

void HistoryWriter::sweepUnreferencedImages()
{
    // The sweep runs as a persistence task, like the one a clearing makes.
    m_persistence.async([this] { removeUnreferencedImages(); });
}

void HistoryWriter::removeUnreferencedImages()
{
    // When the history in memory is not all that the images folder belongs to (the load failed
    // or left entries out, a stand-in store is in use, a damaged history file was set aside),
    // files of other entries would look unreferenced.
    if (!m_maySweepImages) {
        logLine(QStringLiteral("Skipped removing unreferenced image files: entries that are not "
                               "in the history in memory may name them"));
        return;
    }
    // Listed before the names, which wait for every change queued so far, and while no new
    // image's files are being written: a file whose entry is not yet in memory is not in the
    // listing either.
    std::optional<QStringList> listed;
    QSet<QString> named;
    m_imageFiles.sync([&] {
        listed = m_images.entryNames();
        named = m_isolation.sync([this] { return namedFiles(); });
    });
    // A listing that failed removes nothing.
    if (!listed)
        return;
    for (const QString &name : *listed) {
        // Names starting with a dot are never removed.
        if (!name.startsWith(u'.') && !named.contains(name))
            m_images.removeEntry(name);
    }
}
