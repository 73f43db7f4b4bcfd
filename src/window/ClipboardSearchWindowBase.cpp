/*
 * Builds and runs the clipboard history window: a frameless, always-on-top tool window with a
 * search field, a filter bar, a list and a text preview, placed by hand at fixed pixel positions.
 * The constructor wires the preview and list controllers to the window through QPointer-guarded
 * callbacks, so a call that arrives after the window is destroyed does nothing. show and hide run
 * a fade through the curtain, with a token that lets a newer show or hide void an older hide's
 * completion. While the window is up, click-outside, application-switch and deactivation watchers
 * hide it unless it is pinned. The single search field serves either the list or the preview and
 * swaps its text and placeholder when the preview comes or goes.
 */
#include "ClipboardSearchWindowBase.h"

#include "Appearance.h"
#include "ClipboardSearchWindowPreferences.h"
#include "FadeCurtain.h"
#include "SearchWindowFrame.h"
#include "WindowFade.h"
#include "chrome/EdgeResizeView.h"
#include "chrome/PinButton.h"
#include "chrome/SearchField.h"
#include "chrome/WindowDragView.h"
#include "filterbar/FilterBarView.h"
#include "l10n/LanguageManager.h"
#include "list/ClipboardTableView.h"
#include "list/ClipboardTableViewController.h"
#include "model/ClipboardItemManager.h"
#include "model/UuidText.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/MouseDownMonitor.h"
#include "platform/desktop/WindowActivator.h"
#include "platform/desktop/Workspace.h"
#include "preview/ClipboardPreviewImageView.h"
#include "preview/ClipboardTextPreviewController.h"
#include "preview/ClipboardTextPreviewTextView.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QWheelEvent>

#include <cmath>
#include <utility>

using namespace std::chrono_literals;

