/*
 * Drives the panel's two animations, a slide of its position and a fade of its opacity effect:
 * slideIn runs both together, fadeOut runs only the fade, and settle and resetAppearance stop
 * them. The opacity effect is switched on by each fade and off again only when a fade ends at full
 * opacity or on resetAppearance. attach makes the panel a child of a window and filters that
 * window's events, so its resizes and closing reach the owner through the two callbacks.
 */
#include "ClipboardTextPreviewPanel.h"

#include "preview/ClipboardTextPreviewContentView.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <QWheelEvent>

ClipboardTextPreviewPanel::ClipboardTextPreviewPanel(ClipboardTextPreviewContentView *contentView)
    : m_contentView(contentView)
    , m_opacity(new QGraphicsOpacityEffect(this))
    , m_slide(new QPropertyAnimation(this, "pos", this))
    , m_fade(new QVariantAnimation(this))
{
    // Zero margins let the content view fill the whole panel.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_contentView);
    // The effect costs a repaint through an offscreen buffer: on only while fading.
    m_opacity->setEnabled(false);
    setGraphicsEffect(m_opacity);
    connect(m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_opacity->setOpacity(value.toReal()); });
    // After a fade-out the effect stays on at opacity 0, so the panel stays invisible until the
    // owner hides it or calls resetAppearance.
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        if (m_opacity->opacity() >= 1)
            m_opacity->setEnabled(false);
    });
    QWidget::hide();
}

void ClipboardTextPreviewPanel::attach(QWidget *window)
{
    // The parent is checked as well as m_window, so a panel moved to another parent in the
    // meantime is attached again.
    if (m_window == window && parentWidget() == window)
        return;
    // The previous window stops reporting, so its resizes and closing no longer reach the
    // callbacks.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    // Changing the parent leaves the widget hidden; the owner shows it.
    setParent(window);
    window->installEventFilter(this);
}

void ClipboardTextPreviewPanel::slideIn(const QRect &target)
{
    m_slide->stop();
    // The panel starts slideDistance below the target: for a target at y 100 it starts at y 118
    // and moves up to 100 over 280 ms.
    setGeometry(target.translated(0, slideDistance));
    m_slide->setDuration(int(slideInDuration.count()));
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    m_slide->setStartValue(pos());
    m_slide->setEndValue(target.topLeft());
    // animateOpacity starts from the current opacity, so forcing 0 here makes each slide-in fade
    // from nothing, even in the middle of a fade-out.
    m_opacity->setOpacity(0);
    animateOpacity(1, slideInDuration, QEasingCurve::OutCubic);
    m_slide->start();
}

void ClipboardTextPreviewPanel::fadeOut()
{
    animateOpacity(0, fadeOutDuration, QEasingCurve::InCubic);
}

void ClipboardTextPreviewPanel::animateOpacity(qreal to, std::chrono::milliseconds duration,
                                               QEasingCurve curve)
{
    // A new fade takes over from wherever the last one stopped: a fade-out begun at opacity 0.6
    // runs from 0.6 to 0 over the full 220 ms.
    m_fade->stop();
    m_opacity->setEnabled(true);
    m_fade->setDuration(int(duration.count()));
    m_fade->setEasingCurve(curve);
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(to);
    m_fade->start();
}

void ClipboardTextPreviewPanel::settle(const QRect &target)
{
    // Only the slide is stopped; a fade already running goes on.
    m_slide->stop();
    setGeometry(target);
}

void ClipboardTextPreviewPanel::resetAppearance()
{
    m_slide->stop();
    m_fade->stop();
    m_opacity->setOpacity(1);
    m_opacity->setEnabled(false);
}

bool ClipboardTextPreviewPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Resize && onWindowResized)
            onWindowResized();
        else if (event->type() == QEvent::Close && onWindowClosing)
            onWindowClosing();
    }
    // The event is passed on unchanged, so the window still handles its own resizes and closing.
    return QWidget::eventFilter(watched, event);
}

void ClipboardTextPreviewPanel::wheelEvent(QWheelEvent *event)
{
    // Unless the content view takes the wheel for zooming, the base handling applies and the event
    // can reach the panel's parent.
    if (m_contentView->handleZoomScroll(event))
        event->accept();
    else
        QWidget::wheelEvent(event);
}
