#pragma once

#include "model/ClipboardItem.h"
#include "model/HistoryList.h"
#include "model/HistoryWriter.h"
#include "model/PendingChanges.h"
#include "model/images/ImageFileWriter.h"
#include "model/images/ImagesFolder.h"
#include "platform/core/Expected.h"
#include "platform/core/SerialQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/FileBookmark.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class ClipboardHistoryStore;
class Clock;
struct StoreReadOnly;
struct StoredContent;

// The one owner of the clipboard history: the entries in memory (newest first), the image files
// that belong to them and the store that keeps them across runs.
//
// Every read is a snapshot taken on the isolation queue, so it sees every change called before
// it. Every change is one block on that queue, run in call order; the block hands its store work
// to the history's writer (HistoryWriter), which runs it on the persistence queue in the order of
// the changes and brings memory and the image files in line with what the store took: the store
// decides, memory follows. Completions and notifications run on the main thread after the
// change, unordered against the store work. No operation may be called from the isolation queue
// itself.
//
// A new image is listed at once with its bytes in memory; its files are encoded and written on
// a queue of their own, for seconds when it is large, so that no snapshot waits for an
// encoding. It is trimmed with the rest and stored once they are.
class ClipboardItemManager
{
public:
    struct OpenedStore
    {
        std::unique_ptr<ClipboardHistoryStore> store;
        // False when this store stands in for one that exists but could not be opened: the
        // images folder then holds files of entries this store has never seen.
        bool holdsWholeHistory = true;
    };
    using StoreOpener = std::function<OpenedStore(const QString &dataFolder)>;
    // Makes the writer of new image files into the images folder; the standard one when none.
    using ImageWriterMaker = std::function<std::unique_ptr<ImageFileWriter>(
        const ImagesFolder &folder, const UserDefaults &defaults, const Clock &clock)>;

    struct Config
    {
        // Created, with its sub-folder "images", readable by the user only.
        QString dataFolder;
        // Called once the data folder exists.
        StoreOpener openStore;
        UserDefaults &defaults;
        const Clock &clock;
        ImageWriterMaker makeImageWriter = {};
        // The most bytes that new images whose files could not be written keep in memory:
        // beyond it the oldest of them leave the history, each with a line saying why.
        qint64 unsavedImageBytesLimit = 256 * 1024 * 1024;
    };

    // Announced (to observers on the main thread) when the history changed after the call that
    // changed it had returned: a new image got its files, the store refused a change and the
    // entry was marked (ClipboardItem::storeFailure), or an entry came back after the store
    // refused its deletion.
    static inline const QString historyChangedNotification
        = QStringLiteral("clipboardHistoryChanged");
    // Announced (to observers on the main thread) when a change the user made did not reach the
    // store: the user info's "change" names it (changeEdit and the others below), its "reason"
    // says why, its "id" is the entry's (none for a clearing).
    static inline const QString changeNotSavedNotification
        = QStringLiteral("clipboardHistoryChangeNotSaved");
    static inline const QString changeEdit = QStringLiteral("edit");
    static inline const QString changeDelete = QStringLiteral("delete");
    static inline const QString changeClear = QStringLiteral("clear");
    static inline const QString changeFavorite = QStringLiteral("favorite");
    static inline const QString changeTags = QStringLiteral("tags");

    using Completion = std::function<void()>;
    // Whether the change reached the store, or why not.
    using ChangeCompletion = std::function<void(Expected<void>)>;
    // The saved entry as the history now keeps it, or why nothing was saved.
    using SaveCompletion = std::function<void(Expected<ClipboardItem>)>;

    // The shared owner over $XDG_DATA_HOME/larkspool, made on first use and kept until exit.
    static ClipboardItemManager &shared();
    // Opens "clipboard_history.store" in the data folder, or "clipboard_history.json" when the
    // database cannot be opened.
    static OpenedStore openStandardStore(const QString &dataFolder);

    // Creates the folders, opens the store and loads and trims the whole history on the calling
    // thread; a trim is written back, and image files no entry names are removed, in the
    // background.
    explicit ClipboardItemManager(Config config);
    // Runs every change and store call still queued.
    ~ClipboardItemManager();
    ClipboardItemManager(const ClipboardItemManager &) = delete;
    ClipboardItemManager &operator=(const ClipboardItemManager &) = delete;

