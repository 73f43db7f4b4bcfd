#pragma once

#include "platform/core/Scheduler.h"

#include <QPointer>
#include <QRect>
#include <QString>

#include <memory>

class FavoriteLimitHintOverlayView;
class QWidget;

// The favourite-limit bubble of one row: shown centred 2 pixels above the row's star, sliding
// in from the left; it starts to fade out 1.2 s later and is gone 0.2 s after that. Showing it
// again replaces it at once and starts the time afresh. Its times run on the scheduler.
class FavoriteLimitHint
{
public:
    static constexpr std::chrono::milliseconds visibleFor {1200};
    static constexpr std::chrono::milliseconds fadeOutFor {200};

    explicit FavoriteLimitHint(Scheduler &scheduler);
    ~FavoriteLimitHint();
    FavoriteLimitHint(const FavoriteLimitHint &) = delete;
    FavoriteLimitHint &operator=(const FavoriteLimitHint &) = delete;

    // starRect in global coordinates.
    void show(const QString &message, const QRect &starRect);
    void dismiss(bool animated);

    // The bubble on screen (also while it fades out); none when gone.
    FavoriteLimitHintOverlayView *bubble() const { return m_bubble.get(); }
    bool isDismissing() const { return m_closeTask != 0; }

private:
    void cancel(Scheduler::TaskId &task);
    void close();

    Scheduler &m_scheduler;
    std::unique_ptr<FavoriteLimitHintOverlayView> m_bubble;
    Scheduler::TaskId m_hideTask = 0;
    Scheduler::TaskId m_closeTask = 0;
};