namespace {
constexpr std::chrono::milliseconds entranceDuration = 160ms;
constexpr std::chrono::milliseconds exitDuration = 160ms;
// The field is 14 pixels wider when the pin button is hidden, so it takes the pin's room.
constexpr int searchFieldWidth = 590;
constexpr int searchFieldWidthWithoutPin = 604;
// The opacity of the search field while the preview's text is being edited, set by
// updateSearchFieldEnabledState.
constexpr qreal editingSearchFieldOpacity = 0.55;

QString searchPlaceholder()
{
    return localized(QStringLiteral("search.placeholder"), QStringLiteral("Search"));
}

// The visible area of the screen the user works on: the one under the pointer.
std::optional<QRectF> currentVisibleArea(const QWidget &window)
{
    // Tries the screen under the pointer first, then the window's own screen if it is showing,
    // then the primary screen. With no screen at all, the frame functions get no area.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen && window.isVisible())
        screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    // availableGeometry leaves out the room that panels and docks reserve.
    return QRectF(screen->availableGeometry());
}

// A magnifying glass of size by size pixels in color.
QPixmap magnifyingGlass(int size, const QColor &color, qreal devicePixelRatio)
{
    // Sized in device pixels and then tagged with the ratio. At a ratio of 2, a size of 24 gives a
    // 48-pixel bitmap that draws as 24 logical pixels.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The glass is drawn on a 32-unit grid and scaled. At size 24 a unit is 0.75, so the ring's
    // radius is 6.375 and the stroke is 2.25 wide.
    const qreal unit = size / 32.0;
    painter.setPen(QPen(color, 3 * unit, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(QPointF(13 * unit, 13 * unit), 8.5 * unit, 8.5 * unit);
    painter.drawLine(QPointF(19.5 * unit, 19.5 * unit), QPointF(27 * unit, 27 * unit));
    return pixmap;
}

// The rectangle with all four corners rounded, or only the two bottom ones, as one outline:
// overlapping pieces would cancel each other out where they overlap.
QPainterPath roundedPath(const QRectF &rect, qreal radius, bool bottomCornersOnly)
{
    QPainterPath path;
    // The radius is clamped to half the shorter side. A list 40 pixels high with a radius of 28
    // gets corners of 20.
    const qreal r = std::min({radius, rect.width() / 2, rect.height() / 2});
    if (!bottomCornersOnly) {
        path.addRoundedRect(rect, r, r);
        return path;
    }
    // Traces the top edge, then down the right side, then clockwise arcs into each bottom corner.
    // closeSubpath goes back up the left side.
    path.moveTo(rect.topLeft());
    path.lineTo(rect.topRight());
    path.lineTo(rect.right(), rect.bottom() - r);
    path.arcTo(QRectF(rect.right() - 2 * r, rect.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
    path.lineTo(rect.left() + r, rect.bottom());
    path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * r, 2 * r, 2 * r), -90, -90);
    path.closeSubpath();
    return path;
}
} // namespace

namespace {
// What the preview runs on, reading whole entries from the window's own history.
ClipboardTextPreviewController::Services previewServices(ClipboardSearchWindowServices &services)
{
    // A supplied preview service set is taken out of services; without one, the standard set is
    // used.
    ClipboardTextPreviewController::Services preview = services.preview
        ? std::move(*services.preview)
        : ClipboardTextPreviewController::standardServices();
    if (!preview.wholeItem)
        preview.wholeItem = [&history = services.itemManager](const ClipboardItem &item) {
            return history.wholeItem(item);
        };
    return preview;
}
} // namespace

ClipboardSearchWindowBase::ClipboardSearchWindowBase(Look look, const QList<ClipboardItem> &items,
                                                     Callbacks callbacks,
                                                     ClipboardSearchWindowServices services)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_look(look)
    , m_activator(services.activator)
    , m_workspace(services.workspace)
    , m_itemManager(services.itemManager)
    , m_defaults(services.defaults)
    , m_clickOutsideMonitor(std::move(services.clickOutsideMonitor))
    , m_fade(std::move(services.fade))
    , m_callbacks(std::move(callbacks))
    , m_textPreviewController(
          std::make_unique<ClipboardTextPreviewController>(previewServices(services)))
{
    // A default size first; configureWindow below sets the restored or fitted frame.
    resize(int(SearchWindowFrame::defaultWidth), int(SearchWindowFrame::defaultHeight));
    QPointer self(this);
    // Forwarded only while the window exists. Otherwise the completion gets an Error at once, so
    // the editor is not left waiting for an answer.
    m_textPreviewController->onTextSaveRequested
        = [self](const QUuid &id, QFuture<QString> text, auto completion) {
              if (self)
                  self->saveEditedText(id, std::move(text), std::move(completion));
              else if (completion)
                  completion(Error {QStringLiteral("the history window is gone")});
          };
    m_textPreviewController->onTextEditingStateChanged = [self](bool editing) {
        if (self)
            self->previewEditingStateChanged(editing);
    };
    // Later steps use the widgets of earlier ones. layoutContent places the drag view, filter bar,
    // list container and resize views, and applyPinButtonVisibility resizes the search field.
    configureWindow();
    setupSearchArea();
    setupFilterBar();
    setupTableView(items);
    setupResizeViews();
    layoutContent(height());
    observeLanguageChanges();
    observePinButtonVisibility();
    // Tells the user about a change the history could not save, through tellChangeNotSaved, as
    // long as the window exists.
    m_changeNotSavedObserver
        = ScopedObserver(ClipboardItemManager::changeNotSavedNotification,
                         [self = QPointer(this)](const Notification &notification) {
                             if (self)
                                 self->tellChangeNotSaved(notification);
                         });
    applyPinButtonVisibility();
    applyLocalization();
    m_curtain = new FadeCurtain(this);
}

ClipboardSearchWindowBase::~ClipboardSearchWindowBase()
{
    // The preview is hidden and the dismissal watchers stopped, so neither calls back into a
    // window that is being destroyed.
    m_textPreviewController->hide(false);
    stopDismissalWatchers();
}

// Construction ----------------------------------------------------------------------------

void ClipboardSearchWindowBase::configureWindow()
{
    setWindowTitle(localized(QStringLiteral("app.title"), QStringLiteral("Clipboard History")));
    if (m_look.translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    // The saved frame is fitted to the screen under the pointer, or is replaced by a default frame
    // there.
    const QRectF frame = initialSearchWindowFrame(
        SearchWindowFrame::restoreSearchWindowFrame(m_defaults), currentVisibleArea(*this));
    // Placed before the first show, so the window manager takes the position as given.
    setGeometry(frame.toRect());
}

void ClipboardSearchWindowBase::setupSearchArea()
{
    m_dragView = new WindowDragView(this, this);
    // The top 60 pixels drag the window; layoutContent keeps this strip the window's width.
    m_dragView->setGeometry(0, 0, width(), 60);

    m_searchIcon = new QLabel(this);
    m_searchIcon->setObjectName(QStringLiteral("searchIcon"));
    m_searchIcon->setGeometry(24, 15, 32, 32);
    m_searchIcon->setAlignment(Qt::AlignCenter);

    m_searchField = new SearchField(this);
    m_searchField->setGeometry(64, 18, searchFieldWidth, 36);
    QFont font = m_searchField->font();
    font.setPixelSize(22);
    font.setWeight(QFont::Light);
    m_searchField->setFont(font);
    QPalette fieldPalette = m_searchField->palette();
    // A transparent base lets the window's own background show through the field.
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_searchField->setPalette(fieldPalette);
    m_searchField->setPlaceholderText(searchPlaceholder());
    // handleSearchFieldCommand returns true for every command, so each one counts as handled by
    // the window.
    m_searchField->onCommand
        = [this](SearchFieldCommand command) { return handleSearchFieldCommand(command); };
    // Only the user's edits search; setting the text from here does not.
    connect(m_searchField, &QLineEdit::textEdited, this,
            &ClipboardSearchWindowBase::searchTextDidChange);

    m_pinButton = new PinButton(this);
    m_pinButton->setObjectName(QStringLiteral("pinButton"));
    // Sits to the right of the search field, whose width applyPinButtonVisibility adjusts to it.
    m_pinButton->setGeometry(640, 26, 28, 28);
    connect(m_pinButton, &QAbstractButton::clicked, this, &ClipboardSearchWindowBase::togglePin);

    auto *separator = new QWidget(this);
    separator->setObjectName(QStringLiteral("separatorLine"));
    // Runs from x 24 to 656, just under the filter bar.
    separator->setGeometry(24, 99, 632, 1);
    separator->setAutoFillBackground(true);
    QPalette separatorPalette = separator->palette();
    QColor separatorColor = Appearance(palette()).tertiaryLabel();
    // Replaces tertiaryLabel's alpha of 0.3 with a fainter 0.35 of the text colour's opacity.
    separatorColor.setAlphaF(0.35);
    separatorPalette.setColor(QPalette::Window, separatorColor);
    separator->setPalette(separatorPalette);
}

void ClipboardSearchWindowBase::setupFilterBar()
{
    m_filterBar = new FilterBarView(this);
    // Sits between the search row and the separator; layoutContent keeps it the window's width.
    m_filterBar->setGeometry(0, 62, width(), 32);
    m_filterBar->onFilterSelected = [self = QPointer(this)](const FilterCategory &category) {
        if (self)
            self->filterBarDidSelect(category);
    };
}

void ClipboardSearchWindowBase::setupTableView(const QList<ClipboardItem> &items)
{
    QPointer self(this);
    m_tableViewController = std::make_unique<ClipboardTableViewController>(
        items,
        [self](const ClipboardItem &item) {
            if (self)
                self->forwardPasteSelection(item);
        },
        [self](const QUuid &id) {
            if (self && self->m_callbacks.onFavoriteToggled)
                self->m_callbacks.onFavoriteToggled(id);
        },
        [self](const ClipboardItem &item, QWidget *restoreResponder) {
            if (self)
                self->m_textPreviewController->show(item, self, restoreResponder);
        },
        // The list reads whole texts from, and searches in, the window's own history owner.
        ClipboardTableViewController::Services::standardFor(m_itemManager));
    // The list can ask the window to leave, and that goes through the normal fading hide.
    m_tableViewController->onWindowHidden = [self] {
        if (self)
            self->hide();
    };

    m_tableContainerView = new QWidget(this);
    ClipboardTableView *tableView = m_tableViewController->tableView();
    tableView->setParent(m_tableContainerView);
    // The scroll bar ends where the rounded corner begins, its arrow inside the outline.
    auto *cornerSpace = new QWidget(tableView);
    // As tall as the corner radius rounded up: 28 for the standard radius of 28.
    cornerSpace->setFixedHeight(int(std::ceil(m_look.cornerRadius)));
    tableView->addScrollBarWidget(cornerSpace, Qt::AlignBottom);
    tableView->show();

    // Swaps the search field between the list and the preview.
    m_textPreviewController->onVisibilityChanged = [self](bool visible) {
        if (self)
            self->previewVisibilityChanged(visible);
    };
}

void ClipboardSearchWindowBase::setupResizeViews()
{
    QPointer self(this);
    // A drag on either edge lays the content out again for the new height.
    const auto edgeResizeDidChangeHeight = [self](int height) {
        if (self)
            self->layoutContent(height);
    };
    m_topResizeView = new EdgeResizeView(ResizeEdge::top, this, this);
    m_topResizeView->onResize = edgeResizeDidChangeHeight;
    m_bottomResizeView = new EdgeResizeView(ResizeEdge::bottom, this, this);
    m_bottomResizeView->onResize = edgeResizeDidChangeHeight;
}

void ClipboardSearchWindowBase::layoutContent(int height)
{
    // The list keeps clear of the window's outline on its sides and at its foot.
    const int listHeight = std::max(height - searchAreaHeight - edgeWidth, 0);
    const int listWidth = std::max(width() - 2 * edgeWidth, 0);
    m_dragView->setGeometry(0, 0, width(), 60);
    m_filterBar->setGeometry(0, 62, width(), 32);
    m_tableContainerView->setGeometry(edgeWidth, searchAreaHeight, listWidth, listHeight);
    m_tableViewController->tableView()->setGeometry(0, 0, listWidth, listHeight);
    m_topResizeView->setGeometry(0, 0, width(), resizeHandleHeight);
    m_bottomResizeView->setGeometry(0, height - resizeHandleHeight, width(), resizeHandleHeight);
    // Raised above their siblings so the edge strips take the mouse even where the list or drag
    // view lies under them.
    m_topResizeView->raise();
    m_bottomResizeView->raise();
    // The masks follow the sizes just set, so they must be redone after every layout.
    updateMasks();
}

void ClipboardSearchWindowBase::observeLanguageChanges()
{
    m_languageObserver = ScopedObserver(LanguageManager::languageChangedNotification,
                                        [self = QPointer(this)](const Notification &) {
                                            if (self)
                                                self->applyLocalization();
                                        });
}

void ClipboardSearchWindowBase::tellChangeNotSaved(const Notification &notification)
{
    // Missing keys give an empty string or a null id. A null id stops the report in the check
    // below.
    const QString change = notification.userInfo.value(QStringLiteral("change")).toString();
    const QUuid id = notification.userInfo.value(QStringLiteral("id")).toUuid();
    const QString reason = notification.userInfo.value(QStringLiteral("reason")).toString();
    // A window on its way out leaves it to the application, which tells it in the tray.
    if (!isVisible() || m_isHideAnimationInFlight || id.isNull()
        || change == ClipboardItemManager::changeDelete
        || change == ClipboardItemManager::changeClear)
        return;
    // Only a failed edit marks its row; other kinds of change are only reported to the user.
    const bool isEdit = change == ClipboardItemManager::changeEdit;
    if (isEdit)
        m_tableViewController->markEditNotSaved(id, reason);
    ClipboardTextPreviewController &preview = *m_textPreviewController;
    // An open preview shows the failure itself.
    if (preview.isPreviewVisible() && !preview.isClosing()) {
        // The editor that waits for this save keeps the text and says why itself.
        if (!isEdit || preview.shownItemID() != id || !preview.contentView()->isSaving())
            preview.contentView()->showSaveFailure(reason);
        return;
    }
    // A preview on its way out keeps the hint until previewVisibilityChanged(false) shows it on
    // the list.
    if (preview.isPreviewVisible())
        m_rowHintsAfterPreview.append(id);
    else
        showNotSavedAtRow(id);
}

void ClipboardSearchWindowBase::showNotSavedAtRow(const QUuid &id)
{
    m_tableViewController->showRowHint(
        id, localized(QStringLiteral("history.not_saved.title"), QStringLiteral("Not saved")));
}

void ClipboardSearchWindowBase::observePinButtonVisibility()
{
    m_pinButtonVisibilityObserver
        = ScopedObserver(ClipboardSearchWindowPreferences::pinButtonVisibilityChangedNotification,
                         [self = QPointer(this)](const Notification &) {
                             if (self)
                                 self->applyPinButtonVisibility();
                         });
}

void ClipboardSearchWindowBase::applyPinButtonVisibility()
{
    const bool shows = ClipboardSearchWindowPreferences::showsPinButton(m_defaults);
    // Hiding the button also unpins the window, so a button the user cannot see never keeps the
    // window from being dismissed.
    if (!shows && m_isPinned) {
        m_isPinned = false;
        m_pinButton->setPinnedLook(false);
    }
    m_pinButton->setVisible(shows);
    m_pinButton->setEnabled(shows);
    QRect field = m_searchField->geometry();
    // The field widens into the pin's room when the button is hidden.
    field.setWidth(shows ? searchFieldWidth : searchFieldWidthWithoutPin);
    m_searchField->setGeometry(field);
}

void ClipboardSearchWindowBase::applyLocalization()
{
    setWindowTitle(localized(QStringLiteral("app.title"), QStringLiteral("Clipboard History")));
    m_searchField->setPlaceholderText(searchPlaceholder());
    // Redrawn each time with the current placeholder colour and the screen's pixel ratio.
    m_searchIcon->setPixmap(
        magnifyingGlass(24, palette().color(QPalette::PlaceholderText), devicePixelRatioF()));
    m_searchIcon->setAccessibleName(searchPlaceholder());
    m_filterBar->updateLocalizedTitles();
    // Repaints the list's rows.
    m_tableViewController->tableView()->viewport()->update();
    m_pinButton->setPinnedLook(m_isPinned);
    // Reapplied because the field's width depends on whether the button shows.
    applyPinButtonVisibility();
}

void ClipboardSearchWindowBase::addMenuShortcuts(const QList<QAction *> &actions)
{
    // Actions added to the window make their shortcuts work while it has focus.
    addActions(actions);
}

// Background --------------------------------------------------------------------------------

void ClipboardSearchWindowBase::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance(palette());
    // X11 compositing managers do not blur what lies behind, so the background lets nothing
    // through: only its rounded, antialiased edge and the fade are translucent. Without one,
    // the mask cuts the same shape. A thin outline sets the window off from a window of the
    // same grey behind it.
    if (!m_look.translucent)
        painter.fillRect(rect(), appearance.windowBackground());
    painter.setPen(QPen(appearance.windowEdge(), 1));
    painter.setBrush(appearance.windowBackground());
    // Inset by half a pixel so the one-pixel outline lies on whole pixels inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_look.cornerRadius,
                            m_look.cornerRadius);
}

void ClipboardSearchWindowBase::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutContent(height());
}