    // The most non-favourites the history keeps, and the most favourites: "history.limit" when
    // it is 1000 or 10000, otherwise 1000. Read afresh at every call.
    static int effectiveFavoriteLimit(const UserDefaults &defaults = UserDefaults::standard());

    // A copy of the history, newest first. It shares the entries with the owner, so read it
    // through const access (at(), constFirst(), a loop over a const list): a non-const access
    // copies every entry. Once stored, an entry's long text is here as its prefix and its rich
    // forms as their sizes only (ClipboardItem::shortened).
    QList<ClipboardItem> items() const;

    // The entry with all of its content, for what needs the whole of it (a paste, a copy, a
    // drag, a preview): the entry itself when its content is in memory, else with its text and
    // rich forms read from the store, on the calling thread, through a connection of its own.
    // A failed read is logged and given back; never is a prefix given for the whole. Content
    // that does not match its content hash is damaged: it is refused, logged, and its entry
    // marked (ClipboardItem::StoreFailure::Kind::damaged).
    Expected<ClipboardItem> wholeItem(const ClipboardItem &item);
    // The ids, among ids, of the stored entries whose whole text contains query (in search
    // form, not empty), each text read a piece at a time up to its first match; a text found is
    // checked against its content hash (once a run) and refused like wholeItem's when damaged.
    // Runs on the calling thread, which may be any, through a connection of its own; gives up,
    // failing, once isCancelled answers true.
    Expected<QSet<QUuid>> searchStoredTexts(const QString &query, const QList<QUuid> &ids,
                                            const std::function<bool()> &isCancelled);
    // Whether the store could only be opened for reading (its folder or file is read-only, or
    // it is damaged where it cannot be repaired): the history is shown as it reads, and no
    // change or new copy outlasts the run. Deleting, clearing, favourites and tags are refused.
    bool isReadOnly() const;
    // Why it is read-only; none when it is not.
    std::optional<StoreReadOnly> readOnly() const;
    // Why the store could not be written at start, though it reads (a full disk, a lock another
    // program held): changes are tried, and kept, once it can be.
    std::optional<QString> unwritableAtOpen() const;
    // The folder image entries name their files in.
    QString imagesDirectoryURL() const { return m_imagesFolder.path(); }
    // Guarded access to the files of that folder by name.
    const ImagesFolder &imagesFolder() const { return m_imagesFolder; }

    // Puts a new entry at the top, merged with an entry of the same content, writes the files
    // of a new image and trims the history. An entry the store then refuses stays, marked with
    // why (ClipboardItem::storeFailure). A new image gets its files later (see above;
    // historyChangedNotification tells when); one whose file cannot be written stays, marked,
    // with its bytes in memory, as long as Config::unsavedImageBytesLimit allows.
    void addItem(ClipboardItem item);
    // Soft-deletes one entry in the store, then removes its files. The completion tells whether
    // the store took the deletion; when it did not, the entry is back in the history, marked
    // with why (StoreFailure::Kind::notDeleted), and its files are still there.
    void deleteItem(const QUuid &id, ChangeCompletion completion = {});
    // Removes every entry (or every non-favourite) for good, with their files, every earlier
    // soft-deleted entry and every unreferenced image file, then compacts the store. The
    // completion tells whether the store dropped the entries (it may still be compacting); when
    // it did not, they are back in the history, marked like a refused deletion.
    void clearHistory(bool keepFavorites, ChangeCompletion completion = {});
    // Trims the history to a changed limit and removes unreferenced image files.
    void enforceCurrentLimits(Completion completion = {});
    // Flips the favourite flag; one favourite too many is refused with "favoriteLimitReached".
    // A write the store refuses marks the entry (StoreFailure::Kind::notSaved).
    void toggleFavorite(const QUuid &id);
    void updateTags(const QUuid &id, const QStringList &tags);
    // Replaces the text of a text or link entry (dropping its rich forms). An entry that a copy
    // of the same content has replaced since (an edit open on it while its text was copied) is
    // followed to the entry that holds its content now. The history shows the new text once the
    // store has it; the completion then gets the entry as the history keeps it. When there is no
    // such text or link entry, or the store cannot write it, the entry stays as it was and the
    // completion gets the reason. The text the entry holds already, compared whole, changes and
    // writes nothing. Line breaks are normalised and the content hash is made off the calling
    // thread, without a second copy of the text.
    void updateTextContent(const QUuid &id, QString text, SaveCompletion completion = {});
    // The same for a text still being made (read back from the editor on another thread): it is
    // saved once it is there, on that thread, even when the caller is gone by then, and
    // waitForPendingWork waits for it.
    void updateTextContent(const QUuid &id, QFuture<QString> text, SaveCompletion completion = {});
    void removeTagFromItems(const QString &tag);
    void renameTagInItems(const QString &from, const QString &to);

