#pragma once

#include "model/ClipboardItem.h"
#include "platform/core/Expected.h"
#include "platform/core/SerialQueue.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ClipboardHistoryStore;
class HistoryList;
class ImagesFolder;

// Writes the changes of the history to its store: the store decides, memory follows.
//
// Each change is applied in one order, on the persistence queue in call order: to the store
// first; then, on the isolation queue, to the history in memory, as the store took it or
// refused it; then to the image files. An entry the store refused never takes the place of one
// it holds: what left memory for a change the store refused comes back, and memory holds every
// entry the store holds, besides those it refused. Files go only once no entry in memory, nor
// one whose removal the store has yet to take, names them. What the store refused is marked on
// the entry in memory (ClipboardItem::storeFailure), and told when the user asked for it.
//
// The calls that take entries are made on the isolation queue, in the change that changed
// memory for them.
class HistoryWriter
{
public:
    // What entries that left memory were: which store call forgets them, and how a refusal
    // shows.
    enum class Leaving
    {
        // Dropped beyond the history's limit, or replaced by a copy of the same content: they
        // come back unmarked when the store keeps them.
        trimmed,
        // Deleted by the user: soft-deleted in the store, and back, marked "not deleted" and
        // told, when it keeps them.
        deleted,
        // Cleared by the user: removed from the store for good, and back like deleted ones.
        cleared,
    };
    using ChangeCompletion = std::function<void(Expected<void>)>;
    using SaveCompletion = std::function<void(Expected<ClipboardItem>)>;

    HistoryWriter(std::unique_ptr<ClipboardHistoryStore> store, HistoryList &history,
                  SerialQueue &isolation, SerialQueue &imageFiles, const ImagesFolder &images);
    ~HistoryWriter();
    HistoryWriter(const HistoryWriter &) = delete;
    HistoryWriter &operator=(const HistoryWriter &) = delete;

    // The store, for what reads it.
    const ClipboardHistoryStore &store() const { return *m_store; }
    // Every entry the store holds, as memory keeps it; before the first change.
    Expected<QList<ClipboardItem>> load();

    // Hands the completion the outcome of a change on the main thread.
    static void complete(ChangeCompletion completion, Expected<void> outcome);

    // Tells observers that a change the user made (of the entry with the id) did not reach the
    // store (ClipboardItemManager::changeNotSavedNotification).
    static void announceNotSaved(const QString &change, const QString &reason,
                                 const QUuid &id = {});

    // Whether unreferenced image files may be swept: the history in memory holds every entry
    // of the store, and no other history names files of the folder. False until said.
    void setMaySweepImages(bool maySweep) { m_maySweepImages = maySweep; }
    // Removes the image files no entry names, in the background.
    void sweepUnreferencedImages();

    // A new entry, at the top of memory, for which the displaced entries left it (those of the
    // same content and those trimmed beyond the limit). Stored, its whole content leaves memory
    // and the store forgets the displaced entries; refused, it stays whole, marked "not saved",
    // and the displaced entries the store holds come back.
    void storeNew(ClipboardItem item, QList<ClipboardItem> displaced);
    // Entries that left memory: the store forgets them, then their files go; a clearing then
    // also drops every entry deleted earlier, and unreferenced image files, and compacts the
    // store. Refused, they come back as the store holds them, and the completion hears why
    // after they are back.
    void forget(QList<ClipboardItem> gone, Leaving leaving, ChangeCompletion completion = {});
    // Whether the entry is held in memory only: the store refused it as new, or it is a new
    // image whose files were never written.
    bool isHeldInMemoryOnly(const ClipboardItem &item) const;
    // Entries that left memory for a change not yet handed over (a new image whose files are
    // being written): their files stay until it is, with storeNew(), forget() or putBack().
    void holdLeaving(const QList<ClipboardItem> &entries);
    // Puts entries the store still holds back into memory, as they are stored.
    void putBack(const QList<ClipboardItem> &entries);
    // Writes the entry's attributes as memory holds them now. An entry the store refused
    // earlier is written whole. A new image whose files are still being written is stored
    // whole, with the change, once they are. Refused, the entry is marked, and the refusal told
    // as the change (one of ClipboardItemManager's change names) when it has one.
    // A failure is printed with the label.
    void writeAttributes(const QString &label, const ClipboardItem &item,
                         const QString &change = {});
    // Marks an entry in memory with what the store did not do, and says so.
    void mark(const QUuid &id, ClipboardItem::StoreFailure mark);
    // Writes an edited text or link entry whole; memory takes the new content once the store
    // has it, and the completion then gets the entry as memory keeps it. mayBeUnchanged: the
    // store may already hold exactly this text, which is then not written again.
    void storeEdit(ClipboardItem updated, bool mayBeUnchanged, SaveCompletion completion);

    // Waits until the store work queued so far has run, for at most timeout.
    bool drain(std::chrono::milliseconds timeout);
    // Closes the store once the work queued so far has run, and waits for at most timeout.
    // Work queued later fails with a line.
    bool close(std::chrono::milliseconds timeout);

private:
    using StoreWork = std::function<Expected<void>(ClipboardHistoryStore &store)>;
    using Mark = ClipboardItem::StoreFailure;

    // Queues store work; a failure is printed with the label.
    void persist(const QString &label, StoreWork work);
    // Runs a change of memory on the isolation queue.
    void inMemory(std::function<void()> block) const;
    // Forgets the entries in the store now, on the persistence queue, then their files; puts
    // them back when the store refuses. The result is the store's.
    Expected<void> forgetNow(ClipboardHistoryStore &store, const QList<ClipboardItem> &gone,
                             Leaving leaving, ChangeCompletion completion);
    // Puts the entries the store may hold back into memory, marked when given a mark; on the
    // isolation queue. Returns how many came back.
    qsizetype putBackNow(const QList<ClipboardItem> &entries, const std::optional<Mark> &mark);
    // Drops from memory what the store now holds of an entry's content, and any mark of a
    // write it refused, unless the content has changed since.
    void keepInStoreOnly(const QUuid &id, const QString &contentHash);
    // Removes the files of entries that left, unless an entry in memory or one still leaving
    // names them; on the isolation queue.
    void removeFilesNoLongerNamed(const QList<ClipboardItem> &gone) const;
    // The names of the files the entries in memory, and those still leaving, refer to; on the
    // isolation queue.
    QSet<QString> namedFiles() const;
    void removeUnreferencedImages();

    std::unique_ptr<ClipboardHistoryStore> m_store;
    HistoryList &m_history;
    SerialQueue &m_isolation;
    SerialQueue &m_imageFiles;
    const ImagesFolder &m_images;
    // Touched only on the isolation queue (and before the first change).
    bool m_maySweepImages = false;
    // Entries the store refused as new, held in memory only.
    QSet<QUuid> m_refusedNew;
    // Entries that left memory whose removal the store has yet to take, by id.
    QHash<QUuid, ClipboardItem> m_leaving;
    // Touched only on the persistence queue.
    bool m_storeClosed = false;
    // Declared last: it runs on the members above until it is gone.
    SerialQueue m_persistence;
};
