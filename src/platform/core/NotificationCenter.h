#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <map>
#include <mutex>

struct Notification
{
    QString name;
    QVariant object;
    QVariantMap userInfo;
};

// Broadcasts named notifications. Observers always run on the main thread: a post from the main
// thread reaches them before post() returns, a post from any other thread is queued to it.
class NotificationCenter
{
public:
    using Token = quint64;
    using Handler = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    void post(const QString &name, const QVariant &object = {}, const QVariantMap &userInfo = {});
    Token addObserver(const QString &name, Handler handler);
    void removeObserver(Token token);

private:
    void deliver(const Notification &notification);

    struct Observer
    {
        QString name;
        Handler handler;
    };

    std::mutex m_mutex;
    Token m_lastToken = 0;
    std::map<Token, Observer> m_observers;
};

// Removes its observer when it goes away.
class ScopedObserver
{
public:
    ScopedObserver() = default;
    ScopedObserver(const QString &name, NotificationCenter::Handler handler,
                   NotificationCenter &center = NotificationCenter::defaultCenter());
    ScopedObserver(ScopedObserver &&other) noexcept;
    ScopedObserver &operator=(ScopedObserver &&other) noexcept;
    ScopedObserver(const ScopedObserver &) = delete;
    ScopedObserver &operator=(const ScopedObserver &) = delete;
    ~ScopedObserver();

    void reset();

private:
    NotificationCenter *m_center = nullptr;
    NotificationCenter::Token m_token = 0;
};