    // The file an entry refers to: through its bookmark, else its path when a file is there.
    std::optional<FileBookmark::Resolved> resolveFileURL(const ClipboardItem &item) const;
    // Replaces a stale bookmark with a new one for the resolved path; nothing when not stale.
    void refreshStaleBookmark(const ClipboardItem &item, const QString &resolvedPath, bool isStale);
    // The bytes of the entries' text, data and image files.
    qint64 storageUsageBytes() const;

    // Announces a change that is on its way (a copy being read or built): waitForPendingWork
    // waits for it until the ticket is let go, after the change was handed over or given up.
    PendingChanges::Ticket announceChange(const QString &what);
    // The changes announced and still on their way, named for the log.
    QStringList changesOnTheirWay() const { return m_pendingChanges.pending(); }

    // Waits until every change announced or queued so far has run, with its store calls, for
    // at most timeout in all; on the main thread its events keep running meanwhile. Returns
    // whether everything ran.
    bool waitForPendingWork(std::chrono::milliseconds timeout = std::chrono::seconds(3));
    // Closes the store once the store work queued so far has run, so that a clean exit leaves
    // the database whole in its one file, and waits for at most timeout. Returns whether it was
    // closed. Store work queued later fails with a line.
    bool closeStore(std::chrono::milliseconds timeout = std::chrono::seconds(3));

private:
    using Mark = ClipboardItem::StoreFailure;

    const ClipboardHistoryStore &store() const { return m_writer->store(); }
    // Whether the history could be read.
    bool loadItems();
    // Queues a change of the history on the isolation queue.
    void change(std::function<void()> block);
    static void complete(Completion completion);
    // Refuses a change of a history that cannot be written: says so, and why.
    Error refuseReadOnly(const QString &change) const;

    void insertItem(ClipboardItem item);
    // The index of the entry with the id, or of the entry that replaced it by a merge since
    // (following later merges too); -1 when there is none.
    qsizetype indexOfCurrent(const QUuid &id) const;
    // Gives a new image listed with its bytes the files written for it, or marks it when they
    // could not be written, then trims and stores; displaced are the entries its adding took
    // the place of.
    void attachImageFiles(const QUuid &id, const Expected<ImageFileWriter::SavedImage> &saved,
                          const QList<ClipboardItem> &displaced);
    // Drops the oldest new images whose files could not be written beyond what memory may keep.
    void limitUnsavedImages();
    // Checks content read from the store against the entry's content hash: the entry whole, or
    // why it is damaged (the entry is then marked).
    Expected<ClipboardItem> verifiedWhole(const ClipboardItem &item, StoredContent content);
    // Whether the entry's content was found to match its hash earlier in this run.
    bool isVerified(const ClipboardItem &item) const;
    void markUpdated(ClipboardItem &item, bool resetDeletion) const;
    void deleteImageFiles(const ImageFileWriter::SavedImage &saved) const;
    // Sorts the history newest first and drops the oldest non-favourites beyond the limit.
    // Returns the dropped entries, newest first: their files stay until the store dropped them.
    QList<ClipboardItem> trimToHistoryLimit();

    UserDefaults &m_defaults;
    const Clock &m_clock;
    const qint64 m_unsavedImageBytesLimit;
    const ImagesFolder m_imagesFolder;
    const std::unique_ptr<const ImageFileWriter> m_imageWriter;
    // The content hashes whole content read from the store was found to match, by entry.
    mutable std::mutex m_verifiedMutex;
    QHash<QUuid, QString> m_verifiedContent;
    PendingChanges m_pendingChanges;
    mutable SerialQueue m_isolation;
    // Encodes and writes the files of new images.
    mutable SerialQueue m_imageFiles;
    // Touched only on the isolation queue (and during construction).
    HistoryList m_history;
    // The latest merges, as the replaced entry's id and the id of the entry that took its place,
    // oldest first. Touched only on the isolation queue.
    std::deque<std::pair<QUuid, QUuid>> m_replacements;
    // The store and its writer; made once the store is open. The queues' work is done before
    // any member goes (the destructor waits for it).
    std::unique_ptr<HistoryWriter> m_writer;
};
