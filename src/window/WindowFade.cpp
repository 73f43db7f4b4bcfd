#include "WindowFade.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

struct AnimatedWindowFade::Running
{
    QVariantAnimation animation;
};

AnimatedWindowFade::AnimatedWindowFade() = default;

AnimatedWindowFade::~AnimatedWindowFade() = default;

void AnimatedWindowFade::fade(QWidget &window, qreal from, qreal to,
                              std::chrono::milliseconds duration, QEasingCurve::Type curve,
                              std::function<void()> completion)
{
    stop();
    m_running = std::make_unique<Running>();
    QVariantAnimation &animation = m_running->animation;
    animation.setStartValue(from);
    animation.setEndValue(to);
    animation.setDuration(int(duration.count()));
    animation.setEasingCurve(curve);
    window.setWindowOpacity(from);
    QObject::connect(&animation, &QVariantAnimation::valueChanged, &animation,
                     [target = QPointer(&window)](const QVariant &value) {
                         if (target)
                             target->setWindowOpacity(value.toReal());
                     });
    QObject::connect(&animation, &QVariantAnimation::finished, &animation,
                     [completion = std::move(completion)] {
                         if (completion)
                             completion();
                     });
    animation.start();
}

void AnimatedWindowFade::stop()
{
    if (!m_running)
        return;
    // Stopping does not emit finished(); a completion never runs for a replaced fade.
    m_running->animation.stop();
    m_running.reset();
}

void InstantWindowFade::fade(QWidget &window, qreal, qreal to, std::chrono::milliseconds,
                             QEasingCurve::Type, std::function<void()> completion)
{
    window.setWindowOpacity(to);
    if (completion)
        completion();
}
