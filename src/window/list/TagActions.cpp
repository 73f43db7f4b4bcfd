/*
 * Carries out the list's tag actions for one entry: a context-menu block of tag chips, a popover
 * listing every tag, and the manage-tags window. Each change goes through the tag manager, the
 * history and the list's own items. The chips and the popover callbacks hold guarded pointers to
 * the list or to this object and do nothing once it is gone. A popover being shown closes the one
 * before it.
 */
#include "TagActions.h"

#include "ClipboardListModel.h"
#include "ClipboardTableView.h"
#include "ClipboardTableViewController.h"
#include "l10n/LanguageManager.h"
#include "model/ClipboardItemManager.h"
#include "model/tags/TagManager.h"
#include "platform/core/MainQueue.h"
#include "window/Appearance.h"
#include "window/tags/ManageTagsViewController.h"
#include "window/tags/TagButton.h"
#include "window/tags/TagChips.h"
#include "window/tags/TagHoverContainer.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QScreen>
#include <QWidgetAction>

namespace {
// No more chips than this are measured: even the narrowest do not fill the menu's rows with
// fewer.
constexpr qsizetype maxMeasuredChips = 64;
} // namespace

TagActions::TagActions(ClipboardTableViewController &list)
    : QObject(&list)
    , m_list(list)
{ }

TagActions::~TagActions()
{
    if (m_tagPreviewPopover)
        m_tagPreviewPopover->close();
}

CustomTagPopoverViewController *TagActions::tagPreviewPopover() const
{
    return m_tagPreviewPopover;
}

ManageTagsViewController *TagActions::manageTagsWindow() const
{
    return m_manageTagsWindow;
}

QWidgetAction *TagActions::buildTagsSubmenu(const ClipboardItem &item, QMenu *menu)
{
    auto *action = new QWidgetAction(menu);
    // The view has no parent until the action takes it as its default widget at the end.
    auto *view = new QWidget;
    auto *stack = new QVBoxLayout(view);
    stack->setContentsMargins(8, 4, 8, 4);
    stack->setSpacing(TagChips::spacing);
    // The view takes the size its layout asks for, so the menu is as wide as the widest chip row.
    stack->setSizeConstraint(QLayout::SetFixedSize);

    const QColor tint = Appearance(menu->palette()).secondaryLabel();
    const ClipboardTableViewController::Services &services = m_list.services();
    const QPointer<ClipboardTableViewController> list(&m_list);
    const QStringList names = m_list.actionServices().tags.tagNames();
    QList<QWidget *> chips;
    QList<int> widths;
    // Each tag's chip shows a filled check when the entry carries that tag, and an empty circle
    // when it does not.
    for (const QString &name : names.mid(0, maxMeasuredChips)) {
        const bool selected = item.tags.contains(name);
        auto *button = new TagButton;
        button->tagText = name;
        button->itemID = item.id;
        const int width = TagChips::configureChipButton(
            *button, name,
            selected ? TagSymbols::Symbol::checkmarkCircleFill : TagSymbols::Symbol::circle, tint,
            0, TagChips::maxRowWidth);
        auto *chip = new TagHoverContainer(name, item.id, button, width, services.scheduler,
                                           services.clock, view);
        // The list is guarded because the menu and its chips can outlive it. The menu closes after
        // a toggle either way.
        chip->onToggle = [list, menu](const QString &tag, const QUuid &id) {
            if (list)
                list->tagActions().toggleTag(tag, id);
            menu->close();
        };
        // A name committed in a chip renames the tag everywhere, as the popover does.
        chip->onRename = [list](const QString &from, const QString &to, const QUuid &) {
            if (list)
                list->tagActions().renameTag(from, to);
        };
        chips.append(chip);
        widths.append(width);
    }

    // The others are reached through a last chip, "+" and their number, that opens the popover
    // with every tag. Sized for the most it can say.
    auto *more = new TagButton(view);
    const int moreWidth
        = TagChips::configureChipButton(*more, QStringLiteral("+%1").arg(names.size()),
                                        TagSymbols::Symbol::tag, tint, 0, TagChips::maxRowWidth);
    const qsizetype shown = TagChips::shownChipCount(widths, names.size(), moreWidth);
    // Chips past shown are deleted, and both lists are cut to the same length, so chips and widths
    // keep matching the indexes that chipRows hands back.
    qDeleteAll(chips.mid(shown));
    chips.resize(shown);
    widths.resize(shown);
    // With 10 tags and 7 shown, the last chip reads "+3" and opens the popover.
    if (shown < names.size()) {
        more->setPlainText(QStringLiteral("+%1").arg(names.size() - shown));
        more->setToolTip(localized(QStringLiteral("menu.tags"), QStringLiteral("Tags…")));
        const QUuid id = item.id;
        connect(more, &QAbstractButton::clicked, this,
                [this, id, menu] { showCustomTagPopoverFromMenu(id, menu); });
        chips.append(more);
        widths.append(moreWidth);
    } else {
        // Every tag has its chip, so the last chip is not needed.
        delete more;
    }

    // chipRows groups chip indexes into rows by width; the "+" chip, when kept, is the last index.
    for (const QList<int> &indexes : TagChips::chipRows(widths)) {
        auto *row = new QHBoxLayout;
        row->setSpacing(TagChips::spacing);
        row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        for (const int index : indexes)
            row->addWidget(chips.at(index));
        stack->addLayout(row);
    }
    action->setDefaultWidget(view);
    return action;
}

