#include "ClipboardTableViewController.h"

#include "ClipboardListModel.h"
#include "ClipboardTableView.h"
#include "FavoriteLimitHint.h"
#include "RowChanges.h"
#include "SourceApplications.h"
#include "capture/ClipboardMonitor.h"
#include "l10n/LanguageManager.h"
#include "model/ClipboardItemManager.h"
#include "model/PreviewableText.h"
#include "model/tags/TagManager.h"
#include "paste/ClipboardItemPasteboardWriter.h"
#include "platform/clipboard/Pasteboard.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Scheduler.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/FileManager.h"
#include "window/Appearance.h"
#include "window/list/rows/ClipboardRowDelegate.h"
#include "window/list/rows/RowPresenter.h"
#include "window/list/rows/RowStates.h"
#include "window/list/rows/ThumbnailCache.h"
#include "window/tags/ManageTagsViewController.h"
#include "window/tags/TagButton.h"
#include "window/tags/TagChips.h"
#include "window/tags/TagHoverContainer.h"
#include "window/tags/TagSymbols.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QWidgetAction>

namespace {
// Whether both lists hold the same entries in the same order.
bool hasSameRows(const QList<ClipboardItem> &a, const QList<ClipboardItem> &b)
{
    if (a.size() != b.size())
        return false;
    if (a.constData() == b.constData())
        return true;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).id != b.at(i).id)
            return false;
    }
    return true;
}

qsizetype indexOf(const QList<ClipboardItem> &items, const QUuid &id)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).id == id)
            return i;
    }
    return -1;
}

// A title from the localised table, with "&" shown as itself rather than as a mnemonic.
QString menuTitle(const QString &key, const QString &fallback)
{
    return localized(key, fallback).replace(QLatin1Char('&'), QStringLiteral("&&"));
}
} // namespace

ClipboardTableViewController::ActionServices
ClipboardTableViewController::ActionServices::standard()
{
    return {
        .pasteboard = Pasteboard::general(),
        .fileManager = FileManager::shared(),
        .tags = TagManager::shared(),
        .notifications = NotificationCenter::defaultCenter(),
    };
}

ClipboardTableViewController::Services ClipboardTableViewController::Services::standard()
{
    return standardFor(ClipboardItemManager::shared());
}

ClipboardTableViewController::Services
ClipboardTableViewController::Services::standardFor(ClipboardItemManager &history)
{
    return {
        .history = history,
        .defaults = UserDefaults::standard(),
        .scheduler = Scheduler::main(),
        .clock = Clock::system(),
        .applications = SourceApplications::shared(),
        .searchForms = SearchForms::shared(),
        .languageCode = [] { return LanguageManager::shared().resolvedLanguageCode(); },
        .beep = [] { QApplication::beep(); },
    };
}

ClipboardTableViewController::ClipboardTableViewController(
    QList<ClipboardItem> items, std::function<void(const ClipboardItem &)> onItemSelected,
    std::function<void(const QUuid &)> onFavoriteToggled,
    std::function<void(const ClipboardItem &, QWidget *)> onPreviewRequested, Services services,
    QObject *parent)
    : QObject(parent)
    , items(std::move(items))
    , onItemSelected(std::move(onItemSelected))
    , onFavoriteToggled(std::move(onFavoriteToggled))
    , onPreviewRequested(std::move(onPreviewRequested))
    , m_services(std::move(services))
    , m_filter(m_services.searchForms, m_services.scheduler,
               [&history = m_services.history](const QString &query, const QList<QUuid> &ids,
                                               const std::function<bool()> &isCancelled) {
                   return history.searchStoredTexts(query, ids, isCancelled);
               })
    , m_presenter(std::make_unique<RowPresenter>(m_services.applications, m_services.clock,
                                                 m_services.languageCode))
    , m_thumbnails(std::make_unique<ThumbnailCache>(m_services.history.imagesFolder()))
{
    configureTableView();
    warmUpSearchForms(0);
}

ClipboardTableViewController::~ClipboardTableViewController()
{
    if (m_warmUpTask != 0)
        m_services.scheduler.cancel(m_warmUpTask);
    m_hints.clear();
    if (m_tagPreviewPopover)
        m_tagPreviewPopover->close();
    if (m_tableView)
        m_tableView->contextMenuProvider = nullptr;
    // A view the window has not taken into its own widgets is still ours.
    if (m_tableView && !m_tableView->parent())
        delete m_tableView.data();
}

