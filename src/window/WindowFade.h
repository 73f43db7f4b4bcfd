#pragma once

#include <QEasingCurve>

#include <chrono>
#include <functional>
#include <memory>

// Takes the level a window's content shows at (0 gone, 1 fully there) from one value to another
// for its entrance and exit. Completions of a fade that a later one replaced do not run.
class WindowFade
{
public:
    virtual ~WindowFade() = default;

    // Hands apply the levels from `from` to `to`, the last one `to`, then calls completion.
    virtual void fade(qreal from, qreal to, std::chrono::milliseconds duration,
                      QEasingCurve::Type curve, std::function<void(qreal)> apply,
                      std::function<void()> completion)
        = 0;
    // Ends a running fade where it is, without its completion.
    virtual void stop() = 0;
};

// Animated on the event loop's timers; needs a compositing manager to be seen.
class AnimatedWindowFade final : public WindowFade
{
public:
    AnimatedWindowFade();
    ~AnimatedWindowFade() override;
    void fade(qreal from, qreal to, std::chrono::milliseconds duration, QEasingCurve::Type curve,
              std::function<void(qreal)> apply, std::function<void()> completion) override;
    void stop() override;

private:
    struct Running;
    std::unique_ptr<Running> m_running;
};

// Done at once: the end level and the completion right away, for a desktop without a
// compositing manager.
class InstantWindowFade final : public WindowFade
{
public:
    void fade(qreal from, qreal to, std::chrono::milliseconds duration, QEasingCurve::Type curve,
              std::function<void(qreal)> apply, std::function<void()> completion) override;
    void stop() override { }
};
