#pragma once

#include "ClipboardHistoryStore.h"
#include "platform/core/Clock.h"

#include <QJsonValue>
#include <QString>

// Keeps the whole history, soft-deleted entries and tombstones included, as one compact JSON
// array in one file, in the order ids first arrived. Every operation reads the whole file and,
// when it changes anything, replaces it atomically. A file that cannot be read fails every
// operation and is never overwritten; a file that reads but is not a JSON array is set aside
// under its name followed by ".damaged-" and the time, with one line saying so, and a new one
// is started in its place. An element that does not read as an
// entry is left out of the history and written back as it stands; where elements repeat an id,
// the first one is the entry. A file the store creates is readable by its owner only.
class JSONClipboardHistoryStore final : public ClipboardHistoryStore
{
public:
    // Touches nothing on disk; the first writing operation creates the file.
    explicit JSONClipboardHistoryStore(QString filePath, const Clock &clock = Clock::system());

    const QString &filePath() const { return m_filePath; }

    Expected<QList<ClipboardItem>> loadAll() override;
    qsizetype entriesLeftOut() const override { return m_entriesLeftOut; }
    // The file is opened afresh by every operation: a write it refuses fails then.
    std::optional<StoreReadOnly> readOnly() const override { return std::nullopt; }
    Expected<void> upsert(const ClipboardItem &item) override;
    Expected<void> updateAttributes(const ClipboardItem &item) override;
    Expected<void> markDeleted(const QList<QUuid> &ids) override;
    Expected<void> purge(const QList<QUuid> &ids) override;
    Expected<void> purgeDeletedItems() override;
    Expected<void> performMaintenance() override;
    // Nothing to close: every operation has finished with the file when it returns.
    void close() override { }
    // Reads the file afresh for each call.
    Expected<std::unique_ptr<ClipboardHistoryReader>> openReader() const override;

    // The live entries with the given ids, whole, as the file holds them now.
    Expected<QList<ClipboardItem>> liveEntries(const QSet<QUuid> &ids) const;

private:
    // One element of the file: the entry it holds or, when it does not read as one, the element
    // as it stands.
    struct Element
    {
        std::optional<ClipboardItem> item;
        QJsonValue unreadable;
    };

    enum class Write
    {
        whole,
        attributes
    };
    Expected<void> write(const ClipboardItem &item, Write part);
    // Every element of the file; no file is an empty history.
    Expected<std::vector<Element>> readAllElements() const;
    // Sets a file that is no history aside, saying what the problem is: an empty history.
    Expected<std::vector<Element>> setAside(const QString &problem) const;
    // Replaces the file with the whole list: the old or the new array, never a part.
    Expected<void> writeAllElements(const std::vector<Element> &elements) const;

    QString m_filePath;
    const Clock &m_clock;
    qsizetype m_entriesLeftOut = 0;
};