void ClipboardTableViewController::configureTableView()
{
    m_rowStates = new RowStates(this);
    m_model = new ClipboardListModel(this);
    m_model->replaceAll(items);
    m_delegate = new ClipboardRowDelegate(*m_presenter, *m_thumbnails, *m_rowStates, this);

    m_tableView = new ClipboardTableView();
    m_tableView->setModel(m_model);
    m_tableView->setItemDelegate(m_delegate);
    m_tableView->dataSource = this;
    m_tableView->contextMenuProvider = this;

    const QPointer self(this);
    m_tableView->onEnter = [self] {
        if (self)
            self->pasteSelectedItem();
    };
    m_delegate->onFavoriteToggled = [self](const QUuid &id) {
        if (self)
            self->handleFavoriteToggle(id);
    };
    connect(m_tableView, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { handleDoubleClick(index.row()); });
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ClipboardTableViewController::refreshVisibleSelection);
    connect(m_rowStates, &RowStates::changed, this, [this](const QUuid &id) {
        const int row = m_model->rowOf(id);
        if (row >= 0 && m_tableView)
            m_tableView->viewport()->update(m_tableView->visualRect(m_model->index(row)));
    });
}

const QList<ClipboardItem> &ClipboardTableViewController::filteredItems() const
{
    return m_model->items();
}

bool ClipboardTableViewController::matchesCurrentFilter(const ClipboardItem &item)
{
    return m_filter.matches(item, activeFilter, searchText);
}

void ClipboardTableViewController::applyFilter(bool scrollToTop)
{
    // A filter still under way when the next one starts hands its scroll on.
    m_scrollToTopWhenFiltered = m_scrollToTopWhenFiltered || scrollToTop;
    m_filter.filter(items, activeFilter, searchText, [this](QList<ClipboardItem> newItems) {
        showFilteredItems(std::move(newItems), std::exchange(m_scrollToTopWhenFiltered, false));
    });
    // Forms of entries gone from the history are dropped once they could double the cache.
    if (m_filter.keptCount() > items.size())
        m_filter.retainOnly(items);
    if (items.constData() != m_warmingItems.constData() || items.size() != m_warmingItems.size())
        warmUpSearchForms(0);
}

void ClipboardTableViewController::showFilteredItems(QList<ClipboardItem> newItems,
                                                     bool scrollToTop)
{
    const QList<ClipboardItem> oldItems = m_model->items();
    if (hasSameRows(oldItems, newItems)) {
        // The same entries in the same places: only rows whose entry changed are redrawn.
        QList<int> changed;
        for (int row = 0; row < newItems.size(); ++row) {
            if (rowContentDiffers(oldItems.at(row), newItems.at(row)))
                changed.append(row);
        }
        m_model->applyChanges(std::move(newItems), RowChanges(), changed);
        if (scrollToTop && m_model->rowCount() > 0)
            m_tableView->scrollTo(m_model->index(0));
        return;
    }
    const QList<int> changed = reloadChangedRows(oldItems, newItems);
    const RowChanges changes = RowChanges::between(idsOf(oldItems), idsOf(newItems));

    const bool bigChange
        = newItems.size() > animatedListLimit && changes.count() > animatedChangeLimit;
    const bool collapse = newItems.size() < oldItems.size()
        && changes.removals.size() >= std::max<qsizetype>(oldItems.size() / 2, 3)
        && newItems.size() <= 2;
    if (oldItems.isEmpty() || bigChange || collapse) {
        // The selection follows its entry; when that is gone, its row keeps it.
        const int selected = selectedRow();
        m_model->replaceAll(std::move(newItems));
        if (selected >= 0 && selectedRow() < 0 && selected < m_model->rowCount())
            selectRow(selected);
    } else {
        m_model->applyChanges(std::move(newItems), changes, changed);
        for (const qsizetype row : changes.insertions)
            m_rowStates->fadeIn(m_model->itemAt(int(row)).id);
    }

    if (scrollToTop && m_model->rowCount() > 0)
        m_tableView->scrollTo(m_model->index(0));
    dismissHintsOfHiddenRows();
}

