/*
 * Holds one tag chip of an entry's menu and swaps it for an inline rename field. A click on the
 * chip reports a toggle unless the field is shown; Rename in the context menu schedules
 * startEditing, which hides the chip, shows the field with the name selected and filters every
 * mouse press in the application. finishEditing brings the chip back, reports a changed, non-empty
 * name through onRename and can close the enclosing menu. Return, focus loss, a press outside the
 * field and the container hiding all end the edit with the typed name, while Escape restores the
 * old name first.
 */
#include "TagHoverContainer.h"

#include "MenuActionTextField.h"
#include "TagButton.h"
#include "TagChips.h"
#include "l10n/LanguageManager.h"
#include "platform/core/Clock.h"
#include "platform/core/Scheduler.h"
#include "window/ShownText.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

TagHoverContainer::TagHoverContainer(QString tagText, QUuid itemID, TagButton *mainButton,
                                     int buttonWidth, Scheduler &scheduler, const Clock &clock,
                                     QWidget *parent)
    : QWidget(parent)
    , m_tagText(std::move(tagText))
    , m_itemID(itemID)
    , m_scheduler(scheduler)
    , m_clock(clock)
    , m_mainButton(mainButton)
    , m_editField(new MenuActionTextField(this))
{
    // The chip and the field each fill the whole container and take turns being shown.
    setFixedSize(buttonWidth, TagChips::chipHeight);
    m_mainButton->setParent(this);
    m_mainButton->setGeometry(0, 0, buttonWidth, TagChips::chipHeight);
    m_mainButton->setToolTip(
        localized(QStringLiteral("tooltip.tag.toggle"), QStringLiteral("Toggle this tag selection"))
            .toHtmlEscaped());
    connect(m_mainButton, &QPushButton::clicked, this, &TagHoverContainer::handleTap);

    m_editField->setGeometry(0, 0, buttonWidth, TagChips::chipHeight);
    m_editField->setFont(TagChips::chipFont());
    m_editField->itemID = m_itemID;
    m_editField->hide();
    // Only Return closes the menu as well.
    m_editField->onCommit = [this] { finishEditing(true, true); };
    m_editField->onCancel = [this] {
        m_editField->setText(m_tagText);
        finishEditing(true, false);
    };
    m_editField->onFocusLost = [this] { handleEditFieldFocusLost(); };
}

TagHoverContainer::~TagHoverContainer()
{
    // 0 means nothing pending; a pending start is cancelled because its closure uses this.
    if (m_pendingStartEditing != 0)
        m_scheduler.cancel(m_pendingStartEditing);
    // Leaves no application-wide filter pointing at a destroyed object.
    qApp->removeEventFilter(this);
}

bool TagHoverContainer::isEditing() const
{
    return !m_editField->isHidden();
}

void TagHoverContainer::handleTap()
{
    // A click while renaming does not toggle the tag.
    if (!isEditing() && onToggle)
        onToggle(m_tagText, m_itemID);
}

void TagHoverContainer::contextMenuEvent(QContextMenuEvent *event)
{
    if (isEditing()) {
        QWidget::contextMenuEvent(event);
        return;
    }
    QMenu menu;
    menu.addAction(
        ShownText::actionTitle(localized(QStringLiteral("menu.rename"), QStringLiteral("Rename"))),
        this, &TagHoverContainer::scheduleStartEditing);
    menu.exec(event->globalPos());
}

void TagHoverContainer::scheduleStartEditing()
{
    // A second request replaces the first, so at most one start is pending.
    if (m_pendingStartEditing != 0)
        m_scheduler.cancel(m_pendingStartEditing);
    m_pendingStartEditing = m_scheduler.schedule(startEditingDelay, [this] {
        // Cleared first so the destructor won't cancel a spent id; a field already shown is left
        // as it is.
        m_pendingStartEditing = 0;
        if (!isEditing())
            startEditing();
    });
}

void TagHoverContainer::startEditing()
{
    m_mainButton->hide();
    m_editField->setText(m_tagText);
    m_editField->show();
    // Until outsideClickGrace has passed, focus loss and presses outside do not end the edit.
    m_ignoreOutsideClickUntil = m_clock.now().addMSecs(outsideClickGrace.count());
    // Removed before installing, so repeated starts leave a single installation.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
    m_editField->selectAll();
    m_editField->setFocus(Qt::OtherFocusReason);
}

void TagHoverContainer::finishEditing(bool submit, bool closeMenu)
{
    // A second trigger (Return and then the hide) does nothing once the edit has ended.
    if (!isEditing())
        return;
    qApp->removeEventFilter(this);
    // The name is trimmed; an empty or unchanged name is not reported, so Escape's restored text
    // never renames.
    const QString name = m_editField->text().trimmed();
    m_editField->hide();
    m_mainButton->show();
    if (submit && !name.isEmpty() && name != m_tagText && onRename)
        onRename(m_tagText, name, m_itemID);
    if (closeMenu) {
        // Closes the nearest enclosing QMenu, if there is one.
        for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
            if (auto *menu = qobject_cast<QMenu *>(widget)) {
                menu->close();
                break;
            }
        }
    }
}

bool TagHoverContainer::isInGracePeriod() const
{
    return m_clock.now() < m_ignoreOutsideClickUntil;
}

void TagHoverContainer::handleEditFieldFocusLost()
{
    // Focus lost during the grace period leaves the field open.
    if (isEditing() && !isInGracePeriod())
        finishEditing(true, false);
}

void TagHoverContainer::hideEvent(QHideEvent *event)
{
    // The menu closing (a click in another application) commits the edit.
    finishEditing(true, false);
    QWidget::hideEvent(event);
}

bool TagHoverContainer::eventFilter(QObject *watched, QEvent *event)
{
    // Only mouse presses on widgets count, and only while editing after the grace period.
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType() || !isEditing()
        || isInGracePeriod())
        return false;
    const auto *press = static_cast<QMouseEvent *>(event);
    const QRect field(m_editField->mapToGlobal(QPoint(0, 0)), m_editField->size());
    // A press on the field passes through; a press anywhere else commits the edit and is consumed,
    // so it does not reach what was clicked.
    if (field.contains(press->globalPosition().toPoint()))
        return false;
    finishEditing(true, false);
    return true;
}
