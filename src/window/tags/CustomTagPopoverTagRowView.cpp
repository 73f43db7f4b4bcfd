/*
 * One tag in the tag popover, drawn and driven from a local copy of its model. Hover, renaming
 * (the visible edit field) and a pending delete are the row's own state. Every change of state
 * ends in updateAppearance, which rebuilds the icons, texts, colours and visibility. paintEvent
 * draws the rounded background from the same state. The row changes no stored tag itself: toggles,
 * renames, deletes and moves go out through the on… callbacks. It updates its own model only for a
 * toggle and for a rename the owner accepted. A pending delete is reset by a task on the
 * Scheduler, and the row tracks that task's id so it can cancel it.
 */
#include "CustomTagPopoverTagRowView.h"

#include "MenuActionTextField.h"
#include "TagSymbols.h"
#include "l10n/LanguageManager.h"
#include "platform/core/Scheduler.h"
#include "window/Appearance.h"
#include "window/ShownText.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace {
QString menuTitle(const QString &key, const QString &fallback)
{
    return ShownText::actionTitle(localized(key, fallback));
}

QString confirmText()
{
    return localized(QStringLiteral("tag.popover.delete.confirm_inline"),
                     QStringLiteral("Click again to delete"));
}
} // namespace

CustomTagPopoverTagRowView::CustomTagPopoverTagRowView(Model model, int maxTagLength,
                                                       Scheduler &scheduler,
                                                       std::function<void()> beep, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_scheduler(scheduler)
    , m_beep(std::move(beep))
    , m_circleButton(new QToolButton(this))
    , m_titleButton(new QPushButton(this))
    , m_deleteButton(new QToolButton(this))
    , m_editField(new MenuActionTextField(this))
{
    setFixedHeight(rowHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 0, 4, 0);
    layout->setSpacing(5);

    m_circleButton->setAutoRaise(true);
    m_circleButton->setFocusPolicy(Qt::NoFocus);
    m_circleButton->setFixedSize(16, 16);
    m_circleButton->setToolTip(
        localized(QStringLiteral("tooltip.tag.toggle"), QStringLiteral("Toggle this tag selection"))
            .toHtmlEscaped());
    // pressed rather than clicked, so the toggle acts on mouse down.
    connect(m_circleButton, &QToolButton::pressed, this,
            &CustomTagPopoverTagRowView::handleToggleCircle);

    m_titleButton->setFlat(true);
    m_titleButton->setFocusPolicy(Qt::NoFocus);
    m_titleButton->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; }"));
    // Ignored width keeps a long name from widening the row; the title takes whatever width the
    // layout gives it.
    m_titleButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_titleButton->setFixedHeight(22);
    // Lets eventFilter catch double clicks on the title, which start a rename.
    m_titleButton->installEventFilter(this);
    // A single click on the title only cancels a pending delete. Renaming needs a double click or
    // the menu.
    connect(m_titleButton, &QPushButton::clicked, this, [this] {
        if (m_isDeleteConfirming)
            cancelDeleteConfirmation();
    });

    m_deleteButton->setAutoRaise(true);
    m_deleteButton->setFocusPolicy(Qt::NoFocus);
    m_deleteButton->setFixedSize(12, 12);
    m_deleteButton->setIconSize(QSize(12, 12));
    connect(m_deleteButton, &QToolButton::clicked, this,
            &CustomTagPopoverTagRowView::handleDeleteTag);

    m_editField->setMaxCharacters(maxTagLength);
    m_editField->beep = m_beep;
    m_editField->hide();
    m_editField->setFixedHeight(22);
    m_editField->onCommit = [this] { endEditing(true); };
    // Cancel restores the old name before ending with commit. The trimmed text then equals the
    // model name, so no rename request goes out.
    m_editField->onCancel = [this] {
        m_editField->setText(m_model.name);
        endEditing(true);
    };
    // Leaving the field commits the rename, as Return does.
    m_editField->onFocusLost = [this] { endEditing(true); };

    layout->addWidget(m_circleButton);
    layout->addWidget(m_titleButton, 1);
    layout->addWidget(m_editField, 1);
    layout->addWidget(m_deleteButton);
    updateAppearance();
}

CustomTagPopoverTagRowView::~CustomTagPopoverTagRowView()
{
    // Cancels a pending reset so the scheduled task cannot call into this row after it is
    // destroyed.
    if (m_deleteConfirmReset != 0)
        m_scheduler.cancel(m_deleteConfirmReset);
}

bool CustomTagPopoverTagRowView::isRenaming() const
{
    return !m_editField->isHidden();
}

