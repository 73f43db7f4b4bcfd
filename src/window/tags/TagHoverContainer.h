#pragma once

#include <QDateTime>
#include <QUuid>
#include <QWidget>

#include <functional>

class Clock;
class MenuActionTextField;
class Scheduler;
class TagButton;

// One tag chip in an entry's menu: a click toggles the tag on the entry; a right click offers
// Rename, which turns the chip into a field. Return commits the new name and closes the menu;
// a click elsewhere, leaving the field or the menu closing commit it and leave the menu open,
// but only once a short grace period after the start of editing has passed. Escape ends
// editing without a rename.
class TagHoverContainer : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds startEditingDelay {10};
    static constexpr std::chrono::milliseconds outsideClickGrace {300};

    // mainButton is configured already and becomes a child of the chip.
    TagHoverContainer(QString tagText, QUuid itemID, TagButton *mainButton, int buttonWidth,
                      Scheduler &scheduler, const Clock &clock, QWidget *parent = nullptr);
    ~TagHoverContainer() override;

    const QString &tagText() const { return m_tagText; }
    TagButton *mainButton() const { return m_mainButton; }
    MenuActionTextField *editField() const { return m_editField; }
    bool isEditing() const;

    // The old name, the trimmed new name and the entry.
    std::function<void(const QString &, const QString &, const QUuid &)> onRename;
    std::function<void(const QString &, const QUuid &)> onToggle;

    // Starts editing shortly, as the Rename item does.
    void scheduleStartEditing();
    void startEditing();
    void finishEditing(bool submit, bool closeMenu);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handleTap();
    void handleEditFieldFocusLost();
    bool isInGracePeriod() const;

    const QString m_tagText;
    const QUuid m_itemID;
    Scheduler &m_scheduler;
    const Clock &m_clock;
    TagButton *m_mainButton;
    MenuActionTextField *m_editField;
    quint64 m_pendingStartEditing = 0;
    QDateTime m_ignoreOutsideClickUntil;
};