void ClipboardSearchWindowBase::updateMasks()
{
    // The list area keeps to the rounded bottom corners, inside the outline.
    const QRectF list(QPointF(), QSizeF(m_tableContainerView->size()));
    m_tableContainerView->setMask(QRegion(
        roundedPath(list, m_look.cornerRadius - edgeWidth, true).toFillPolygon().toPolygon()));
    // Without a compositing manager, nothing outside the rounded shape is drawn at all.
    if (!m_look.translucent)
        setMask(QRegion(
            roundedPath(QRectF(rect()), m_look.cornerRadius, false).toFillPolygon().toPolygon()));
}

// Search field, pin and preview ---------------------------------------------------------------

void ClipboardSearchWindowBase::searchTextDidChange(const QString &text)
{
    // While the preview shows, the field searches the preview's text and leaves the list's filter
    // alone.
    if (m_textPreviewController->panel()->isVisible()) {
        m_textPreviewController->contentView()->updateSearch(text, false);
        return;
    }
    m_tableViewController->searchText = text;
    m_tableViewController->applyFilter(true);
}

bool ClipboardSearchWindowBase::handleSearchFieldCommand(SearchFieldCommand command)
{
    // The action depends on the command, on whether the preview shows, and on whether the field is
    // empty.
    switch (searchFieldAction(command, m_textPreviewController->panel()->isVisible(),
                              m_searchField->text().isEmpty())) {
    case SearchFieldAction::closePreview:
        m_textPreviewController->hide(true);
        break;
    case SearchFieldAction::clearPreviewSearch:
        m_searchField->clear();
        m_textPreviewController->contentView()->updateSearch(QString(), false);
        break;
    case SearchFieldAction::clearListSearch:
        resetListSearch();
        break;
    case SearchFieldAction::hideWindow:
        hide();
        break;
    case SearchFieldAction::pasteSelectedItem:
        m_tableViewController->pasteSelectedItem();
        break;
    case SearchFieldAction::nextMatch:
        m_textPreviewController->contentView()->jumpToMatch(+1);
        break;
    case SearchFieldAction::previousMatch:
        m_textPreviewController->contentView()->jumpToMatch(-1);
        break;
    case SearchFieldAction::selectNextItem:
        m_tableViewController->selectNextItem();
        break;
    case SearchFieldAction::selectPreviousItem:
        m_tableViewController->selectPreviousItem();
        break;
    case SearchFieldAction::swallow:
        break;
    }
    // Every command counts as handled, swallow included.
    return true;
}

