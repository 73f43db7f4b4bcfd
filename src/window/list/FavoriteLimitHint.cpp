/*
 * Shows the favourite-limit bubble over a star and removes it on timers. show() replaces any
 * bubble at once, animates the new one in and schedules a hide. The hide starts a fade and
 * schedules the close that destroys the window. Both timers are scheduler tasks whose ids are
 * kept, so a bubble can be replaced or this object destroyed partway through.
 */
#include "FavoriteLimitHint.h"

#include "FavoriteLimitHintOverlayView.h"

#include <QEasingCurve>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

FavoriteLimitHint::FavoriteLimitHint(Scheduler &scheduler)
    : m_scheduler(scheduler)
{ }

FavoriteLimitHint::~FavoriteLimitHint()
{
    // Both scheduled tasks capture this, so they are cancelled before the object goes.
    cancel(m_hideTask);
    cancel(m_closeTask);
}

void FavoriteLimitHint::cancel(Scheduler::TaskId &task)
{
    // The id is zeroed before cancelling, so a second cancel of the same slot does nothing.
    if (task != 0)
        m_scheduler.cancel(std::exchange(task, 0));
}

void FavoriteLimitHint::show(const QString &message, const QRect &starRect)
{
    dismiss(false);
    m_bubble = std::make_unique<FavoriteLimitHintOverlayView>(message);
    const QSize size = m_bubble->fittingSize();
    using View = FavoriteLimitHintOverlayView;
    // The capsule's bottom edge 2 pixels above the star's top edge, centred over the star.
    const QPoint place(starRect.center().x() + 1 - size.width() / 2,
                       starRect.top() - 2 - View::bubbleHeight - View::shadowPadding);
    // The bubble starts 10 pixels left of place and slides there. For example, a star at x 100, 16
    // wide, has centre 107, giving a target of 108. A 100-pixel capsule makes a 140-pixel window,
    // so place.x = 108 − 70 = 38.
    m_bubble->setGeometry(QRect(place - QPoint(10, 0), size));
    m_bubble->setWindowOpacity(0);
    m_bubble->show();

    // The animations are parented to the bubble, so they are deleted with it if it closes early.
    auto *entrance = new QParallelAnimationGroup(m_bubble.get());
    auto *slide = new QPropertyAnimation(m_bubble.get(), "pos", entrance);
    slide->setEndValue(place);
    slide->setDuration(300);
    slide->setEasingCurve(QEasingCurve::OutBack);
    auto *fade = new QPropertyAnimation(m_bubble.get(), "windowOpacity", entrance);
    fade->setEndValue(1.0);
    fade->setDuration(150);
    entrance->start(QAbstractAnimation::DeleteWhenStopped);

    m_hideTask = m_scheduler.schedule(visibleFor, [this] {
        // The id is cleared first so that dismiss's cancel does not try to cancel the task that is
        // running now.
        m_hideTask = 0;
        dismiss(true);
    });
}

void FavoriteLimitHint::dismiss(bool animated)
{
    cancel(m_hideTask);
    if (!m_bubble)
        return;
    if (!animated) {
        close();
        return;
    }
    // A fade already under way keeps its schedule rather than starting a second one.
    if (m_closeTask != 0)
        return;
    auto *fade = new QPropertyAnimation(m_bubble.get(), "windowOpacity", m_bubble.get());
    fade->setEndValue(0.0);
    fade->setDuration(int(fadeOutFor.count()));
    fade->setEasingCurve(QEasingCurve::InQuad);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    m_closeTask = m_scheduler.schedule(fadeOutFor, [this] {
        m_closeTask = 0;
        close();
    });
}

void FavoriteLimitHint::close()
{
    // Closing during a fade cancels the pending close, which would otherwise run on a bubble that
    // is already gone.
    cancel(m_closeTask);
    m_bubble.reset();
}
