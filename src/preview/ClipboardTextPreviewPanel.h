#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class ClipboardTextPreviewContentView;
class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QVariantAnimation;

// The preview's panel: a child widget laid over the history window, holding the content view.
// It slides in with its content fading in and fades out, painted by Qt itself, so that no
// compositing manager is needed. It tells its owner when the window it lies on is resized or
// closed.
class ClipboardTextPreviewPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds slideInDuration {280};
    static constexpr std::chrono::milliseconds fadeOutDuration {220};
    static constexpr int slideDistance = 18;

    // Takes the content view as its only child.
    explicit ClipboardTextPreviewPanel(ClipboardTextPreviewContentView *contentView);

    ClipboardTextPreviewContentView *contentView() const { return m_contentView; }

    // Lays the panel over window (hidden until shown); nothing when it lies there already.
    void attach(QWidget *window);
    // Moves in to target from slideDistance below it while its content fades in.
    void slideIn(const QRect &target);
    // Fades the content out; the owner decides when the panel goes.
    void fadeOut();
    // Stops any animation and puts the panel at target, fully opaque.
    void settle(const QRect &target);
    // Fully opaque, no animation running.
    void resetAppearance();

    std::function<void()> onWindowResized;
    std::function<void()> onWindowClosing;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A wheel anywhere on the panel zooms a shown image when it means zoom.
    void wheelEvent(QWheelEvent *event) override;

private:
    void animateOpacity(qreal to, std::chrono::milliseconds duration, QEasingCurve curve);

    ClipboardTextPreviewContentView *m_contentView;
    QGraphicsOpacityEffect *m_opacity;
    QPropertyAnimation *m_slide;
    QVariantAnimation *m_fade;
    QPointer<QWidget> m_window;
};