void ClipboardTableViewController::warmUpSearchForms(qsizetype from)
{
    if (m_warmUpTask != 0)
        m_services.scheduler.cancel(std::exchange(m_warmUpTask, 0));
    if (from == 0)
        m_warmingItems = items;
    constexpr qint64 sliceNs = 4'000'000;
    const qsizetype next = m_filter.searchForms().prepare(
        m_warmingItems, from, QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs() + sliceNs);
    if (next < m_warmingItems.size())
        m_warmUpTask = m_services.scheduler.schedule(std::chrono::milliseconds(0), [this, next] {
            m_warmUpTask = 0;
            warmUpSearchForms(next);
        });
}

QList<int> ClipboardTableViewController::reloadChangedRows(const QList<ClipboardItem> &oldItems,
                                                           const QList<ClipboardItem> &newItems)
{
    QList<int> rows;
    if (oldItems.isEmpty() || newItems.isEmpty())
        return rows;
    QHash<QUuid, qsizetype> oldIndex;
    oldIndex.reserve(oldItems.size());
    for (qsizetype i = 0; i < oldItems.size(); ++i)
        oldIndex.insert(oldItems.at(i).id, i);
    for (int row = 0; row < newItems.size(); ++row) {
        const auto it = oldIndex.constFind(newItems.at(row).id);
        if (it != oldIndex.constEnd() && rowContentDiffers(oldItems.at(*it), newItems.at(row)))
            rows.append(row);
    }
    return rows;
}

void ClipboardTableViewController::updateRow(const ClipboardItem &item, std::optional<int> row)
{
    const bool matches = matchesCurrentFilter(item);
    if (row && *row >= 0 && *row < m_model->rowCount()) {
        if (matches) {
            m_model->replaceRow(*row, item);
            return;
        }
        const bool wasSelected = selectedRow() == *row;
        m_model->removeRowAt(*row);
        if (!wasSelected)
            return;
        if (m_model->rowCount() > 0)
            selectRow(std::min(*row, m_model->rowCount() - 1));
        else
            m_tableView->selectionModel()->clearSelection();
        return;
    }
    if (matches)
        applyFilter(false);
}

void ClipboardTableViewController::fadeOutRowThenRefresh(int row, std::function<void()> completion)
{
    auto refresh = [self = QPointer(this), completion = std::move(completion)] {
        if (!self)
            return;
        self->items = self->m_services.history.items();
        self->applyFilter(false);
        if (completion)
            completion();
    };
    const bool shown = row >= 0 && row < m_model->rowCount()
        && m_tableView->viewport()->rect().intersects(m_tableView->visualRect(m_model->index(row)));
    if (!shown) {
        refresh();
        return;
    }
    m_rowStates->fadeOut(m_model->itemAt(row).id, std::move(refresh));
}

void ClipboardTableViewController::refreshVisibleSelection()
{
    const int row = selectedRow();
    m_rowStates->selectionMoved(row >= 0 ? std::optional(m_model->itemAt(row).id) : std::nullopt,
                                true);
}

int ClipboardTableViewController::selectedRow() const
{
    const QModelIndexList selected = m_tableView->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.constFirst().row();
}

void ClipboardTableViewController::selectRow(int row)
{
    const QModelIndex index = m_model->index(row);
    m_tableView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_tableView->scrollTo(index);
}

void ClipboardTableViewController::handleDoubleClick(int row)
{
    if (row >= 0 && row < m_model->rowCount() && onItemSelected)
        onItemSelected(m_model->itemAt(row));
}

void ClipboardTableViewController::pasteSelectedItem()
{
    if (!onItemSelected)
        return;
    const int row = selectedRow();
    if (row >= 0 && row < m_model->rowCount())
        onItemSelected(m_model->itemAt(row));
    else if (m_model->rowCount() > 0)
        onItemSelected(m_model->itemAt(0));
}

void ClipboardTableViewController::selectNextItem()
{
    if (m_model->rowCount() == 0)
        return;
    const int row = selectedRow();
    selectRow(row < 0 ? 0 : std::min(row + 1, m_model->rowCount() - 1));
}

void ClipboardTableViewController::selectPreviousItem()
{
    if (m_model->rowCount() == 0)
        return;
    const int row = selectedRow();
    selectRow(row <= 0 ? 0 : row - 1);
}

