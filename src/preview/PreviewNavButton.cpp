/*
 * Draws a tinted icon centred in a QAbstractButton and builds rows of these buttons. currentTint()
 * derives the colour from the preferred tint and the enabled, pressed and hover state.
 * paintEvent() recolours the icon pixmap with that colour and draws it scaled about the widget's
 * centre by m_iconScale, which pop() animates. changeEvent() keeps the pressed state and the
 * cursor in line with the enabled state.
 */
#include "PreviewNavButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr int iconSide = 14;
constexpr qreal disabledAlpha = 0.4;
constexpr qreal pressedBlend = 0.35;
constexpr qreal hoverBlend = 0.2;

// Linear interpolation on each channel, alpha included: fraction 0 gives from, 1 gives to.
// Example: red 0.2 towards 1.0 at 0.35 gives 0.2 + 0.8 × 0.35 = 0.48.
QColor blended(const QColor &from, const QColor &to, qreal fraction)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * fraction,
                            from.greenF() + (to.greenF() - from.greenF()) * fraction,
                            from.blueF() + (to.blueF() - from.blueF()) * fraction,
                            from.alphaF() + (to.alphaF() - from.alphaF()) * fraction);
}
} // namespace

QWidget *PreviewNavButton::makeRow(std::initializer_list<PreviewNavButton *> buttons,
                                   QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // visibleGap(4) is 4 − 3 − 3 = −2, so the widgets overlap by 2 px and their visible squares
    // end up 4 px apart.
    layout->setSpacing(visibleGap(4));
    for (PreviewNavButton *button : buttons)
        layout->addWidget(button);
    return row;
}

PreviewNavButton::PreviewNavButton(const QString &themeIconName, const QString &fallbackIconPath,
                                   const QString &toolTip, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(QIcon::fromTheme(themeIconName, QIcon(fallbackIconPath)))
    , m_preferredTint(palette().color(QPalette::PlaceholderText))
{
    // 26×26 grown by the margins 3, 8, 3, 8 gives a fixed 32×42 widget.
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // Hover attribute so entering or leaving repaints the button with the hover tint from
    // currentTint().
    setAttribute(Qt::WA_Hover);
    setToolTip(toolTip);
}

QSize PreviewNavButton::sizeHint() const
{
    return QSize(side, side).grownBy(hitOutset);
}

void PreviewNavButton::setPreferredTintColor(const QColor &color)
{
    m_preferredTint = color;
    update();
}

void PreviewNavButton::setIcon(const QString &themeIconName, const QString &fallbackIconPath)
{
    m_icon = QIcon::fromTheme(themeIconName, QIcon(fallbackIconPath));
    update();
}

void PreviewNavButton::pop(qreal fromScale, std::chrono::milliseconds duration)
{
    // The animation is created once, parented to the button, and reused by later pops.
    if (!m_pop) {
        m_pop = new QVariantAnimation(this);
        QEasingCurve spring(QEasingCurve::OutBack);
        spring.setOvershoot(1.2);
        m_pop->setEasingCurve(spring);
        connect(m_pop, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_iconScale = value.toReal();
            update();
        });
    }
    // Stopping first restarts a pop that is still running from fromScale.
    m_pop->stop();
    m_pop->setDuration(int(duration.count()));
    m_pop->setStartValue(fromScale);
    m_pop->setEndValue(1.0);
    m_pop->start();
}

QColor PreviewNavButton::currentTint() const
{
    const QColor label = palette().color(QPalette::WindowText);
    // The disabled case comes first, so a disabled button never shows the pressed or hover tint;
    // its alpha is scaled to 0.4 of the preferred one.
    if (!isEnabled()) {
        QColor faded = m_preferredTint;
        faded.setAlphaF(m_preferredTint.alphaF() * disabledAlpha);
        return faded;
    }
    if (isDown())
        return blended(m_preferredTint, label, pressedBlend);
    if (underMouse())
        return blended(m_preferredTint, label, hoverBlend);
    return m_preferredTint;
}

void PreviewNavButton::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    // Requested at the device pixel ratio so the icon stays sharp; an icon with no pixmap draws
    // nothing.
    QPixmap pixmap = m_icon.pixmap(QSize(iconSide, iconSide), ratio);
    if (pixmap.isNull())
        return;
    {
        // The tinting painter lives in its own scope so it has finished with the pixmap before the
        // pixmap is drawn.
        QPainter tint(&pixmap);
        // SourceIn keeps the icon's alpha and replaces its colour, so the icon's shape is filled
        // with the tint.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), currentTint());
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Translate, scale, translate back: the scale is applied about the widget's centre.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(m_iconScale, m_iconScale);
    painter.translate(-width() / 2.0, -height() / 2.0);
    // The logical size is used for centring, so high-density pixmaps sit in the same place.
    const QSizeF size = pixmap.deviceIndependentSize();
    painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2),
                       pixmap);
}

void PreviewNavButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        // A button disabled while pressed would otherwise stay down.
        setDown(false);
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    QAbstractButton::changeEvent(event);
}
