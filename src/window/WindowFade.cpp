/*
 * Runs window fades either on a QVariantAnimation created for each fade, or at once. The animated
 * fade keeps only the current animation: each new fade or stop destroys the previous one, and with
 * it the connections that would call that fade's apply and completion.
 */
#include "WindowFade.h"

#include <QVariantAnimation>

struct AnimatedWindowFade::Running
{
    QVariantAnimation animation;
};

AnimatedWindowFade::AnimatedWindowFade() = default;

AnimatedWindowFade::~AnimatedWindowFade() = default;

void AnimatedWindowFade::fade(qreal from, qreal to, std::chrono::milliseconds duration,
                              QEasingCurve::Type curve, std::function<void(qreal)> apply,
                              std::function<void()> completion)
{
    stop();
    m_running = std::make_unique<Running>();
    QVariantAnimation &animation = m_running->animation;
    animation.setStartValue(from);
    animation.setEndValue(to);
    animation.setDuration(int(duration.count()));
    animation.setEasingCurve(curve);
    // The start level is applied right away, so the caller sees it before the animation's first
    // tick.
    apply(from);
    QObject::connect(&animation, &QVariantAnimation::valueChanged, &animation,
                     [apply](const QVariant &value) { apply(value.toReal()); });
    // finished applies to once more, so the last level handed out is exactly the end value
    // whatever the last tick produced.
    QObject::connect(&animation, &QVariantAnimation::finished, &animation,
                     [apply, to, completion = std::move(completion)] {
                         apply(to);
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
    // Destroying the animation also drops both connections, since the animation is their context
    // object.
    m_running.reset();
}

void InstantWindowFade::fade(qreal, qreal to, std::chrono::milliseconds, QEasingCurve::Type,
                             std::function<void(qreal)> apply, std::function<void()> completion)
{
    // The start level, duration and curve are ignored: apply runs once with the end level, then
    // the completion.
    apply(to);
    if (completion)
        completion();
}