bool ClipboardTableViewController::requestPreview(const ClipboardItem &item)
{
    if (!canPreview(item))
        return false;
    // The preview shows the whole text, which the store may hold alone.
    const Expected<ClipboardItem> whole = m_services.history.wholeItem(item);
    if (!whole) {
        m_services.beep();
        return true;
    }
    if (onPreviewRequested)
        onPreviewRequested(*whole, m_tableView);
    return true;
}

void ClipboardTableViewController::deleteSelectedItem()
{
    const int row = selectedRow();
    if (row < 0 || row >= m_model->rowCount())
        return;
    const int count = m_model->rowCount();
    const int selectAfter = count < 2 ? -1 : (row == count - 1 ? row - 1 : row);
    m_tableView->setEnabled(false);
    m_services.history.deleteItem(
        m_model->itemAt(row).id, [self = QPointer(this), row, selectAfter] {
            MainQueue::async([self, row, selectAfter] {
                if (!self)
                    return;
                self->fadeOutRowThenRefresh(row, [self, selectAfter] {
                    if (!self)
                        return;
                    self->m_tableView->setEnabled(true);
                    if (selectAfter >= 0 && selectAfter < self->m_model->rowCount())
                        self->selectRow(selectAfter);
                    else if (self->m_model->rowCount() > 0)
                        self->selectRow(0);
                });
            });
        });
}

void ClipboardTableViewController::handleFavoriteToggle(const QUuid &id)
{
    const qsizetype index = indexOf(items, id);
    if (index < 0)
        return;
    const int row = m_model->rowOf(id);
    if (!items.at(index).isFavorite && !canAddFavorite()) {
        showFavoriteLimitHint(id);
        return;
    }
    items[index].isFavorite = !items.at(index).isFavorite;
    updateRow(items.at(index), row >= 0 ? std::optional(row) : std::nullopt);
    if (onFavoriteToggled)
        onFavoriteToggled(id);
    followOwner(id);
}

void ClipboardTableViewController::followOwner(const QUuid &id)
{
    const QList<ClipboardItem> owned = m_services.history.items();
    const qsizetype ownedIndex = indexOf(owned, id);
    const qsizetype index = indexOf(items, id);
    if (ownedIndex < 0 || index < 0
        || owned.at(ownedIndex).isFavorite == items.at(index).isFavorite)
        return;
    items[index].isFavorite = owned.at(ownedIndex).isFavorite;
    const int row = m_model->rowOf(id);
    updateRow(items.at(index), row >= 0 ? std::optional(row) : std::nullopt);
}

bool ClipboardTableViewController::canAddFavorite() const
{
    const auto favorites = std::count_if(items.cbegin(), items.cend(),
                                         [](const ClipboardItem &item) { return item.isFavorite; });
    return favorites < ClipboardItemManager::effectiveFavoriteLimit(m_services.defaults);
}

void ClipboardTableViewController::showFavoriteLimitHint(const QUuid &id)
{
    const int row = m_model->rowOf(id);
    const QRect rowRect = row >= 0 ? m_tableView->visualRect(m_model->index(row)) : QRect();
    if (row >= 0 && m_tableView->isVisible()
        && m_tableView->viewport()->rect().intersects(rowRect)) {
        const QRect star = ClipboardRowDelegate::starRect(rowRect);
        auto &hint = m_hints[id];
        if (!hint)
            hint = std::make_unique<FavoriteLimitHint>(m_services.scheduler);
        hint->show(
            localized(QStringLiteral("favorite.limit_reached"), QStringLiteral("已达收藏上限")),
            QRect(m_tableView->viewport()->mapToGlobal(star.topLeft()), star.size()));
    }
    if (m_services.beep)
        m_services.beep();
}

const FavoriteLimitHint *ClipboardTableViewController::favoriteLimitHint(const QUuid &id) const
{
    const auto it = m_hints.find(id);
    return it == m_hints.end() || !it->second->bubble() ? nullptr : it->second.get();
}

void ClipboardTableViewController::dismissHintsOfHiddenRows()
{
    std::erase_if(m_hints, [this](const auto &hint) { return m_model->rowOf(hint.first) < 0; });
}

