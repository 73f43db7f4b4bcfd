/*
 * Keeps named observers in a token-keyed map under one mutex and delivers each posted notification
 * to the matching ones on the main thread. post() calls deliver() at once on the main thread and
 * queues it there otherwise. ScopedObserver ties a registration to an object's lifetime and
 * removes it on destruction, reset or move-assignment.
 */
#include "NotificationCenter.h"

#include "MainQueue.h"

#include <utility>
#include <vector>

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::post(const QString &name, const QVariant &object,
                              const QVariantMap &userInfo)
{
    Notification notification {name, object, userInfo};
    // The queued lambda captures this, so the center must outlive the task; defaultCenter() is a
    // static, which lasts until exit.
    if (MainQueue::isMainThread())
        deliver(notification);
    else
        MainQueue::async([this, notification = std::move(notification)] { deliver(notification); });
}

NotificationCenter::Token NotificationCenter::addObserver(const QString &name, Handler handler)
{
    const std::lock_guard lock(m_mutex);
    // Tokens start at 1 and only grow, so 0 names no observer and ScopedObserver uses it to mean
    // empty.
    const Token token = ++m_lastToken;
    m_observers.emplace(token, Observer {name, std::move(handler)});
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    const std::lock_guard lock(m_mutex);
    m_observers.erase(token);
}

void NotificationCenter::deliver(const Notification &notification)
{
    // Observers may add or remove observers while they run, so each is looked up again just
    // before it is called.
    std::vector<Token> tokens;
    {
        const std::lock_guard lock(m_mutex);
        for (const auto &[token, observer] : m_observers) {
            if (observer.name == notification.name)
                tokens.push_back(token);
        }
    }
    for (const Token token : tokens) {
        Handler handler;
        {
            const std::lock_guard lock(m_mutex);
            const auto found = m_observers.find(token);
            if (found == m_observers.end())
                continue;
            handler = found->second.handler;
        }
        // The handler runs outside the lock, because a handler that calls addObserver or
        // removeObserver would otherwise block on the non-recursive mutex. An observer removed by
        // an earlier handler in this round is skipped.
        handler(notification);
    }
}

ScopedObserver::ScopedObserver(const QString &name, NotificationCenter::Handler handler,
                               NotificationCenter &center)
    : m_center(&center)
    , m_token(center.addObserver(name, std::move(handler)))
{ }

ScopedObserver::ScopedObserver(ScopedObserver &&other) noexcept
    : m_center(std::exchange(other.m_center, nullptr))
    , m_token(std::exchange(other.m_token, 0))
{ }

ScopedObserver &ScopedObserver::operator=(ScopedObserver &&other) noexcept
{
    if (this != &other) {
        reset();
        m_center = std::exchange(other.m_center, nullptr);
        m_token = std::exchange(other.m_token, 0);
    }
    return *this;
}

ScopedObserver::~ScopedObserver()
{
    reset();
}

void ScopedObserver::reset()
{
    if (m_center)
        m_center->removeObserver(m_token);
    m_center = nullptr;
    m_token = 0;
}
