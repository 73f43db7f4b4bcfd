/*
 * Paints each history row straight from RowPresenter's presentation, and handles the star's clicks
 * and the row's tooltips. paint asks the presenter for the row's content and asks RowStates for
 * the animated values: row opacity, selection opacity and star scale. It then lays the row out
 * from both edges: the icon 16 px from the left, the star 16 px from the right, the time just left
 * of the star, and the two text lines in the gap between. editorEvent keeps the entry whose star
 * took the press in m_pressedStar and fires onFavoriteToggled only when the release lands on that
 * same star.
 */
#include "ClipboardRowDelegate.h"

#include "RowPresenter.h"
#include "RowStates.h"
#include "ThumbnailCache.h"
#include "window/Appearance.h"
#include "window/ShownText.h"
#include "window/list/ClipboardListModel.h"
#include "window/list/ClipboardTableView.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

using SymbolIcons::Symbol;

namespace {
// Copies base so the option's font stays as it was; sizes are set in pixels so the text matches
// the row's pixel-based layout.
QFont pixelFont(const QFont &base, int pixels, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    // Small text with its strokes on whole pixels, so that it draws in its full colour rather
    // than smeared into a paler grey.
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Null when the index is invalid, belongs to a model other than ClipboardListModel, or points past
// the model's last row.
const ClipboardItem *itemOf(const QModelIndex &index)
{
    const auto *model = qobject_cast<const ClipboardListModel *>(index.model());
    if (!model || !index.isValid() || index.row() >= model->rowCount())
        return nullptr;
    return &model->itemAt(index.row());
}

// Alpha runs from 0 to 1; used for the selection outline and the dimmed text on the accent
// background.
QColor white(qreal alpha)
{
    QColor color(Qt::white);
    color.setAlphaF(alpha);
    return color;
}
} // namespace

ClipboardRowDelegate::ClipboardRowDelegate(RowPresenter &presenter, ThumbnailCache &thumbnails,
                                           RowStates &states, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_presenter(presenter)
    , m_thumbnails(thumbnails)
    , m_states(states)
{ }

// Static so that paint, editorEvent and helpEvent all use the same square. The square sits 16 px
// in from the right edge, centred with a one-pixel drop like the icon. Example: for a row with
// right() = 399, left = 400 - 16 - 26 = 358, so the star spans x 358 to 383.
QRect ClipboardRowDelegate::starRect(const QRect &rowRect)
{
    return QRect(rowRect.right() + 1 - 16 - starSize, rowRect.center().y() - starSize / 2 + 1,
                 starSize, starSize);
}

// Every row takes the fixed height from ClipboardTableView; the width follows the view.
QSize ClipboardRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), ClipboardTableView::rowHeight);
}

void ClipboardRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    // An index that no longer maps to an item paints nothing.
    const ClipboardItem *item = itemOf(index);
    if (!item)
        return;
    const RowPresentation row = m_presenter.present(*item);
    const Appearance appearance(option.palette);
    const bool selected = option.state & QStyle::State_Selected;
    const QRect rect = option.rect;

    // The outer save and restore bracket the whole row, so the opacity and antialiasing set here
    // do not carry over to the next row painted.
    painter->save();
    // The per-entry opacity from RowStates scales everything drawn below, the selection included.
    painter->setOpacity(m_states.rowOpacity(item->id));
    painter->setRenderHint(QPainter::Antialiasing);

    // Selection background.
    const qreal selection = m_states.selectionOpacity(item->id).value_or(selected ? 1.0 : 0.0);
    // An opacity from RowStates overrides the view's selected state; without one, the selection is
    // fully on or off. The inner save makes the selection opacity multiply the row's opacity
    // instead of replacing it.
    if (selection > 0) {
        painter->save();
        painter->setOpacity(painter->opacity() * selection);
        painter->setPen(QPen(white(0.2), 0.5));
        painter->setBrush(appearance.accent());
        painter->drawRoundedRect(QRectF(rect).adjusted(8, 4, -8, -4), 10, 10);
        painter->restore();
    }

    // Icon and badge.
    const QRect iconRect(rect.left() + 16, rect.center().y() - iconSize / 2 + 1, iconSize,
                         iconSize);
    // Blue and purple come from the presentation's tint; any other tint uses the secondary label
    // colour.
    const QColor symbolTint = row.symbolTint == RowPresentation::Tint::blue
        ? appearance.systemBlue()
        : row.symbolTint == RowPresentation::Tint::purple ? appearance.systemPurple()
                                                          : appearance.secondaryLabel();
    paintIcon(*painter, row, index, iconRect, symbolTint, appearance.windowEdge());
    // The badge is a 14 px square that sticks 3 px out past the icon's bottom-right corner. With
    // the icon at x 16 to 47, its left is 48 + 3 - 14 = 37, so it spans 37 to 50. The
    // window-background fill inside the rounded clip hides the icon under the badge's transparent
    // parts.
    if (row.badge) {
        const QRect badge(iconRect.right() + 1 + 3 - badgeSize,
                          iconRect.bottom() + 1 + 3 - badgeSize, badgeSize, badgeSize);
        QPainterPath clip;
        clip.addRoundedRect(badge, 4, 4);
        painter->save();
        painter->setClipPath(clip);
        painter->fillRect(badge, appearance.windowBackground());
        row.badge->paint(painter, badge.adjusted(1, 1, -1, -1));
        painter->restore();
    }

    // Star, time and the two lines.
    const QRect star = starRect(rect);
    // On the accent selection a favourite's star turns white so it stays visible; a star that is
    // not a favourite uses the dimmer label colours.
    const QColor starTint = row.isFavorite
        ? (selected ? QColor(Qt::white) : appearance.accent())
        : (selected ? appearance.secondaryLabel() : appearance.tertiaryLabel());
    const qreal scale = m_states.starScale(item->id);
    // Translating to the star's centre before scaling makes the pop animation grow the star about
    // its own centre, with the symbol drawn in a 15 px box around the origin.
    painter->save();
    painter->translate(star.center());
    painter->scale(scale, scale);
    SymbolIcons::paint(*painter, row.isFavorite ? Symbol::starFill : Symbol::star,
                       QRectF(-7.5, -7.5, 15, 15), starTint);
    painter->restore();

    // The kind and source line and the time are small: they take the secondary label colour,
    // which keeps them legible on the row's background.
    const QColor secondaryText = selected ? white(0.7) : appearance.secondaryLabel();
    const QFont timeFont = pixelFont(option.font, 11, QFont::Normal);
    // The time column is at least 60 px wide, so a short time such as "now" does not move the text
    // column's right edge; longer strings take their own width.
    const int timeWidth = std::max(60, QFontMetrics(timeFont).horizontalAdvance(row.time));
    const QRect timeRect(star.left() - 12 - timeWidth, rect.top(), timeWidth, rect.height());
    painter->setFont(timeFont);
    painter->setPen(secondaryText);
    painter->drawText(timeRect, Qt::AlignRight | Qt::AlignVCenter, row.time);

    // Text starts 12 px right of the icon and stops 8 px before the time. On a very narrow row the
    // width is clamped at 0 rather than going negative.
    const int textLeft = iconRect.right() + 1 + 12;
    const int textWidth = std::max(0, timeRect.left() - 8 - textLeft);
    const QFont contentFont = pixelFont(option.font, 14, QFont::Normal);
    const QFontMetrics contentMetrics(contentFont);
    const QRect contentRect(textLeft, rect.center().y() - 8 - contentMetrics.height() / 2 + 1,
                            textWidth, contentMetrics.height());
    painter->setFont(contentFont);
    painter->setPen(selected ? (row.contentUsesSecondaryColor ? white(0.7) : QColor(Qt::white))
                             : (row.contentUsesSecondaryColor ? appearance.secondaryLabel()
                                                              : appearance.label()));
    // The text is elided before it is isolated, so the ellipsis stays inside the isolated run and
    // bidirectional characters in the content cannot reorder the rest of the row.
    painter->drawText(
        contentRect, Qt::AlignLeft | Qt::AlignVCenter,
        ShownText::isolated(contentMetrics.elidedText(row.content, Qt::ElideRight, textWidth)));

    const QFont typeFont = pixelFont(option.font, 10, QFont::DemiBold);
    const QFontMetrics typeMetrics(typeFont);
    QRect typeRect(textLeft, rect.center().y() + 10 - typeMetrics.height() / 2 + 1, textWidth,
                   typeMetrics.height());
    painter->setFont(typeFont);
    QString typeLine = row.typeLine;
    if (!row.notice.isEmpty()) {
        // The warning leads the line, in red; the rest follows it.
        painter->setPen(selected ? QColor(Qt::white) : appearance.warningLabel());
        painter->drawText(typeRect, Qt::AlignLeft | Qt::AlignVCenter,
                          typeMetrics.elidedText(row.notice, Qt::ElideRight, typeRect.width()));
        // Moves the line's start past the notice. The clamp at right() turns a notice wider than
        // the line into an empty rectangle rather than an inverted one.
        typeRect.setLeft(std::min(typeRect.right(),
                                  typeRect.left() + typeMetrics.horizontalAdvance(row.notice)));
        typeLine = QStringLiteral(" · ") + typeLine;
    }
    painter->setPen(secondaryText);
    painter->drawText(typeRect, Qt::AlignLeft | Qt::AlignVCenter,
                      typeMetrics.elidedText(typeLine, Qt::ElideRight, typeRect.width()));
    painter->restore();
}

