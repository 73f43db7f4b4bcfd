/*
 * Implements the history store on one JSON file. Each operation calls readAllElements, which
 * parses the whole array into elements (an entry, or the raw value when it does not parse), then
 * edits that vector and hands it to writeAllElements, which replaces the file in one step.
 * Unparsed elements travel along unchanged. Where an id repeats, only the first readable element
 * is read or updated, while markDeleted and purge reach every copy. The reader opens a separate
 * store on the same path, so each lookup and search rereads the file.
 */
#include "JSONClipboardHistoryStore.h"

#include "DamagedFile.h"
#include "model/SearchFormMatcher.h"
#include "platform/core/Log.h"
#include "platform/core/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <utility>

JSONClipboardHistoryStore::JSONClipboardHistoryStore(QString filePath, const Clock &clock)
    : m_filePath(std::move(filePath))
    , m_clock(clock)
{ }

namespace {
// Reads the live entries' content from the file, which the store replaces as a whole, so every
// read sees one version of it.
class JSONClipboardHistoryReader final : public ClipboardHistoryReader
{
public:
    explicit JSONClipboardHistoryReader(const QString &filePath)
        : m_store(filePath)
    { }

    Expected<StoredContent> content(const QUuid &id) override
    {
        // The entry is found only when the first readable element with this id is live.
        const auto items = m_store.liveEntries({id});
        if (!items)
            return items.error();
        // A deleted or purged entry reads as an error, not as empty content.
        if (items->isEmpty())
            return Error {QStringLiteral("entry %1 is no longer in the history file")
                              .arg(id.toString(QUuid::WithoutBraces))};
        const ClipboardItem &item = items->constFirst();
        return StoredContent {item.stringValue, item.htmlRepresentation, item.rtfRepresentation,
                              item.contentHash};
    }

    Expected<QSet<QUuid>> textsContaining(const QString &query, const QList<QUuid> &ids,
                                          const std::function<bool()> &isCancelled) override
    {
        // The file is read once for the whole batch; ids that are deleted or absent are simply not
        // found.
        const auto items = m_store.liveEntries(QSet<QUuid>(ids.cbegin(), ids.cend()));
        if (!items)
            return items.error();
        QSet<QUuid> found;
        for (const ClipboardItem &item : *items) {
            // Cancellation is checked before each entry is matched, so a long search stops between
            // entries.
            if (isCancelled())
                return Error {QStringLiteral("the search was cancelled")};
            // Only the plain text is searched, as UTF-8, and an entry without text never matches.
            if (item.stringValue && SearchFormMatcher::contains(query, item.stringValue.utf8()))
                found.insert(item.id);
        }
        return found;
    }

private:
    // A store of its own on the same file, touching nothing but reading it.
    const JSONClipboardHistoryStore m_store;
};
} // namespace

Expected<QList<ClipboardItem>> JSONClipboardHistoryStore::loadAll()
{
    const auto elements = readAllElements();
    if (!elements)
        return elements.error();
    QList<ClipboardItem> items;
    items.reserve(qsizetype(elements->size()));
    QSet<QUuid> seen;
    qsizetype skipped = 0;
    for (const Element &element : *elements) {
        // Unreadable elements and later copies of an id count as left out; deleted entries are
        // dropped without being counted.
        if (!element.item || seen.contains(element.item->id)) {
            ++skipped;
            continue;
        }
        seen.insert(element.item->id);
        if (!element.item->deletedAt)
            items.append(element.item->shortened());
    }
    HistoryStoreRules::reportLeftOut(skipped);
    // Only loadAll updates the count that entriesLeftOut reports.
    m_entriesLeftOut = skipped;
    return items;
}

Expected<QList<ClipboardItem>> JSONClipboardHistoryStore::liveEntries(const QSet<QUuid> &ids) const
{
    const auto elements = readAllElements();
    if (!elements)
        return elements.error();
    QList<ClipboardItem> items;
    QSet<QUuid> seen;
    for (const Element &element : *elements) {
        if (!element.item || seen.contains(element.item->id))
            continue;
        seen.insert(element.item->id);
        // Unlike loadAll, the entry is copied whole, and nothing is counted or logged.
        if (!element.item->deletedAt && ids.contains(element.item->id))
            items.append(*element.item);
    }
    return items;
}