void ClipboardSearchWindowBase::resetListSearch()
{
    m_searchField->clear();
    m_tableViewController->searchText.clear();
    m_tableViewController->applyFilter(true);
}

void ClipboardSearchWindowBase::filterBarDidSelect(const FilterCategory &category)
{
    // Choosing a filter takes the preview away first, so the list the filter changes is what
    // shows.
    if (m_textPreviewController->panel()->isVisible())
        m_textPreviewController->hide(false);
    m_tableViewController->activeFilter = category;
    m_tableViewController->applyFilter(true);
    // Focus goes back to the field, so typing goes on searching after a click on the bar.
    m_searchField->setFocus();
}

void ClipboardSearchWindowBase::forwardPasteSelection(const ClipboardItem &item)
{
    if (m_callbacks.onPasteSelected)
        m_callbacks.onPasteSelected(item);
    // The window goes after the paste has been handed on.
    hide();
}

void ClipboardSearchWindowBase::togglePin()
{
    m_isPinned = !m_isPinned;
    m_pinButton->setPinnedLook(m_isPinned);
}

void ClipboardSearchWindowBase::previewVisibilityChanged(bool visible)
{
    // The preview reports "visible" again when it moves to another entry or is called back
    // during its fade-out; the field then holds the preview's query, not the list's.
    if (visible == m_isPreviewShown)
        return;
    m_isPreviewShown = visible;
    m_tableContainerView->setVisible(!visible);
    if (visible) {
        // The list's query is kept so the field can give it back when the preview closes.
        m_listSearchText = m_searchField->text();
        m_searchField->clear();
        m_searchField->setPlaceholderText(
            localized(QStringLiteral("preview.search"), QStringLiteral("Search in Preview")));
    } else {
        m_isPreviewTextEditing = false;
        // setText does not emit textEdited, so restoring the query does not filter the list again.
        m_searchField->setText(m_listSearchText);
        m_searchField->setPlaceholderText(searchPlaceholder());
        // The queue is emptied before the hints show, so each one shows once.
        for (const QUuid &id : std::exchange(m_rowHintsAfterPreview, {}))
            showNotSavedAtRow(id);
    }
    updateSearchFieldEnabledState();
}

