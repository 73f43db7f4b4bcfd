// What an update server that never stops sending costs the update check: the time until it is
// refused and the memory it takes meanwhile (peak resident memory above what the process held
// before), while the main thread is busy elsewhere for the first half second, as it may be with
// a window to draw. The server runs on the loopback interface over plain http, the fastest way
// for it to send. No display needed.

#include "BenchmarkMain.h"
#include "Measurements.h"
#include "SilencedOutput.h"
#include "platform/core/Scheduler.h"
#include "settings/update/UpdateManifestFetcher.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
// Answers one request with a JSON body without a length that goes on until the client leaves
// (or 4 GiB have gone out), on a thread of its own.
class EndlessServer
{
public:
    EndlessServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 1);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~EndlessServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    qint64 sent() const { return m_sent; }

private:
    void serve()
    {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        char request[4096];
        (void)::recv(client, request, sizeof request, 0);
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                 "Connection: close\r\n\r\n{\"version\":\"9.0\",\"notes\":\"";
        ::send(client, head.data(), head.size(), MSG_NOSIGNAL);
        const std::string chunk(256 * 1024, 'x');
        constexpr qint64 limit = qint64(4) << 30;
        while (m_sent < limit) {
            const ssize_t written = ::send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (written <= 0)
                break;
            m_sent += written;
        }
        ::close(client);
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<qint64> m_sent {0};
    std::thread m_thread;
};

void BM_EndlessManifestIsRefused(benchmark::State &state)
{
    const SilencedOutput silenced;
    QNetworkAccessManager network;
    UpdateManifestFetcher fetcher(
        network, Scheduler::main(),
        {.timeout = std::chrono::seconds(12), .allowsPlainHttpOnLoopback = true});
    long peakAbove = 0;
    qint64 sent = 0;
    for (auto _ : state) {
        const EndlessServer server;
        resetPeakResident();
        const long before = residentKilobytes();
        bool done = false;
        bool refused = false;
        fetcher.fetch(server.address(), [&](const UpdateManifestFetcher::Result &result) {
            done = true;
            refused = std::holds_alternative<UpdateCheckFailure>(result);
        });
        // The request goes out, then the main thread does other work.
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        peakAbove = std::max(peakAbove, peakResidentSinceReset() - before);
        sent = std::max(sent, server.sent());
        if (!refused)
            state.SkipWithError("the endless manifest was taken");
    }
    state.counters["peak_rss_above_start_MB"] = double(peakAbove) / 1024.0;
    state.counters["bytes_sent_by_server_MB"] = double(sent) / (1024.0 * 1024.0);
}
} // namespace

BENCHMARK(BM_EndlessManifestIsRefused)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    return runBenchmarks(argc, argv);
}