void TagActions::toggleTag(const QString &name, const QUuid &id)
{
    // Works on the list's own copy of the entry; an id that is not among the items does nothing.
    const qsizetype index = m_list.indexInItems(id);
    if (index < 0)
        return;
    // A row of -1 means the entry is not shown, so updateRow is given no row.
    const int row = m_list.rowOf(id);
    QStringList tags = m_list.items.at(index).tags;
    if (tags.contains(name))
        tags.removeAll(name);
    else
        tags.append(name);
    // The new tags are worked out first, but nothing is written when read-only mode refuses.
    if (m_list.refuseWhileReadOnly(id))
        return;
    m_list.items[index].tags = tags;
    // Memory is changed first, then the history, and the row is drawn again from the changed item.
    m_list.services().history.updateTags(id, tags);
    m_list.updateRow(m_list.items.at(index), row >= 0 ? std::optional(row) : std::nullopt);
}

QStringList TagActions::currentTags(const QUuid &id) const
{
    // Falls back to the shown item for an entry that is not in items, and to no tags when neither
    // has it.
    if (const qsizetype index = m_list.indexInItems(id); index >= 0)
        return m_list.items.at(index).tags;
    if (const std::optional<ClipboardItem> item = m_list.shownItem(id))
        return item->tags;
    return {};
}

void TagActions::showCustomTagPopoverFromMenu(const QUuid &id, QMenu *menu)
{
    const int row = m_list.rowOf(id);
    // An entry without a row gets no popover.
    if (row < 0)
        return;
    if (menu)
        menu->close();
    // Once the menu's own event handling is over.
    MainQueue::async([self = QPointer(this), id, row] {
        if (self)
            self->presentCustomTagPopover(id, row);
    });
}

