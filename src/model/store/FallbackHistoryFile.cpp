/*
 * Moves the entries of a fallback JSON history file back into the database store at start. The
 * file is read through a JSON store, and each of its live entries is compared by updatedAt with
 * the database's copy. Those not older are upserted, and the file is removed only after every
 * write succeeds. Any failure logs one line and leaves the file for the next start.
 */
#include "FallbackHistoryFile.h"

#include "ClipboardHistoryStore.h"
#include "JSONClipboardHistoryStore.h"
#include "model/UuidText.h"
#include "platform/core/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

FallbackHistoryFile::FallbackHistoryFile(QString filePath)
    : m_filePath(std::move(filePath))
{ }

void FallbackHistoryFile::readBackInto(ClipboardHistoryStore &database) const
{
    // Having no file means nothing was kept aside, and nothing is logged.
    if (!QFileInfo::exists(m_filePath))
        return;
    const auto failed = [this](const QString &why) {
        logLine(QStringLiteral("The entries kept in %1 were not read back into the history "
                               "database: %2; the file stays for the next start")
                    .arg(m_filePath, why));
    };
    JSONClipboardHistoryStore file(m_filePath);
    const Expected<QList<ClipboardItem>> listed = file.loadAll();
    if (!listed)
        return failed(listed.error().description);
    // Every readable id in the file is gathered, so that liveEntries returns each live entry whole
    // rather than shortened as loadAll gives them.
    QSet<QUuid> ids;
    for (const ClipboardItem &item : *listed)
        ids.insert(item.id);
    const Expected<QList<ClipboardItem>> entries = file.liveEntries(ids);
    const Expected<QList<ClipboardItem>> stored = database.loadAll();
    if (!entries || !stored)
        return failed((entries ? stored : entries).error().description);
    QHash<QUuid, ClipboardItem> storedById;
    for (const ClipboardItem &item : *stored)
        storedById.insert(item.id, item);
    qsizetype readBack = 0;
    for (const ClipboardItem &entry : *entries) {
        const auto found = storedById.constFind(entry.id);
        // An entry older than the database's copy is skipped and not counted; an equal updatedAt
        // is not stale, so the entry is written again.
        if (found != storedById.cend() && HistoryStoreRules::isStale(entry, *found))
            continue;
        // The first refused write stops the loop; entries already written stay in the database and
        // are written again at the next start.
        if (const Expected<void> written = database.upsert(entry); !written) {
            return failed(QStringLiteral("entry %1: %2")
                              .arg(uuidText(entry.id), written.error().description));
        }
        ++readBack;
    }
    if (!QFile::remove(m_filePath))
        return failed(QStringLiteral("it could not be removed"));
    logLine(QStringLiteral("Read back %1 entries kept in %2 while the history database could not "
                           "be used")
                .arg(readBack)
                .arg(m_filePath));
}