// Entry actions ----------------------------------------------------------------------------

void ClipboardTableViewController::setActionServices(ActionServices services)
{
    m_actions.emplace(services);
}

ClipboardTableViewController::ActionServices &ClipboardTableViewController::actions() const
{
    if (!m_actions)
        m_actions.emplace(ActionServices::standard());
    return *m_actions;
}

std::optional<ClipboardItem> ClipboardTableViewController::shownItem(const QUuid &id) const
{
    const int row = m_model->rowOf(id);
    if (row < 0)
        return std::nullopt;
    return m_model->itemAt(row);
}

std::unique_ptr<QMenu> ClipboardTableViewController::contextMenu(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return nullptr;
    const ClipboardItem item = m_model->itemAt(row);
    const QUuid id = item.id;
    auto menu = std::make_unique<QMenu>();
    QMenu *menuPointer = menu.get();
    const auto add = [&](const QString &key, const QString &fallback, auto &&action) {
        QAction *menuAction = menuPointer->addAction(menuTitle(key, fallback));
        menuAction->setData(id);
        connect(menuAction, &QAction::triggered, this, action);
        return menuAction;
    };

    if (item.contentType == ClipboardContentType::file && item.filePath) {
        add(QStringLiteral("menu.show_in_finder"), QStringLiteral("在访达中显示"),
            [this, id] { showInFinderFromMenu(id); });
        menu->addSeparator();
    }
    if (canPreview(item)) {
        const bool image = item.contentType == ClipboardContentType::image;
        add(image ? QStringLiteral("menu.preview_image") : QStringLiteral("menu.preview_text"),
            image ? QStringLiteral("Preview Image") : QStringLiteral("Preview Text"),
            [this, id] { previewTextFromMenu(id); });
        menu->addSeparator();
    }
    add(QStringLiteral("menu.paste"), QStringLiteral("Paste"), [this, id] { pasteFromMenu(id); });
    add(QStringLiteral("menu.copy"), QStringLiteral("Copy"), [this, id] { copyFromMenu(id); });
    menu->addSeparator();
    add(item.isFavorite ? QStringLiteral("menu.unfavorite") : QStringLiteral("menu.favorite"),
        item.isFavorite ? QStringLiteral("Unfavorite") : QStringLiteral("Favorite"),
        [this, id] { toggleFavoriteFromMenu(id); });
    menu->addSeparator();
    menu->addAction(buildTagsSubmenu(item, menuPointer));
    QAction *tags = add(QStringLiteral("menu.tags"), QStringLiteral("Tags…"),
                        [this, id, menuPointer] { showCustomTagPopoverFromMenu(id, menuPointer); });
    tags->setIcon(
        TagSymbols::icon(TagSymbols::Symbol::tag, Appearance(m_tableView->palette()).label(), 12));
    add(QStringLiteral("menu.manage_tags"), QStringLiteral("Manage Tags"),
        [this] { openManageTagsWindow(); });
    menu->addSeparator();
    add(QStringLiteral("menu.delete"), QStringLiteral("Delete"),
        [this, id] { deleteFromMenu(id); });
    return menu;
}

void ClipboardTableViewController::showInFinderFromMenu(const QUuid &id)
{
    const std::optional<ClipboardItem> item = shownItem(id);
    if (!item)
        return;
    const std::optional<FileBookmark::Resolved> resolved = m_services.history.resolveFileURL(*item);
    if (!resolved)
        return;
    actions().fileManager.showItem(resolved->path);
    if (onWindowHidden)
        onWindowHidden();
}

void ClipboardTableViewController::previewTextFromMenu(const QUuid &id)
{
    if (const std::optional<ClipboardItem> item = shownItem(id))
        requestPreview(*item);
}

void ClipboardTableViewController::pasteFromMenu(const QUuid &id)
{
    if (const std::optional<ClipboardItem> item = shownItem(id); item && onItemSelected)
        onItemSelected(*item);
}

void ClipboardTableViewController::copyFromMenu(const QUuid &id)
{
    const std::optional<ClipboardItem> item = shownItem(id);
    if (!item)
        return;
    // Built first: the user's clipboard is replaced only when there is something to put there.
    const PasteboardContent content
        = ClipboardItemPasteboardWriter(m_services.history).content(*item);
    if (content.isEmpty()) {
        if (m_services.beep)
            m_services.beep();
        return;
    }
    actions().notifications.post(ClipboardMonitor::internalCopyWillWriteNotification);
    actions().pasteboard.write(content);
}