void ClipboardRowDelegate::paintIcon(QPainter &painter, const RowPresentation &row,
                                     const QModelIndex &index, const QRect &iconRect,
                                     const QColor &tint, const QColor &edge) const
{
    // The thumbnail is requested in device pixels: a 32 px icon at ratio 2 asks for 64 x 64. Its
    // size is then divided back by the ratio and fitted inside the icon with its aspect kept; a 64
    // x 32 image becomes 32 x 16, centred. A null image falls through to the symbol.
    if (row.icon == RowPresentation::Icon::thumbnail) {
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const QImage image = m_thumbnails.thumbnail(*itemOf(index), iconRect.size() * ratio);
        if (!image.isNull()) {
            QSizeF size = QSizeF(image.size()) / ratio;
            size.scale(iconRect.size(), Qt::KeepAspectRatio);
            const QRectF target(QPointF(iconRect.center())
                                    - QPointF(size.width(), size.height()) / 2 + QPointF(0.5, 0.5),
                                size);
            QPainterPath clip;
            clip.addRoundedRect(target, 6, 6);
            painter.save();
            painter.setClipPath(clip);
            painter.drawImage(target, image);
            painter.restore();
            // A thin outline keeps a picture of the row's own light or dark apart from it.
            painter.save();
            painter.setPen(QPen(edge, 1));
            painter.setBrush(Qt::NoBrush);
            // The outline is inset by half a pixel so the 1 px pen lies inside the clipped
            // picture, on whole pixels.
            painter.drawRoundedRect(target.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            painter.restore();
            return;
        }
    }
    // A null file icon falls through to the presentation's symbol.
    if (row.icon == RowPresentation::Icon::file && !row.fileIcon.isNull()) {
        row.fileIcon.paint(&painter, iconRect);
        return;
    }
    // The symbol is inset 4 px on each side, so inside a 32 px icon it draws 24 px.
    SymbolIcons::paint(painter, row.symbol, QRectF(iconRect).adjusted(4, 4, -4, -4), tint);
}

bool ClipboardRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                       const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    // Only mouse presses, releases and double clicks are handled here; everything else goes to the
    // base class.
    if (!press && !release && !doubleClick)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const ClipboardItem *item = itemOf(index);
    const bool onStar = item && mouse->button() == Qt::LeftButton
        && starRect(option.rect).contains(mouse->position().toPoint());
    // A press or double click on the star is consumed, so the view neither selects the row nor
    // acts on the double click. A press anywhere else clears the pending star and goes to the
    // view.
    if (press || doubleClick) {
        m_pressedStar = onStar ? item->id : QUuid();
        return onStar;
    }
    // A click is a press and a release on the same star.
    const QUuid pressed = std::exchange(m_pressedStar, QUuid());
    // The pending star is cleared on every release. A release that misses the star, or lands on
    // another entry's star, is still consumed when a star press was pending, so the view never
    // sees a release without its press. !onStar is tested first, so item is dereferenced only when
    // it is non-null.
    if (!onStar || pressed != item->id)
        return !pressed.isNull();
    // The pop animation starts before the callback runs.
    m_states.playFavoritePop(item->id);
    if (onFavoriteToggled)
        onFavoriteToggled(item->id);
    return true;
}

bool ClipboardRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                     const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const ClipboardItem *item = itemOf(index);
    // The star's tooltip is tied to the star's rectangle, so it hides once the pointer leaves the
    // star. Texts are HTML-escaped so QToolTip shows them as plain text.
    if (event->type() == QEvent::ToolTip && item) {
        const RowPresentation row = m_presenter.present(*item);
        if (starRect(option.rect).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), row.favoriteToolTip.toHtmlEscaped(), view,
                               starRect(option.rect));
            return true;
        }
        // Elsewhere on a row marked not saved: why.
        if (!row.noticeToolTip.isEmpty()) {
            QToolTip::showText(event->globalPos(), row.noticeToolTip.toHtmlEscaped(), view,
                               option.rect);
            return true;
        }
    }
    // Anywhere else, or for other help events, the base class handles it.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