void CustomTagPopoverTagRowView::handleToggleCircle()
{
    // An open rename is committed before the toggle, so the toggle reports the committed name.
    if (isRenaming())
        endEditing(true);
    cancelDeleteConfirmation();
    // The model is flipped locally before the owner is told, so the row shows its new state at
    // once.
    m_model.isSelected = !m_model.isSelected;
    updateAppearance();
    if (onToggleRequested)
        onToggleRequested(m_model.name);
}

void CustomTagPopoverTagRowView::beginEditing()
{
    if (isRenaming())
        return;
    cancelDeleteConfirmation();
    // Called before the field is shown, so the owner can end another row's rename first.
    if (onBeginEditing)
        onBeginEditing();
    m_titleButton->hide();
    m_editField->setText(m_model.name);
    m_editField->show();
    m_editField->selectAll();
    m_editField->setFocus(Qt::OtherFocusReason);
    updateAppearance();
}

void CustomTagPopoverTagRowView::endEditing(bool commit)
{
    if (!isRenaming())
        return;
    // The text is read before hiding, since hiding moves the focus and the field may be cleared or
    // reused afterwards.
    const QString newName = m_editField->text().trimmed();
    // Hidden first, so the focus change it causes does not end the editing a second time.
    m_editField->hide();
    m_titleButton->show();
    // An empty or unchanged name sends no request and does not beep. A refused rename beeps and
    // keeps the old name. In both cases the field is closed, unlike the create row.
    if (commit && !newName.isEmpty() && newName != m_model.name) {
        if (!onRenameRequested || !onRenameRequested(m_model.name, newName)) {
            if (m_beep)
                m_beep();
        } else {
            m_model.name = newName;
        }
    }
    updateAppearance();
    // onEndEditing runs whether or not a rename went through.
    if (onEndEditing)
        onEndEditing();
}

void CustomTagPopoverTagRowView::handleDeleteTag()
{
    if (isRenaming())
        endEditing(true);
    // The first click only primes the delete and schedules a reset after deleteConfirmTimeout
    // (2400 ms). A second click before then deletes.
    if (!m_isDeleteConfirming) {
        setDeleteConfirming(true);
        if (onDeletePrimed)
            onDeletePrimed();
        m_deleteConfirmReset = m_scheduler.schedule(deleteConfirmTimeout, [this] {
            // The id is zeroed before cancelling, so setDeleteConfirming does not try to cancel
            // the task that is already running.
            m_deleteConfirmReset = 0;
            cancelDeleteConfirmation();
        });
        if (onDeleteConfirmStateChanged)
            onDeleteConfirmStateChanged(true);
        updateAppearance();
        return;
    }
    // Clearing the state cancels the reset task before the delete request, which may rebuild the
    // rows.
    setDeleteConfirming(false);
    if (onDeleteConfirmStateChanged)
        onDeleteConfirmStateChanged(false);
    if (onDeleteRequested)
        onDeleteRequested(m_model.name);
}

void CustomTagPopoverTagRowView::setDeleteConfirming(bool confirming)
{
    m_isDeleteConfirming = confirming;
    if (!confirming && m_deleteConfirmReset != 0)
        m_scheduler.cancel(std::exchange(m_deleteConfirmReset, 0));
}

void CustomTagPopoverTagRowView::cancelDeleteConfirmation()
{
    // This is a no-op when nothing is pending, so callers may call it freely without firing
    // onDeleteConfirmStateChanged.
    if (!m_isDeleteConfirming)
        return;
    setDeleteConfirming(false);
    if (onDeleteConfirmStateChanged)
        onDeleteConfirmStateChanged(false);
    updateAppearance();
}

