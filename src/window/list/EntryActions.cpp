/*
 * Builds the context menu of one history row and carries out what its items ask for. Each menu
 * action keeps the entry's id. Most handlers look the entry up again among the shown rows and
 * return when it is gone, so an entry removed while the menu was open is not acted on. Paste,
 * preview, favourite and delete hand the work back to the list controller. Copy builds the
 * clipboard content here and writes it through the controller's pasteboard service, and the tag
 * items go to the controller's TagActions.
 */
#include "EntryActions.h"

#include "ClipboardTableView.h"
#include "ClipboardTableViewController.h"
#include "TagActions.h"
#include "capture/ClipboardMonitor.h"
#include "l10n/LanguageManager.h"
#include "model/ClipboardItemManager.h"
#include "model/PreviewableText.h"
#include "paste/ClipboardItemPasteboardWriter.h"
#include "platform/clipboard/Pasteboard.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/FileManager.h"
#include "window/Appearance.h"
#include "window/ShownText.h"
#include "window/tags/TagSymbols.h"

#include <QMenu>
#include <QPointer>
#include <QWidgetAction>

EntryActions::EntryActions(ClipboardTableViewController &list)
    : QObject(&list)
    , m_list(list)
{ }

std::unique_ptr<QMenu> EntryActions::contextMenu(const ClipboardItem &item)
{
    // Every handler below captures this id by value, so no action depends on item after this call
    // returns.
    const QUuid id = item.id;
    auto menu = std::make_unique<QMenu>();
    QMenu *menuPointer = menu.get();
    // Each item gets a localized title with an English fallback and carries the id as its data. It
    // is connected with this object as context, so the connection ends when EntryActions is
    // destroyed. The action is returned so that a caller can adjust it further, as the Tags item
    // does with its icon.
    const auto add = [&](const QString &key, const QString &fallback, auto &&action) {
        QAction *menuAction
            = menuPointer->addAction(ShownText::actionTitle(localized(key, fallback)));
        menuAction->setData(id);
        connect(menuAction, &QAction::triggered, this, action);
        return menuAction;
    };

    // A file entry also needs a path; without one there is nothing to reveal.
    if (item.contentType == ClipboardContentType::file && item.filePath) {
        add(QStringLiteral("menu.show_in_finder"), QStringLiteral("在访达中显示"),
            [this, id] { showInFinderFromMenu(id); });
        menu->addSeparator();
    }
    if (canPreview(item)) {
        const bool image = item.contentType == ClipboardContentType::image;
        // Image and text previews share previewTextFromMenu; only the title and key differ.
        add(image ? QStringLiteral("menu.preview_image") : QStringLiteral("menu.preview_text"),
            image ? QStringLiteral("Preview Image") : QStringLiteral("Preview Text"),
            [this, id] { previewTextFromMenu(id); });
        menu->addSeparator();
    }
    add(QStringLiteral("menu.paste"), QStringLiteral("Paste"), [this, id] { pasteFromMenu(id); });
    add(QStringLiteral("menu.copy"), QStringLiteral("Copy"), [this, id] { copyFromMenu(id); });
    menu->addSeparator();
    // The label follows the entry's current state, so the item reads as the change it will make.
    add(item.isFavorite ? QStringLiteral("menu.unfavorite") : QStringLiteral("menu.favorite"),
        item.isFavorite ? QStringLiteral("Unfavorite") : QStringLiteral("Favorite"),
        [this, id] { toggleFavoriteFromMenu(id); });
    menu->addSeparator();
    TagActions &tags = m_list.tagActions();
    // The tags submenu is built by TagActions for this item and placed just before the Tags… item.
    menu->addAction(tags.buildTagsSubmenu(item, menuPointer));
    QAction *tagsItem
        = add(QStringLiteral("menu.tags"), QStringLiteral("Tags…"),
              [&tags, id, menuPointer] { tags.showCustomTagPopoverFromMenu(id, menuPointer); });
    // The icon is drawn in the table palette's label colour at 12 pixels, so it follows a light or
    // dark palette.
    tagsItem->setIcon(TagSymbols::icon(TagSymbols::Symbol::tag,
                                       Appearance(m_list.tableView()->palette()).label(), 12));
    add(QStringLiteral("menu.manage_tags"), QStringLiteral("Manage Tags"),
        [&tags] { tags.openManageTagsWindow(); });
    menu->addSeparator();
    add(QStringLiteral("menu.delete"), QStringLiteral("Delete"),
        [this, id] { deleteFromMenu(id); });
    return menu;
}

void EntryActions::showInFinderFromMenu(const QUuid &id)
{
    const std::optional<ClipboardItem> item = m_list.shownItem(id);
    // The action ends silently when the entry is no longer shown or its file URL cannot be
    // resolved.
    if (!item)
        return;
    const std::optional<FileBookmark::Resolved> resolved
        = m_list.services().history.resolveFileURL(*item);
    if (!resolved)
        return;
    // The window goes once the file shows; when nothing could show it, the user hears so, the
    // window stays and the log says why.
    m_list.actionServices().fileManager.showItem(
        resolved->path,
        [list = QPointer(&m_list), beep = m_list.services().beep,
         path = resolved->path](const std::optional<QString> &failure) {
            // The callback may come after the controller is gone, hence the QPointer; beep is
            // copied into it so it can still sound.
            if (failure) {
                logLine(QStringLiteral("Could not show ") + path + QStringLiteral(": ") + *failure);
                if (beep)
                    beep();
            } else if (list && list->onWindowHidden) {
                // onWindowHidden is optional and is called only when it is set.
                list->onWindowHidden();
            }
        });
}

void EntryActions::previewTextFromMenu(const QUuid &id)
{
    if (const std::optional<ClipboardItem> item = m_list.shownItem(id))
        m_list.requestPreview(*item);
}

void EntryActions::pasteFromMenu(const QUuid &id)
{
    // Nothing happens unless onItemSelected is set; the paste itself is left to that callback.
    if (const std::optional<ClipboardItem> item = m_list.shownItem(id);
        item && m_list.onItemSelected)
        m_list.onItemSelected(*item);
}

void EntryActions::copyFromMenu(const QUuid &id)
{
    const std::optional<ClipboardItem> item = m_list.shownItem(id);
    if (!item)
        return;
    // Built first: the user's clipboard is replaced only when there is something to put there.
    const PasteboardContent content
        = ClipboardItemPasteboardWriter(m_list.services().history).content(*item);
    if (content.isEmpty()) {
        if (m_list.services().beep)
            m_list.services().beep();
        return;
    }
    ClipboardTableViewController::ActionServices &actions = m_list.actionServices();
    // Posted before the write, so listeners to this notification hear of it before the clipboard
    // changes.
    actions.notifications.post(ClipboardMonitor::internalCopyWillWriteNotification);
    actions.pasteboard.write(content);
}

void EntryActions::toggleFavoriteFromMenu(const QUuid &id)
{
    m_list.handleFavoriteToggle(id);
}

void EntryActions::deleteFromMenu(const QUuid &id)
{
    // A negative row means the entry is no longer shown, so there is nothing to delete.
    if (m_list.rowOf(id) >= 0)
        m_list.deleteEntry(id);
}
