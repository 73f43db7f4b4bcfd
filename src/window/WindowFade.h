#pragma once

#include <QEasingCurve>

#include <chrono>
#include <functional>

class QWidget;

// Fades a top-level window's opacity for its entrance and exit. Completions of a fade that a
// later one replaced do not run.
class WindowFade
{
public:
    virtual ~WindowFade() = default;

    // Takes window's opacity from `from` to `to`, then calls completion.
    virtual void fade(QWidget &window, qreal from, qreal to, std::chrono::milliseconds duration,
                      QEasingCurve::Type curve, std::function<void()> completion)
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
    void fade(QWidget &window, qreal from, qreal to, std::chrono::milliseconds duration,
              QEasingCurve::Type curve, std::function<void()> completion) override;
    void stop() override;

private:
    struct Running;
    std::unique_ptr<Running> m_running;
};

// Done at once: the end value and the completion right away, for a desktop without a
// compositing manager.
class InstantWindowFade final : public WindowFade
{
public:
    void fade(QWidget &window, qreal from, qreal to, std::chrono::milliseconds duration,
              QEasingCurve::Type curve, std::function<void()> completion) override;
    void stop() override { }
};
