#pragma once

#include <QObject>

#include <csignal>
#include <initializer_list>
#include <vector>

class QSocketNotifier;

// Turns Unix signals into a Qt signal on the main thread (through a self-pipe), so a
// termination request runs the normal shutdown instead of killing the process mid-write.
class UnixSignalWatcher : public QObject
{
    Q_OBJECT
public:
    explicit UnixSignalWatcher(std::initializer_list<int> signals, QObject *parent = nullptr);
    ~UnixSignalWatcher() override;

Q_SIGNALS:
    void signalReceived(int signal);

private:
    static void handle(int signal);

    QSocketNotifier *m_notifier = nullptr;
    std::vector<int> m_signals;
};
