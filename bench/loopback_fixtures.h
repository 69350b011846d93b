#pragma once

// Fixtures the loading benchmarks share: a loopback HTTP server on threads of
// its own, the UI-thread stall meter, peak-memory readings, and drivers that
// run a load or a boot to its end on the calling thread's event loop.

#include "core/models.h"
#include "state/app_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoroTask>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvia {
class ApplicationLifecycle;
}

namespace orvia::bench {

// A small HTTP/1.1 server on its own threads, so that serving 35 MB does not
// run on the thread whose stalls are measured. Answers a path under /api/ by
// the path itself (the companion service), any other request by its "action"
// parameter ("" for none), and closes each connection after one answer. A
// request it has no answer for gets 404.
class LoopbackProvider {
public:
    explicit LoopbackProvider(std::map<std::string, std::string> answers);
    ~LoopbackProvider();

    int port() const { return m_port; }

private:
    void acceptLoop();
    void serve(int connection);
    static bool sendAll(int connection, const char* data, std::size_t size);

    std::map<std::string, std::string> m_answers;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping { false };
    std::thread m_acceptor;
    std::mutex m_lock;
    std::vector<std::thread> m_workers;
};

// kB values of /proc/self/status lines ("VmHWM:", "VmRSS:").
long statusKb(const char* key);
// Makes VmHWM start again from the current resident size (Linux 4.0 and later).
void resetPeak();

// The UI thread's lateness: how much later than its 10 ms interval a
// precise timer fires while the load runs.
class StallMeter {
public:
    StallMeter();
    void start();
    // The worst lateness in milliseconds.
    double stop();

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

struct LoadResult {
    Catalog<Channel> catalog; // kept until the stall measurement has ended
    bool done = false;
    QString error;
};

// Awaits a load into result, then quits loop.
QCoro::Task<void> drive(QCoro::Task<Catalog<Channel>> task, LoadResult* result, QEventLoop* loop);
// Awaits task, sets done, then quits loop.
QCoro::Task<void> finish(QCoro::Task<> task, bool* done, QEventLoop* loop);

// Runs the event loop until ready() holds, at most limitMs milliseconds.
template <typename Ready> bool spinUntil(Ready ready, int limitMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!ready() && waited.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return ready();
}

double median(std::vector<double> values);

// A fresh AppState for one boot against the loopback companion service on
// companionPort: memory secure storage (so every boot registers anew), the
// preferences in a file of its own in dir, the given lifecycle.
std::unique_ptr<AppState> benchAppState(
    int companionPort, const QTemporaryDir& dir, int boot, ApplicationLifecycle& lifecycle);

// When catalogLoading turned true and when it turned false again, in
// nanoseconds of the clock; -1 until seen.
class LoadingWindow {
public:
    LoadingWindow(AppState& state, const QElapsedTimer& clock);
    bool ended() const { return m_until >= 0; }
    double milliseconds() const { return double(m_until - m_from) / 1e6; }

private:
    qint64 m_from = -1;
    qint64 m_until = -1;
};

// Why the boot did not end with a loaded catalogue of at least one channel
// (visible ones when requireVisible); none when it did.
std::optional<QString> missingCatalogue(const AppState& state, bool requireVisible);

} // namespace orvia::bench