Expected<void> JSONClipboardHistoryStore::upsert(const ClipboardItem &item)
{
    // A record lacking part of its content is refused before the file is read, so nothing is
    // written.
    if (!item.holdsWholeContent())
        return HistoryStoreRules::partialContentError(item.id);
    return write(item, Write::whole);
}

Expected<void> JSONClipboardHistoryStore::updateAttributes(const ClipboardItem &item)
{
    return write(item, Write::attributes);
}

Expected<void> JSONClipboardHistoryStore::write(const ClipboardItem &item, Write part)
{
    auto elements = readAllElements();
    if (!elements)
        return elements.error();
    // Only the first readable element with the id is considered; later copies stay as they are.
    const auto stored = std::find_if(elements->begin(), elements->end(), [&item](const Element &e) {
        return e.item && e.item->id == item.id;
    });
    // Only a live entry has content to keep; any other takes the entry whole.
    const bool keepsContent
        = part == Write::attributes && stored != elements->end() && !stored->item->deletedAt;
    // For example, an attributes write of a partial record for an id that is absent or deleted is
    // refused, because no stored content exists to fill it in.
    if (!item.holdsWholeContent() && !keepsContent)
        return HistoryStoreRules::partialContentError(item.id);
    if (stored == elements->end()) {
        // A new id is appended, so the array keeps ids in the order they first arrived.
        elements->push_back({item, {}});
    } else {
        // An older change fails before anything is written, whether the stored entry is live or
        // deleted.
        if (HistoryStoreRules::isStale(item, *stored->item))
            return HistoryStoreRules::staleWriteError(item.id, item.updatedAt,
                                                      stored->item->updatedAt);
        ClipboardItem written = item;
        // Text, HTML and RTF come from the stored entry; every other field, images included, comes
        // from the incoming record.
        if (keepsContent) {
            written.stringValue = stored->item->stringValue;
            written.htmlRepresentation = stored->item->htmlRepresentation;
            written.rtfRepresentation = stored->item->rtfRepresentation;
            if (HistoryStoreRules::keepsStoredContentHash(item))
                written.contentHash = stored->item->contentHash;
        }
        stored->item = std::move(written);
    }
    return writeAllElements(*elements);
}

Expected<std::unique_ptr<ClipboardHistoryReader>> JSONClipboardHistoryStore::openReader() const
{
    return std::unique_ptr<ClipboardHistoryReader>(
        std::make_unique<JSONClipboardHistoryReader>(m_filePath));
}

Expected<void> JSONClipboardHistoryStore::markDeleted(const QList<QUuid> &ids)
{
    // An empty list returns before reading, so the file is neither read nor rewritten.
    if (ids.isEmpty())
        return {};
    auto elements = readAllElements();
    if (!elements)
        return elements.error();
    // Where the file holds an id more than once, every copy is deleted, so that none comes
    // back once the first is gone.
    QHash<QUuid, QList<std::size_t>> positions;
    // The positions index a vector that is only appended to below, so they stay valid.
    for (std::size_t i = 0; i < elements->size(); ++i) {
        if (const std::optional<ClipboardItem> &item = (*elements)[i].item)
            positions[item->id].append(i);
    }
    // A single time serves the whole call, so every entry deleted here carries the same deletedAt
    // and updatedAt.
    const QDateTime now = m_clock.now();
    // An id listed twice is handled once, so it never gets two tombstones.
    QSet<QUuid> handled;
    for (const QUuid &id : ids) {
        if (handled.contains(id))
            continue;
        handled.insert(id);
        const auto found = positions.constFind(id);
        if (found == positions.cend()) {
            // An id the file never held gets a tombstone, so a later write of an older copy of it
            // is refused as stale.
            elements->push_back({HistoryStoreRules::tombstone(id, now), {}});
            continue;
        }
        for (const std::size_t position : *found)
            HistoryStoreRules::applySoftDeletion(*(*elements)[position].item, now);
    }
    return writeAllElements(*elements);
}