void ClipboardSearchWindowBase::previewEditingStateChanged(bool editing)
{
    m_isPreviewTextEditing = editing;
    updateSearchFieldEnabledState();
}

void ClipboardSearchWindowBase::updateSearchFieldEnabledState()
{
    // The field is only disabled while the preview is showing and its text is being edited.
    const bool editing = m_textPreviewController->panel()->isVisible() && m_isPreviewTextEditing;
    m_searchField->setEnabled(!editing);
    if (editing) {
        // A new effect each time. setGraphicsEffect deletes the one already installed, and so does
        // the nullptr call below.
        auto *effect = new QGraphicsOpacityEffect(m_searchField);
        effect->setOpacity(editingSearchFieldOpacity);
        m_searchField->setGraphicsEffect(effect);
        // A disabled field keeps no focus, so keys go to the editor.
        if (m_searchField->hasFocus())
            m_searchField->clearFocus();
    } else {
        m_searchField->setGraphicsEffect(nullptr);
    }
}

void ClipboardSearchWindowBase::saveEditedText(
    const QUuid &itemID, QFuture<QString> text,
    std::function<void(Expected<ClipboardItem>)> completion)
{
    // Captured as a plain reference, because the completion may run after the window is gone.
    ClipboardItemManager &itemManager = m_itemManager;
    // The history saves the text even when this window is gone before it is read.
    logLine(QStringLiteral("Saving an edit of entry %1").arg(uuidText(itemID)));
    m_itemManager.updateTextContent(
        itemID, std::move(text),
        [self = QPointer(this), &itemManager, itemID,
         completion = std::move(completion)](Expected<ClipboardItem> updated) {
            // Saved onto the entry that holds its text now: another one when a copy of the same
            // text took the place of the one edited meanwhile.
            if (updated)
                logLine(QStringLiteral("Saved the edit of entry %1").arg(uuidText(updated->id)));
            else
                logLine(QStringLiteral("The edit of entry %1 was not saved: %2")
                            .arg(uuidText(itemID), updated.error().description));
            // A failed save changed nothing the list shows (the window marks its row when it
            // is told of it).
            if (self && updated) {
                // Both ids are cleared, because the save may have landed on a different entry than
                // the one edited.
                self->m_tableViewController->clearEditNotSaved(itemID);
                self->m_tableViewController->clearEditNotSaved(updated->id);
                // The list reloads from the manager, which now holds the saved text.
                self->m_tableViewController->items = itemManager.items();
                self->m_tableViewController->applyFilter(false);
            }
            if (completion)
                completion(std::move(updated));
        });
}

