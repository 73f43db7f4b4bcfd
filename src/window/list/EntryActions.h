#pragma once

#include <QObject>
#include <QUuid>

#include <memory>

class ClipboardItem;
class ClipboardTableViewController;
class QMenu;

// The menu of a history entry and the actions behind it: paste, copy, preview, show the file,
// favourite, tags, delete. Each action finds its entry among the rows shown by id and does
// nothing once it is gone. Belongs to its list controller. Main thread only.
class EntryActions : public QObject
{
    Q_OBJECT

public:
    explicit EntryActions(ClipboardTableViewController &list);

    // The entry's menu.
    std::unique_ptr<QMenu> contextMenu(const ClipboardItem &item);

    void showInFinderFromMenu(const QUuid &id);
    void previewTextFromMenu(const QUuid &id);
    void pasteFromMenu(const QUuid &id);
    // Puts the entry on the clipboard; an entry that gives nothing to write leaves the
    // clipboard as it is and beeps.
    void copyFromMenu(const QUuid &id);
    void toggleFavoriteFromMenu(const QUuid &id);
    void deleteFromMenu(const QUuid &id);

private:
    ClipboardTableViewController &m_list;
};