Expected<void> JSONClipboardHistoryStore::purge(const QList<QUuid> &ids)
{
    if (ids.isEmpty())
        return {};
    auto elements = readAllElements();
    if (!elements)
        return elements.error();
    const QSet<QUuid> purged(ids.cbegin(), ids.cend());
    // Every copy of each id is removed and no tombstone is left; unreadable elements are kept.
    std::erase_if(*elements, [&purged](const Element &element) {
        return element.item && purged.contains(element.item->id);
    });
    return writeAllElements(*elements);
}

Expected<void> JSONClipboardHistoryStore::purgeDeletedItems()
{
    auto elements = readAllElements();
    if (!elements)
        return elements.error();
    // Only elements carrying deletedAt are removed, which covers soft-deleted entries and
    // tombstones; live and unreadable elements stay.
    std::erase_if(*elements,
                  [](const Element &element) { return element.item && element.item->deletedAt; });
    return writeAllElements(*elements);
}

Expected<void> JSONClipboardHistoryStore::performMaintenance()
{
    // Every write already replaces the whole file, so there is nothing more to do here.
    return {};
}

Expected<std::vector<JSONClipboardHistoryStore::Element>>
JSONClipboardHistoryStore::readAllElements() const
{
    QFile file(m_filePath);
    // A missing file is an empty history, not an error; the first write creates it.
    if (!file.exists())
        return std::vector<Element>();
    if (!file.open(QIODevice::ReadOnly))
        return Error {QStringLiteral("Cannot read the history file %1: %2")
                          .arg(m_filePath, file.errorString())};
    const QByteArray bytes = file.readAll();
    // A failure to open or read fails the operation and leaves the file in place; only bytes that
    // parse badly set it aside.
    if (file.error() != QFileDevice::NoError)
        return Error {QStringLiteral("Cannot read the history file %1: %2")
                          .arg(m_filePath, file.errorString())};

    file.close();

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        const QString problem = parseError.error != QJsonParseError::NoError
            ? QStringLiteral("it is not valid JSON (%1 at offset %2)")
                  .arg(parseError.errorString())
                  .arg(parseError.offset)
            : QStringLiteral("it does not hold an array of entries");
        return setAside(problem);
    }

    const QJsonArray array = document.array();
    std::vector<Element> elements;
    elements.reserve(static_cast<std::size_t>(array.size()));
    for (const QJsonValue element : array) {
        auto item
            = element.isObject() ? ClipboardItem::fromStoredForm(element.toObject()) : std::nullopt;
        if (item)
            elements.push_back({std::move(item), {}});
        else
            elements.push_back({std::nullopt, element});
    }
    return elements;
}

Expected<std::vector<JSONClipboardHistoryStore::Element>>
JSONClipboardHistoryStore::setAside(const QString &problem) const
{
    const QString aside = DamagedFile::asideName(m_filePath, m_clock.now());
    // If the move fails, the operation fails with both reasons, and the file stays where it is.
    if (const auto moved = DamagedFile::setAside(m_filePath, aside); !moved) {
        return Error {QStringLiteral("The history file %1 cannot be read, as %2, and %3")
                          .arg(m_filePath, problem, moved.error().description)};
    }
    logLine(QStringLiteral("The history file %1 could not be read, as %2: it is kept as %3, and "
                           "a new one is started")
                .arg(m_filePath, problem, aside));
    // After a successful move, callers go on as with an empty history, and the next write creates
    // a new file at the old path.
    return std::vector<Element>();
}

Expected<void>
JSONClipboardHistoryStore::writeAllElements(const std::vector<Element> &elements) const
{
    QJsonArray array;
    for (const Element &element : elements)
        array.append(element.item ? QJsonValue(element.item->toStoredForm()) : element.unreadable);
    // The history holds whatever the user copied, passwords included: a new file is private
    // before any byte is written. A file that exists keeps its permissions.
    const Expected<void> written
        = WholeFile::replace(m_filePath, QJsonDocument(array).toJson(QJsonDocument::Compact),
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The error names the path as well as the reason the replace gave.
    if (!written)
        return Error {QStringLiteral("Cannot write the history file %1: %2")
                          .arg(m_filePath, written.error().description)};
    return {};
}