void ClipboardSearchWindowBase::updateItems(const QList<ClipboardItem> &items)
{
    m_tableViewController->items = items;
    m_tableViewController->applyFilter(false);
}

// Showing and hiding --------------------------------------------------------------------------

void ClipboardSearchWindowBase::show()
{
    // Keeps the window inside the visible area of the current screen. setGeometry is skipped when
    // the frame already fits.
    const QRectF fitted = fittedSearchWindowFrame(geometry(), currentVisibleArea(*this));
    if (fitted.toRect() != geometry())
        setGeometry(fitted.toRect());

    const bool wasHiding = m_isHideAnimationInFlight;
    // The new token voids any pending hide completion, so a fade-out that ends after this call
    // does not hide the window.
    ++m_visibilityAnimationToken;
    m_isHideAnimationInFlight = false;

    // Already up and not leaving: the window is only brought forward, with the search, filter and
    // list as they are.
    if (!wasHiding && isVisible()) {
        // Already up: only brought forward, with the search, filter and list as they are.
        m_fade->stop();
        m_curtain->setLevel(1);
        presentWindow();
        m_searchField->setFocus();
        return;
    }

    // A window called back while it fades out grows back from where it is.
    const qreal from = isVisible() ? m_curtain->level() : 0;
    m_fade->stop();
    m_searchField->setFocus();
    resetListSearch();
    // The content fades in as it will show, its search emptied.
    m_curtain->retake();
    m_curtain->setLevel(from);
    presentWindow();
    // No completion: the watchers start right away rather than when the fade ends.
    m_fade->fade(from, 1, entranceDuration, QEasingCurve::OutCubic, fadeStep(), {});
    // Stopped first so a second show does not start the watchers twice.
    stopDismissalWatchers();
    startDismissalWatchers();
}