void ClipboardTableViewController::toggleFavoriteFromMenu(const QUuid &id)
{
    handleFavoriteToggle(id);
}

void ClipboardTableViewController::deleteFromMenu(const QUuid &id)
{
    const int row = m_model->rowOf(id);
    if (row < 0)
        return;
    m_services.history.deleteItem(id, [self = QPointer(this), row] {
        MainQueue::async([self, row] {
            if (self)
                self->fadeOutRowThenRefresh(row);
        });
    });
}

// Tags ---------------------------------------------------------------------------------------

QWidgetAction *ClipboardTableViewController::buildTagsSubmenu(const ClipboardItem &item,
                                                              QMenu *menu)
{
    auto *action = new QWidgetAction(menu);
    auto *view = new QWidget;
    auto *stack = new QVBoxLayout(view);
    stack->setContentsMargins(8, 4, 8, 4);
    stack->setSpacing(TagChips::spacing);
    stack->setSizeConstraint(QLayout::SetFixedSize);

    const QColor tint = Appearance(menu->palette()).secondaryLabel();
    QList<TagHoverContainer *> chips;
    QList<int> widths;
    const QPointer self(this);
    for (const QString &name : actions().tags.tagNames()) {
        const bool selected = item.tags.contains(name);
        auto *button = new TagButton;
        button->tagText = name;
        button->itemID = item.id;
        const int width = TagChips::configureChipButton(
            *button, name, selected,
            selected ? TagSymbols::Symbol::checkmarkCircleFill : TagSymbols::Symbol::circle, tint,
            0, TagChips::maxRowWidth);
        auto *chip = new TagHoverContainer(name, item.id, button, width, m_services.scheduler,
                                           m_services.clock, view);
        chip->onToggle = [self, menu](const QString &tag, const QUuid &id) {
            if (self)
                self->toggleTag(tag, id);
            menu->close();
        };
        // A name committed in a chip renames the tag everywhere, as the popover does.
        chip->onRename = [self](const QString &from, const QString &to, const QUuid &) {
            if (self)
                self->renameTag(from, to);
        };
        chips.append(chip);
        widths.append(width);
    }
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

void ClipboardTableViewController::toggleTag(const QString &name, const QUuid &id)
{
    const qsizetype index = indexOf(items, id);
    if (index < 0)
        return;
    const int row = m_model->rowOf(id);
    QStringList tags = items.at(index).tags;
    if (tags.contains(name))
        tags.removeAll(name);
    else
        tags.append(name);
    items[index].tags = tags;
    m_services.history.updateTags(id, tags);
    updateRow(items.at(index), row >= 0 ? std::optional(row) : std::nullopt);
}

QStringList ClipboardTableViewController::currentTags(const QUuid &id) const
{
    if (const qsizetype index = indexOf(items, id); index >= 0)
        return items.at(index).tags;
    if (const std::optional<ClipboardItem> item = shownItem(id))
        return item->tags;
    return {};
}

void ClipboardTableViewController::showCustomTagPopoverFromMenu(const QUuid &id, QMenu *menu)
{
    const int row = m_model->rowOf(id);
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

void ClipboardTableViewController::presentCustomTagPopover(const QUuid &id, int row)
{
    if (m_tagPreviewPopover)
        m_tagPreviewPopover->close();
    const QPointer self(this);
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
        = [self](const QString &name) { return self && self->actions().tags.moveTagToFront(name); },
        .onMoveUp
        = [self](const QString &name) { return self && self->actions().tags.moveTagUp(name); },
        .onMoveDown
        = [self](const QString &name) { return self && self->actions().tags.moveTagDown(name); },
    };
    auto *popover = new CustomTagPopoverViewController(
        TagManager::effectiveMaxTagCount, TagManager::maxTagLength, std::move(callbacks),
        m_services.scheduler, m_services.beep, m_tableView);
    // Below the row, a little into it; below the list when the row is gone.
    const QRect anchor = row >= 0 && row < m_model->rowCount()
        ? m_tableView->visualRect(m_model->index(row))
        : m_tableView->viewport()->rect();
    QPoint topLeft = m_tableView->viewport()->mapToGlobal(anchor.bottomLeft() + QPoint(68, 1));
    if (const QScreen *screen = m_tableView->screen()) {
        const QRect available = screen->availableGeometry();
        topLeft.setX(std::clamp(topLeft.x(), available.left(),
                                std::max(available.left(), available.right() - popover->width())));
        topLeft.setY(std::clamp(topLeft.y(), available.top(),
                                std::max(available.top(), available.bottom() - popover->height())));
    }
    popover->move(topLeft);
    popover->show();
    m_tagPreviewPopover = popover;
}

QList<CustomTagPopoverTagModel>
ClipboardTableViewController::customTagPopoverModels(const QUuid &id) const
{
    const QStringList current = currentTags(id);
    const QList<Tag> &tags = actions().tags.tags();
    const bool dark = Appearance(m_tableView->palette()).isDark();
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

bool ClipboardTableViewController::renameTag(const QString &from, const QString &to)
{
    if (!actions().tags.renameTag(from, to))
        return false;
    const QString name = TagManager::normalizedTagName(to);
    m_services.history.renameTagInItems(from, name);
    renameTagInList(from, name);
    return true;
}

bool ClipboardTableViewController::deleteTag(const QString &name)
{
    actions().tags.deleteTag(name);
    m_services.history.removeTagFromItems(name);
    removeTagFromList(name);
    return true;
}

bool ClipboardTableViewController::createTag(const QString &name, const QUuid &id)
{
    if (!actions().tags.addTag(name))
        return false;
    const QString created = TagManager::normalizedTagName(name);
    // The new tag goes onto the entry; an entry that carries the name already keeps it.
    if (!created.isEmpty() && !currentTags(id).contains(created))
        toggleTag(created, id);
    return true;
}

void ClipboardTableViewController::renameTagInList(const QString &from, const QString &to)
{
    for (ClipboardItem &item : items) {
        if (const qsizetype at = item.tags.indexOf(from); at >= 0)
            item.tags[at] = to;
    }
    for (int row = 0; row < m_model->rowCount(); ++row) {
        ClipboardItem item = m_model->itemAt(row);
        if (const qsizetype at = item.tags.indexOf(from); at >= 0) {
            item.tags[at] = to;
            m_model->replaceRow(row, std::move(item));
        }
    }
}

void ClipboardTableViewController::removeTagFromList(const QString &name)
{
    for (ClipboardItem &item : items)
        item.tags.removeAll(name);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        ClipboardItem item = m_model->itemAt(row);
        if (item.tags.removeAll(name) > 0)
            m_model->replaceRow(row, std::move(item));
    }
}

ManageTagsViewController *ClipboardTableViewController::manageTagsWindow() const
{
    return m_manageTagsWindow;
}

void ClipboardTableViewController::openManageTagsWindow()
{
    QWidget *window = m_tableView ? m_tableView->window() : nullptr;
    if (!window || window == m_tableView)
        return;
    if (m_manageTagsWindow) {
        m_manageTagsWindow->raise();
        return;
    }
    auto *sheet = new ManageTagsViewController(actions().tags, m_services.history, this, window);
    m_manageTagsWindow = sheet;
    sheet->open();
}

// Drag-out -----------------------------------------------------------------------------------

std::unique_ptr<QMimeData> ClipboardTableViewController::pasteboardWriterForRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return nullptr;
    const ClipboardItem item = m_model->itemAt(row);
    ClipboardItemPasteboardWriter::DragItem drag
        = ClipboardItemPasteboardWriter(m_services.history).dragItem(item);
    if (drag.file && drag.file->source == ClipboardItemPasteboardWriter::FileSource::resolved)
        m_services.history.refreshStaleBookmark(item, drag.file->path, drag.file->stale);
    if (drag.provider)
        retainDragProvider(std::move(drag.provider));
    return std::move(drag.mimeData);
}

void ClipboardTableViewController::retainDragProvider(
    std::shared_ptr<PasteboardItemDataProvider> provider)
{
    m_retainedDragProviders.append(std::move(provider));
    while (m_retainedDragProviders.size() > maxRetainedDragProviders)
        m_retainedDragProviders.removeFirst();
}
