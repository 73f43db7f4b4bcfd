#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

// Changes on their way to the history that have not reached its queues yet: a copy still being
// read or built, an edit still being read back from the editor. Each is announced and held by a
// ticket until it is handed over or given up, so that quitting can wait for it. Thread-safe.
class PendingChanges
{
    struct State;

public:
    // Holds one announced change; letting it go (on any thread) ends it.
    class Ticket
    {
    public:
        Ticket() = default;
        Ticket(Ticket &&other) noexcept;
        Ticket &operator=(Ticket &&other) noexcept;
        ~Ticket();
        Ticket(const Ticket &) = delete;
        Ticket &operator=(const Ticket &) = delete;

    private:
        friend class PendingChanges;
        Ticket(std::shared_ptr<State> state, quint64 id);
        void release();

        std::shared_ptr<State> m_state;
        quint64 m_id = 0;
    };

    PendingChanges();
    ~PendingChanges();
    PendingChanges(const PendingChanges &) = delete;
    PendingChanges &operator=(const PendingChanges &) = delete;

    // what names the change for the log ("a copy in progress").
    Ticket announce(const QString &what);
    // Waits until no announced change is left, or until the deadline. On the thread of the
    // application's event loop that loop's events (not the user's input) keep running meanwhile,
    // since that is where such changes are handed over. Returns whether none is left.
    bool waitUntilNone(std::chrono::steady_clock::time_point deadline);
    // What is still on its way, in the order announced.
    QStringList pending() const;

private:
    const std::shared_ptr<State> m_state;
};