std::function<void(qreal)> ClipboardSearchWindowBase::fadeStep()
{
    // Guarded, so a fade outliving the curtain does nothing.
    return [curtain = QPointer(m_curtain)](qreal level) {
        if (curtain)
            curtain->setLevel(level);
    };
}

qreal ClipboardSearchWindowBase::contentOpacity() const
{
    return m_curtain->level();
}

void ClipboardSearchWindowBase::presentWindow()
{
    QWidget::setVisible(true);
    raise();
    activateWindow();
    // Asks the desktop to give the window focus as well, on top of Qt's own activateWindow.
    m_activator.activate(windowHandle());
}

void ClipboardSearchWindowBase::hide()
{
    // A hide under way is not restarted, and a window already gone reports nothing again.
    if (m_isHideAnimationInFlight || !isVisible())
        return;
    m_textPreviewController->hide(false);
    // The frame is saved at the start of the hide, while the geometry is still the user's.
    SearchWindowFrame::saveSearchWindowFrame(geometry(), m_defaults);
    ++m_visibilityAnimationToken;
    m_isHideAnimationInFlight = true;
    // Captured, so hideAnimationDidFinish can tell whether a later show or hide has replaced this
    // hide.
    const quint64 token = m_visibilityAnimationToken;
    m_fade->fade(m_curtain->level(), 0, exitDuration, QEasingCurve::InCubic, fadeStep(),
                 [this, token] { hideAnimationDidFinish(token); });
}

