#pragma once

#include "LruCache.h"
#include "RowPresentation.h"
#include "model/ClipboardItem.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>

class Clock;
class SourceApplications;

// Works out what a history row shows for an entry: icon, source badge, content and type lines,
// relative time and star. The content line is made from the start of the entry's text only,
// once per entry and content: every window shares the lines made so far.
class RowPresenter
{
public:
    // languageCode gives the interface language ("en" or "zh-Hans") for relative times.
    RowPresenter(SourceApplications &applications, const Clock &clock,
                 std::function<QString()> languageCode);

    RowPresentation present(const ClipboardItem &item);

    // An edit of the entry that the history refused leaves the entry as stored, with no mark
    // of its own: its row says NOT SAVED, and why, until an edit of it is saved.
    void markEditNotSaved(const QUuid &id, const QString &reason);
    void clearEditNotSaved(const QUuid &id);
    // Why the latest edit of those still marked was not saved; none when there is none.
    std::optional<QString> latestEditNotSaved() const;

    QString typeLine(const ClipboardItem &item);
    QString timeText(const ClipboardItem &item) const;

private:
    static void presentStoreFailure(const ClipboardItem::StoreFailure &failure,
                                    RowPresentation &row);
    void presentIcon(const ClipboardItem &item, RowPresentation &row);
    void presentContent(const ClipboardItem &item, RowPresentation &row);
    QIcon fileIcon(const QString &path);

    SourceApplications &m_applications;
    const Clock &m_clock;
    std::function<QString()> m_languageCode;
    // Display texts by entry id and content hash, shared by every window (main thread only).
    static LruCache<QString, std::optional<QString>> &displayTexts();
    QHash<QString, QIcon> m_fileIcons;
    // The refused edits, latest last.
    QList<std::pair<QUuid, QString>> m_editsNotSaved;
};