void TagActions::presentCustomTagPopover(const QUuid &id, int row)
{
    if (m_tagPreviewPopover)
        m_tagPreviewPopover->close();
    TagManager &tags = m_list.actionServices().tags;
    const QPointer self(this);
    // Each callback checks self, so a popover left open after this object is gone does nothing and
    // answers false.
    CustomTagPopoverViewController::Callbacks callbacks {
        .dataProvider =
            [self, id] {
                return self ? self->customTagPopoverModels(id) : QList<CustomTagPopoverTagModel>();
            },
        .onToggle =
            [self, id](const QString &name) {
                if (self)
                    self->toggleTag(name, id);
            },
        .onRename = [self](const QString &from,
                           const QString &to) { return self && self->renameTag(from, to); },
        .onDelete = [self](const QString &name) { return self && self->deleteTag(name); },
        .onCreate = [self, id](const QString &name) { return self && self->createTag(name, id); },
        .onMoveToFront
        = [self, &tags](const QString &name) { return self && tags.moveTagToFront(name); },
        .onMoveUp = [self, &tags](const QString &name) { return self && tags.moveTagUp(name); },
        .onMoveDown = [self, &tags](const QString &name) { return self && tags.moveTagDown(name); },
    };
    ClipboardTableView *view = m_list.tableView();
    const ClipboardTableViewController::Services &services = m_list.services();
    auto *popover = new CustomTagPopoverViewController(
        TagManager::effectiveMaxTagCount, TagManager::maxTagLength, std::move(callbacks),
        services.scheduler, services.beep, view);
    // Below the row, a little into it; below the list when the row is gone.
    const QRect anchor = row >= 0 && row < view->model()->rowCount()
        ? view->visualRect(view->model()->index(row, 0))
        : view->viewport()->rect();
    // Placed 68 pixels right of the anchor's bottom-left and 1 pixel down, in screen coordinates.
    QPoint topLeft = view->viewport()->mapToGlobal(anchor.bottomLeft() + QPoint(68, 1));
    if (const QScreen *screen = view->screen()) {
        const QRect available = screen->availableGeometry();
        // Kept inside the screen's available area, and the max keeps the range valid for a popover
        // wider than the screen. With an available area from 0 to 1919 and a popover 400 wide, an
        // x of 1700 becomes 1519.
        topLeft.setX(std::clamp(topLeft.x(), available.left(),
                                std::max(available.left(), available.right() - popover->width())));
        topLeft.setY(std::clamp(topLeft.y(), available.top(),
                                std::max(available.top(), available.bottom() - popover->height())));
    }
    popover->move(topLeft);
    popover->show();
    m_tagPreviewPopover = popover;
}

QList<CustomTagPopoverTagModel> TagActions::customTagPopoverModels(const QUuid &id) const
{
    const QStringList current = currentTags(id);
    const QList<Tag> &tags = m_list.actionServices().tags.tags();
    // Colors are picked to suit the table's palette, dark or light.
    const bool dark = Appearance(m_list.tableView()->palette()).isDark();
    QList<CustomTagPopoverTagModel> models;
    for (qsizetype i = 0; i < tags.size(); ++i) {
        models.append({
            .name = tags.at(i).name,
            .color = displayColor(tags.at(i).color, dark),
            .isSelected = current.contains(tags.at(i).name),
            .canMoveToFront = i > 0,
            .canMoveUp = i > 0,
            .canMoveDown = i < tags.size() - 1,
        });
    }
    return models;
}

bool TagActions::renameTag(const QString &from, const QString &to)
{
    // The tag manager decides whether the rename is allowed; the history and the list change only
    // after it agrees.
    if (!m_list.actionServices().tags.renameTag(from, to))
        return false;
    // The entries get the normalized form of to, not the text as it was typed.
    const QString name = TagManager::normalizedTagName(to);
    m_list.services().history.renameTagInItems(from, name);
    m_list.renameTagInList(from, name);
    return true;
}

bool TagActions::deleteTag(const QString &name)
{
    // The tag manager's answer is not consulted, and the tag is taken off every stored entry and
    // every row in the list.
    m_list.actionServices().tags.deleteTag(name);
    m_list.services().history.removeTagFromItems(name);
    m_list.removeTagFromList(name);
    return true;
}

bool TagActions::createTag(const QString &name, const QUuid &id)
{
    if (!m_list.actionServices().tags.addTag(name))
        return false;
    const QString created = TagManager::normalizedTagName(name);
    // The new tag goes onto the entry; an entry that carries the name already keeps it.
    if (!created.isEmpty() && !currentTags(id).contains(created))
        toggleTag(created, id);
    return true;
}

void TagActions::openManageTagsWindow()
{
    QWidget *view = m_list.tableView();
    QWidget *window = view ? view->window() : nullptr;
    // Nothing opens without a view, or when the view is itself the window and so gives none to
    // open over.
    if (!window || window == view)
        return;
    // One manage-tags window at a time: another request raises the open one.
    if (m_manageTagsWindow) {
        m_manageTagsWindow->raise();
        return;
    }
    auto *sheet = new ManageTagsViewController(m_list.actionServices().tags,
                                               m_list.services().history, &m_list, window);
    m_manageTagsWindow = sheet;
    sheet->open();
}
