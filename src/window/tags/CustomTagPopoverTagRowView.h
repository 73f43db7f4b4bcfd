#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class MenuActionTextField;
class QPushButton;
class QToolButton;
class Scheduler;

// One tag in the tag popover: a check circle that puts the tag on the entry or takes it off,
// the name (a double click renames it in place), a delete button shown on hover that needs a
// second click within 2.4 seconds, and a menu to rename and move the tag. The row changes no
// tag itself: every effect goes out through its callbacks.
class CustomTagPopoverTagRowView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 24;
    static constexpr std::chrono::milliseconds deleteConfirmTimeout {2400};

    struct Model
    {
        QString name;
        QColor color;
        bool isSelected = false;
        bool canMoveToFront = false;
        bool canMoveUp = false;
        bool canMoveDown = false;
    };

    CustomTagPopoverTagRowView(Model model, int maxTagLength, Scheduler &scheduler,
                               std::function<void()> beep, QWidget *parent = nullptr);
    ~CustomTagPopoverTagRowView() override;

    const QString &tagName() const { return m_model.name; }
    bool isSelectedTag() const { return m_model.isSelected; }
    bool isRenaming() const;
    bool isDeleteConfirming() const { return m_isDeleteConfirming; }
    MenuActionTextField *editField() const { return m_editField; }
    QPushButton *titleButton() const { return m_titleButton; }
    QToolButton *circleButton() const { return m_circleButton; }
    QToolButton *deleteButton() const { return m_deleteButton; }

    std::function<void()> onBeginEditing;
    std::function<void()> onEndEditing;
    std::function<void()> onDeletePrimed;
    std::function<void(bool)> onDeleteConfirmStateChanged;
    std::function<void(const QString &)> onToggleRequested;
    std::function<bool(const QString &, const QString &)> onRenameRequested;
    std::function<bool(const QString &)> onDeleteRequested;
    std::function<bool(const QString &)> onMoveToFrontRequested;
    std::function<bool(const QString &)> onMoveUpRequested;
    std::function<bool(const QString &)> onMoveDownRequested;

    void handleToggleCircle();
    void handleDeleteTag();
    void beginEditing();
    void endEditing(bool commit);
    void cancelDeleteConfirmation();
    void updateAppearance();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setDeleteConfirming(bool confirming);

    Model m_model;
    Scheduler &m_scheduler;
    const std::function<void()> m_beep;
    QToolButton *m_circleButton;
    QPushButton *m_titleButton;
    QToolButton *m_deleteButton;
    MenuActionTextField *m_editField;
    bool m_isHovering = false;
    bool m_isDeleteConfirming = false;
    quint64 m_deleteConfirmReset = 0;
};
