#pragma once

#include "window/tags/CustomTagPopoverViewController.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>

class ClipboardItem;
class ClipboardTableViewController;
class ManageTagsViewController;
class QMenu;
class QWidgetAction;

// The tags of the list's entries: the chips in an entry's menu, the tag popover and the Manage
// Tags sheet, and what their choices change in the tag list, the history and the rows shown.
// Belongs to its list controller. Main thread only.
class TagActions : public QObject
{
    Q_OBJECT

public:
    explicit TagActions(ClipboardTableViewController &list);
    ~TagActions() override;

    // The menu item with the entry's tag chips; it belongs to menu. Only so many chips are shown
    // as fit a few rows; a last chip, "+" and the number of the others, opens the popover.
    QWidgetAction *buildTagsSubmenu(const ClipboardItem &item, QMenu *menu);
    // Puts the tag on the entry, or takes it off when the entry carries it.
    void toggleTag(const QString &name, const QUuid &id);
    QStringList currentTags(const QUuid &id) const;
    // Closes the menu and opens the tag popover at the entry's row.
    void showCustomTagPopoverFromMenu(const QUuid &id, QMenu *menu);
    void presentCustomTagPopover(const QUuid &id, int row);
    QList<CustomTagPopoverTagModel> customTagPopoverModels(const QUuid &id) const;
    CustomTagPopoverViewController *tagPreviewPopover() const;
    void openManageTagsWindow();
    ManageTagsViewController *manageTagsWindow() const;

private:
    // The tag controls' effects; each answers whether it was done.
    bool renameTag(const QString &from, const QString &to);
    bool deleteTag(const QString &name);
    bool createTag(const QString &name, const QUuid &id);

    ClipboardTableViewController &m_list;
    QPointer<CustomTagPopoverViewController> m_tagPreviewPopover;
    QPointer<ManageTagsViewController> m_manageTagsWindow;
};
