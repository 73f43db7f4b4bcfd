#pragma once

#include "CustomTagPopoverTagRowView.h"

#include <QFrame>
#include <QList>
#include <QPointer>

#include <functional>

class CustomTagPopoverCreateRowView;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class Scheduler;

using CustomTagPopoverTagModel = CustomTagPopoverTagRowView::Model;

// The tag popover of one history entry: every tag in the tag list's order with its check
// circle, renaming, two-click deletion and moves, a counter of tags out of the maximum and a
// row to create a tag. It changes nothing itself: the data provider gives the rows, the
// callbacks do the work. A popup frame: a click outside closes it.
class CustomTagPopoverViewController : public QFrame
{
    Q_OBJECT

public:
    static constexpr int popoverWidth = 304;
    static constexpr int minRowsHeight = 72;
    static constexpr int maxRowsHeight = 190;

    struct Callbacks
    {
        std::function<QList<CustomTagPopoverTagModel>()> dataProvider;
        std::function<void(const QString &)> onToggle;
        std::function<bool(const QString &, const QString &)> onRename;
        std::function<bool(const QString &)> onDelete;
        std::function<bool(const QString &)> onCreate;
        std::function<bool(const QString &)> onMoveToFront;
        std::function<bool(const QString &)> onMoveUp;
        std::function<bool(const QString &)> onMoveDown;
    };

    CustomTagPopoverViewController(int maxTagCount, int maxTagLength, Callbacks callbacks,
                                   Scheduler &scheduler, std::function<void()> beep,
                                   QWidget *parent = nullptr);

    // Builds the rows afresh from the data provider.
    void reloadRows();

    const QList<QPointer<CustomTagPopoverTagRowView>> &rows() const { return m_rows; }
    CustomTagPopoverCreateRowView *createRow() const { return m_createRow; }
    QLabel *countLabel() const { return m_countLabel; }
    int rowsAreaHeight() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void install(CustomTagPopoverTagRowView &row);
    bool runTagAction(const std::function<bool(const QString &)> &action, const QString &name);
    void endEditingAndConfirmations(CustomTagPopoverTagRowView *except = nullptr);

    const int m_maxTagCount;
    const int m_maxTagLength;
    const Callbacks m_callbacks;
    Scheduler &m_scheduler;
    const std::function<void()> m_beep;
    QLabel *m_countLabel;
    QScrollArea *m_scrollArea;
    QWidget *m_rowsView;
    QVBoxLayout *m_rowsLayout;
    CustomTagPopoverCreateRowView *m_createRow;
    QList<QPointer<CustomTagPopoverTagRowView>> m_rows;
    QPointer<CustomTagPopoverTagRowView> m_editingRow;
};
