/*
 * Implements the single-file JSON store: each operation reads the whole array into a vector,
 * changes it in memory, and, when it writes, writes the whole array back through a save file. A
 * failed read stops an operation before it writes anything. loadAll hides soft-deleted entries,
 * markDeleted stamps or tombstones entries with one clock reading, and purge and purgeDeletedItems
 * drop entries from the file for good.
 */
#include "JSONClipboardHistoryStore.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <utility>

JSONClipboardHistoryStore::JSONClipboardHistoryStore(QString filePath, const Clock &clock)
    : m_filePath(std::move(filePath))
    , m_clock(clock)
{ }

Expected<std::vector<ClipboardItem>> JSONClipboardHistoryStore::loadAll()
{
    auto items = readAllItems();
    if (!items)
        return items;
    // Entries carrying a deletion time are left out of the result only; the file keeps them.
    std::erase_if(*items, [](const ClipboardItem &item) { return item.deletedAt.has_value(); });
    return items;
}

Expected<void> JSONClipboardHistoryStore::upsert(const ClipboardItem &item)
{
    auto items = readAllItems();
    if (!items)
        return items.error();
    const auto stored = std::find_if(items->begin(), items->end(),
                                     [&item](const ClipboardItem &e) { return e.id == item.id; });
    // An unknown id is appended, so the file keeps ids in the order they first arrived.
    if (stored == items->end()) {
        items->push_back(item);
    } else {
        // A copy the rules judge stale returns success without writing, so the caller cannot tell
        // it from a real write.
        if (HistoryStoreRules::isStale(item, *stored))
            return {};
        *stored = item;
    }
    return writeAllItems(*items);
}

Expected<void> JSONClipboardHistoryStore::markDeleted(const QList<QUuid> &ids)
{
    // An empty list succeeds without reading the file, even when the file could not be read.
    if (ids.isEmpty())
        return {};
    auto items = readAllItems();
    if (!items)
        return items.error();
    // Where the file holds an id more than once, the first element is the stored entry.
    QHash<QUuid, std::size_t> positions;
    for (std::size_t i = 0; i < items->size(); ++i) {
        if (!positions.contains((*items)[i].id))
            positions.insert((*items)[i].id, i);
    }
    // Every entry deleted in one call gets the same timestamp.
    const QDateTime now = m_clock.now();
    // An id listed twice is handled once, so it never gets two tombstones.
    QSet<QUuid> handled;
    for (const QUuid &id : ids) {
        if (handled.contains(id))
            continue;
        handled.insert(id);
        const auto position = positions.constFind(id);
        if (position != positions.cend())
            HistoryStoreRules::applySoftDeletion((*items)[*position], now);
        else
            items->push_back(HistoryStoreRules::tombstone(id, now));
    }
    return writeAllItems(*items);
}

Expected<void> JSONClipboardHistoryStore::purge(const QList<QUuid> &ids)
{
    if (ids.isEmpty())
        return {};
    auto items = readAllItems();
    if (!items)
        return items.error();
    // Every element with a listed id goes, duplicates included: the file [A, B, A] purged of {A}
    // becomes [B].
    const QSet<QUuid> purged(ids.cbegin(), ids.cend());
    std::erase_if(*items,
                  [&purged](const ClipboardItem &item) { return purged.contains(item.id); });
    return writeAllItems(*items);
}

Expected<void> JSONClipboardHistoryStore::purgeDeletedItems()
{
    auto items = readAllItems();
    if (!items)
        return items.error();
    std::erase_if(*items, [](const ClipboardItem &item) { return item.deletedAt.has_value(); });
    return writeAllItems(*items);
}

Expected<void> JSONClipboardHistoryStore::performMaintenance()
{
    // There is nothing to compact in this store, so maintenance always succeeds.
    return {};
}

Expected<std::vector<ClipboardItem>> JSONClipboardHistoryStore::readAllItems() const
{
    QFile file(m_filePath);
    // A missing file reads as an empty history, so the first write creates it.
    if (!file.exists())
        return std::vector<ClipboardItem>();
    if (!file.open(QIODevice::ReadOnly))
        return Error {QStringLiteral("Cannot read the history file %1: %2")
                          .arg(m_filePath, file.errorString())};
    const QByteArray bytes = file.readAll();
    // readAll can stop partway through, so the file's error is checked before the bytes are
    // parsed.
    if (file.error() != QFileDevice::NoError)
        return Error {QStringLiteral("Cannot read the history file %1: %2")
                          .arg(m_filePath, file.errorString())};

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Error {QStringLiteral("The history file %1 is not valid JSON: %2 at offset %3")
                          .arg(m_filePath, parseError.errorString())
                          .arg(parseError.offset)};
    if (!document.isArray())
        return Error {QStringLiteral("The history file %1 does not hold an array of entries")
                          .arg(m_filePath)};

    const QJsonArray array = document.array();
    std::vector<ClipboardItem> items;
    items.reserve(static_cast<std::size_t>(array.size()));
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        // This message stands when the element is not an object; fromStoredForm may replace it
        // with its own reason.
        QString error = QStringLiteral("it is not an object");
        auto item = element.isObject() ? ClipboardItem::fromStoredForm(element.toObject(), &error)
                                       : std::nullopt;
        // One unreadable entry fails the whole read, so no writing operation replaces a file it
        // could not fully decode.
        if (!item)
            return Error {QStringLiteral("Entry %1 of the history file %2 cannot be read: %3")
                              .arg(i)
                              .arg(m_filePath, error)};
        items.push_back(std::move(*item));
    }
    return items;
}

Expected<void>
JSONClipboardHistoryStore::writeAllItems(const std::vector<ClipboardItem> &items) const
{
    QJsonArray array;
    for (const ClipboardItem &item : items)
        array.append(item.toStoredForm());
    const QByteArray bytes = QJsonDocument(array).toJson(QJsonDocument::Compact);

    // Whether the file exists is checked before the save file opens, so only a file this call
    // creates gets owner-only permissions.
    const bool creating = !QFileInfo::exists(m_filePath);
    QSaveFile file(m_filePath);
    const auto failure = [&file, this] {
        return Error {QStringLiteral("Cannot write the history file %1: %2")
                          .arg(m_filePath, file.errorString())};
    };
    if (!file.open(QIODevice::WriteOnly))
        return failure();
    // The history holds whatever the user copied, passwords included: a new file is private
    // before any byte is written. A file that exists keeps its permissions.
    if (creating && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return failure();
    // A short write or a failed commit leaves the old file whole, because QSaveFile discards its
    // temporary file when it is not committed.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return failure();
    return {};
}
