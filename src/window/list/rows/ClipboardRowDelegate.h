#pragma once

#include <QStyledItemDelegate>
#include <QUuid>

#include <functional>

class RowPresenter;
class RowStates;
class ThumbnailCache;
struct RowPresentation;

// Draws each history row from its presentation: selection background, icon with the source
// badge, content and type lines, time and star. No widget exists per row. A press or double
// click on the star is the delegate's alone: it pops the star and reports the entry.
class ClipboardRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int iconSize = 32;
    static constexpr int badgeSize = 14;
    static constexpr int starSize = 26;

    ClipboardRowDelegate(RowPresenter &presenter, ThumbnailCache &thumbnails, RowStates &states,
                         QObject *parent = nullptr);

    // Called with the entry id when its star is clicked.
    std::function<void(const QUuid &)> onFavoriteToggled;

    // The star's hit area in a row of the given rectangle.
    static QRect starRect(const QRect &rowRect);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    // The row's icon: a symbol in tint, a file's icon, or a thumbnail outlined in edge.
    void paintIcon(QPainter &painter, const RowPresentation &row, const QModelIndex &index,
                   const QRect &iconRect, const QColor &tint, const QColor &edge) const;

    RowPresenter &m_presenter;
    ThumbnailCache &m_thumbnails;
    RowStates &m_states;
    QUuid m_pressedStar;
};