void ClipboardSearchWindowBase::hideAnimationDidFinish(quint64 token)
{
    // A stale token means the window was shown again during the fade.
    if (token != m_visibilityAnimationToken)
        return;
    // Hiding deactivates the window, which would take it down once more from inside (an
    // instant fade ends within hide()): it counts as going until it is hidden.
    QWidget::setVisible(false);
    m_isHideAnimationInFlight = false;
    // Left at full level while hidden; the next show sets its own starting level.
    m_curtain->setLevel(1);
    stopDismissalWatchers();
    // An edit still not saved is reported once the window has gone.
    const std::optional<QString> editNotSaved = m_tableViewController->latestEditNotSaved();
    if (editNotSaved && m_callbacks.onClosedWithEditNotSaved)
        m_callbacks.onClosedWithEditNotSaved(*editNotSaved);
    if (m_callbacks.onWindowHidden)
        m_callbacks.onWindowHidden();
}

// Dismissal ---------------------------------------------------------------------------------

void ClipboardSearchWindowBase::startDismissalWatchers()
{
    QPointer self(this);
    // Any click outside goes to handleClickOutside, which checks pinning and the pointer itself.
    m_clickOutsideMonitor->start([self] {
        if (self)
            self->handleClickOutside();
    });
    // Listens on the workspace's own notification center, not the default one.
    m_appSwitchObserver = ScopedObserver(
        Workspace::didActivateApplicationNotification,
        [self](const Notification &notification) {
            if (self)
                self->handleAppActivation(notification);
        },
        m_workspace.notificationCenter());
}

void ClipboardSearchWindowBase::stopDismissalWatchers()
{
    m_clickOutsideMonitor->stop();
    m_appSwitchObserver.reset();
}

bool ClipboardSearchWindowBase::isPointerOverOwnWindow() const
{
    // A context menu or a popup can stick out of the window: any window of ours counts.
    const QPoint pointer = QCursor::pos();
    // Every top-level widget of the application, including popups and menus that stick out past
    // the window.
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [&pointer](const QWidget *window) {
        return window->isVisible() && window->frameGeometry().contains(pointer);
    });
}

void ClipboardSearchWindowBase::handleClickOutside()
{
    // A click on a window of ours, such as a popup, does not dismiss.
    if (isVisible() && !m_isPinned && !isPointerOverOwnWindow())
        hide();
}

void ClipboardSearchWindowBase::handleAppActivation(const Notification &notification)
{
    if (!isVisible() || m_isPinned)
        return;
    const QVariant application = notification.userInfo.value(Workspace::applicationKey);
    // A notification without a usable application is ignored.
    if (!application.canConvert<RunningApplication>())
        return;
    // Switching to another window of Larkspool itself keeps the history window up.
    if (!m_workspace.isOwnProcess(application.value<RunningApplication>()))
        hide();
}

void ClipboardSearchWindowBase::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only a loss of activation matters here.
    if (event->type() != QEvent::ActivationChange || isActiveWindow())
        return;
    // Only when the focus leaves Larkspool: its own dialogs and sheets keep the window up.
    const bool willHide = isVisible() && !m_isPinned
        && !m_textPreviewController->panel()->isVisible() && !m_isHideAnimationInFlight
        && QApplication::activeWindow() == nullptr;
    if (willHide)
        hide();
}

void ClipboardSearchWindowBase::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Escape cancels; Escape with modifiers goes on to QWidget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancelOperation();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ClipboardSearchWindowBase::wheelEvent(QWheelEvent *event)
{
    if (!m_textPreviewController->panel()->isVisible()) {
        QWidget::wheelEvent(event);
        return;
    }
    // While the preview shows, a wheel anywhere on the window zooms its image or scrolls it.
    ClipboardTextPreviewContentView &content = *m_textPreviewController->contentView();
    // The content view may use the wheel for zooming first.
    if (content.handleZoomScroll(event)) {
        event->accept();
        return;
    }
    // The scroll area is chosen by the preview's mode: the text view for text, otherwise the image
    // view.
    QAbstractScrollArea *scrollView
        = content.previewMode() == ClipboardTextPreviewContentView::PreviewMode::text
        ? static_cast<QAbstractScrollArea *>(content.textView())
        : content.imageView();
    // Forwarded to the viewport, where a scroll area handles wheel events.
    QCoreApplication::sendEvent(scrollView->viewport(), event);
}

void ClipboardSearchWindowBase::cancelOperation()
{
    // Escape closes the preview first, then hides an unpinned window, then clears the search of a
    // pinned one. A pinned window with an empty search ignores it.
    if (m_textPreviewController->panel()->isVisible())
        m_textPreviewController->hide(true);
    else if (!m_isPinned)
        hide();
    else if (!m_searchField->text().isEmpty())
        resetListSearch();
}