void CustomTagPopoverTagRowView::updateAppearance()
{
    const Appearance appearance(palette());
    const QColor red(0xff, 0x3b, 0x30);
    // Hovering enlarges the circle from 12 to 13.
    const int circleSize = m_isHovering ? 13 : 12;
    QColor circleTint = m_model.isSelected ? m_model.color : appearance.secondaryLabel();
    // While a delete is pending, the circle is dimmed to 55% so the red prompt stands out.
    circleTint.setAlphaF(m_isDeleteConfirming ? 0.55f : 1.0f);
    m_circleButton->setIcon(TagSymbols::icon(
        m_model.isSelected ? TagSymbols::Symbol::checkmarkCircleFill : TagSymbols::Symbol::circle,
        circleTint, circleSize));
    m_circleButton->setIconSize(QSize(circleSize, circleSize));

    QFont font = m_titleButton->font();
    font.setPointSize(12);
    font.setWeight(QFont::Medium);
    m_titleButton->setFont(font);
    m_titleButton->setText(ShownText::actionTitle(
        m_isDeleteConfirming ? confirmText() : ShownText::isolated(m_model.name)));
    QPalette titlePalette = m_titleButton->palette();
    titlePalette.setColor(QPalette::ButtonText, m_isDeleteConfirming ? red : appearance.label());
    m_titleButton->setPalette(titlePalette);
    m_titleButton->setToolTip((m_isDeleteConfirming
                                   ? confirmText()
                                   : localized(QStringLiteral("tooltip.tag.rename"),
                                               QStringLiteral("Click to edit tag name")))
                                  .toHtmlEscaped());

    // The delete button shows while a delete is pending, or on hover when not renaming.
    const bool showDelete = m_isDeleteConfirming || (m_isHovering && !isRenaming());
    m_deleteButton->setIcon(
        TagSymbols::icon(TagSymbols::Symbol::xmarkCircleFill,
                         m_isDeleteConfirming ? red : appearance.secondaryLabel(), 12));
    m_deleteButton->setToolTip(
        (m_isDeleteConfirming
             ? confirmText()
             : localized(QStringLiteral("tooltip.tag.delete"), QStringLiteral("Delete this tag")))
            .toHtmlEscaped());
    // The button keeps its place in the row while it is not shown.
    QSizePolicy policy = m_deleteButton->sizePolicy();
    // Keeping the size while hidden means showing the button on hover does not shift the title.
    policy.setRetainSizeWhenHidden(true);
    m_deleteButton->setSizePolicy(policy);
    m_deleteButton->setVisible(showDelete);
    update();
}

void CustomTagPopoverTagRowView::paintEvent(QPaintEvent *)
{
    const Appearance appearance(palette());
    QColor fill;
    // The fill depends on state in this order: pending delete gives red, a selected tag gives its
    // colour, otherwise a faint label colour. Hover raises the alpha, for example from 0.26 to
    // 0.34 for a selected tag.
    if (m_isDeleteConfirming) {
        fill = QColor(0xff, 0x3b, 0x30);
        fill.setAlphaF(m_isHovering ? 0.20f : 0.14f);
    } else if (m_model.isSelected) {
        fill = m_model.color;
        fill.setAlphaF(m_isHovering ? 0.34f : 0.26f);
    } else {
        fill = appearance.label();
        fill.setAlphaF(m_isHovering ? 0.08f : 0.05f);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect(), 7, 7);
}

void CustomTagPopoverTagRowView::enterEvent(QEnterEvent *event)
{
    m_isHovering = true;
    updateAppearance();
    QWidget::enterEvent(event);
}

void CustomTagPopoverTagRowView::leaveEvent(QEvent *event)
{
    m_isHovering = false;
    updateAppearance();
    QWidget::leaveEvent(event);
}

void CustomTagPopoverTagRowView::contextMenuEvent(QContextMenuEvent *event)
{
    // While renaming, the row offers no menu of its own and leaves the event to the base class.
    if (isRenaming()) {
        QWidget::contextMenuEvent(event);
        return;
    }
    QMenu menu;
    menu.addAction(menuTitle(QStringLiteral("menu.rename"), QStringLiteral("Rename")), this,
                   &CustomTagPopoverTagRowView::beginEditing);
    menu.addSeparator();
    const auto addMove = [&](const QString &key, const QString &fallback, bool enabled,
                             const std::function<bool(const QString &)> &callback) {
        QAction *action = menu.addAction(menuTitle(key, fallback));
        // A move the model marks as impossible is shown disabled, for example Move Up on the first
        // tag.
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, &callback] {
            if (callback)
                callback(m_model.name);
        });
    };
    addMove(QStringLiteral("tag.popover.move_to_top"), QStringLiteral("Move to Top"),
            m_model.canMoveToFront, onMoveToFrontRequested);
    addMove(QStringLiteral("tag.popover.move_up"), QStringLiteral("Move Up"), m_model.canMoveUp,
            onMoveUpRequested);
    addMove(QStringLiteral("tag.popover.move_down"), QStringLiteral("Move Down"),
            m_model.canMoveDown, onMoveDownRequested);
    // exec blocks until the menu closes, so the triggered handlers run before this function
    // returns.
    menu.exec(event->globalPos());
}

bool CustomTagPopoverTagRowView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_titleButton && event->type() == QEvent::MouseButtonDblClick) {
        // A double click during a pending delete only cancels that delete; otherwise it starts a
        // rename.
        if (m_isDeleteConfirming)
            cancelDeleteConfirmation();
        else
            beginEditing();
        // The double click is consumed, so the title button does not also handle it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
