#include "loopback_fixtures.h"

#include "services/key_value.h"
#include "state/lifecycle.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace orvia::bench {

LoopbackProvider::LoopbackProvider(std::map<std::string, std::string> answers)
    : m_answers(std::move(answers))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The port stays 0, so bind takes a free one and getsockname below reads back which. This is
    // done before the acceptor thread starts, so port() is valid as soon as the constructor
    // returns.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0)
        std::perror("loopback provider");
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

LoopbackProvider::~LoopbackProvider()
{
    // The order matters: the flag and the shutdown end a blocked accept, and joining the acceptor
    // guarantees that no worker is added while the workers are joined.
    m_stopping = true;
    ::shutdown(m_listener, SHUT_RDWR);
    ::close(m_listener);
    m_acceptor.join();
    const std::lock_guard lock(m_lock);
    for (std::thread& worker : m_workers)
        worker.join();
}

void LoopbackProvider::acceptLoop()
{
    while (!m_stopping) {
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            return;
        const std::lock_guard lock(m_lock);
        m_workers.emplace_back([this, connection] { serve(connection); });
    }
}

void LoopbackProvider::serve(int connection)
{
    std::string head;
    char buffer[4096];
    // The blank line that ends the head may be split over two reads, so the whole text collected
    // so far is searched each time.
    while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) {
            ::close(connection);
            return;
        }
        head.append(buffer, std::size_t(got));
    }
    const std::string line = head.substr(0, head.find("\r\n"));
    // For "GET /x?user=u&action=get_series HTTP/1.1" pathAt is 4 and path is "/x". That is not
    // under /api/, so the key is what follows the 7 characters of "action=" up to the next '&' or
    // space: "get_series".
    const std::size_t pathAt = line.find(' ') + 1;
    const std::string path = line.substr(pathAt, line.find_first_of("? ", pathAt) - pathAt);
    std::string key;
    if (path.rfind("/api/", 0) == 0) {
        key = path;
    } else if (const std::size_t at = line.find("action="); at != std::string::npos) {
        key = line.substr(at + 7, line.find_first_of("& ", at) - at - 7);
    }
    // Workers look up the map without the lock, which works because it is filled before the
    // acceptor starts and not changed afterwards.
    auto it = m_answers.find(key);
    if (it == m_answers.end())
        it = m_answers.find("");
    static const std::string notFound = "{}";
    const bool found = it != m_answers.end();
    const std::string& body = found ? it->second : notFound;
    const std::string reply = std::string(found ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found")
        + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size())
        + "\r\nConnection: close\r\n\r\n";
    sendAll(connection, reply.data(), reply.size()) && sendAll(connection, body.data(), body.size());
    ::shutdown(connection, SHUT_WR);
    // Reads until the client closes its side. Closing a TCP socket with unread input can reset the
    // connection and cost the client the end of a large body.
    while (::recv(connection, buffer, sizeof buffer, 0) > 0) { }
    ::close(connection);
}

bool LoopbackProvider::sendAll(int connection, const char* data, std::size_t size)
{
    // send may take only part of the data, so the loop moves on by what was accepted. MSG_NOSIGNAL
    // turns a client that hung up into a false result instead of a SIGPIPE that would end the
    // process.
    while (size > 0) {
        const ssize_t sent = ::send(connection, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= std::size_t(sent);
    }
    return true;
}

long statusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The key must include its colon. atol skips the padding and stops at the unit, so "VmRSS:
        // 1234 kB" gives 1234.
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    }
    return -1;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

StallMeter::StallMeter()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        const qint64 now = m_clock.nsecsElapsed();
        // With the last tick at 10 ms and this one at 35 ms, the lateness is 35 - 10 - 10 = 15 ms.
        // An early tick gives a negative value, which max drops.
        m_worst = std::max(m_worst, now - m_last - 10'000'000);
        m_last = now;
    });
}

void StallMeter::start()
{
    m_clock.start();
    m_last = 0;
    m_timer.start();
}

// The stretch since the last tick counts too: work that ends the measured
// operation (a parse right before the result is handed back) delays a tick
// that would only fire after the timer has been stopped.
double StallMeter::stop()
{
    m_timer.stop();
    const qint64 now = m_clock.nsecsElapsed();
    m_worst = std::max(m_worst, now - m_last - 10'000'000);
    return double(m_worst) / 1e6;
}

// result and loop must outlive the coroutine. A std::exception becomes the error text, so done is
// set and the loop quits in that case as well. done also tells the caller about a task that
// finished before the loop was entered, when quit has no effect.
QCoro::Task<void> drive(QCoro::Task<Catalog<Channel>> task, LoadResult* result, QEventLoop* loop)
{
    try {
        result->catalog = co_await task;
    } catch (const std::exception& error) {
        result->error = QString::fromUtf8(error.what());
    }
    result->done = true;
    loop->quit();
}

QCoro::Task<void> finish(QCoro::Task<> task, bool* done, QEventLoop* loop)
{
    co_await task;
    *done = true;
    loop->quit();
}

// Sorts its own copy. An even count gives the upper of the two middle values: 1, 2, 3, 4 gives 3.
// An empty list gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

std::unique_ptr<AppState> benchAppState(
    int companionPort, const QTemporaryDir& dir, int boot, ApplicationLifecycle& lifecycle)
{
    AppState::Dependencies dependencies;
    dependencies.serviceUrl = QStringLiteral("http://127.0.0.1:%1").arg(companionPort);
    dependencies.secureBackend = std::make_shared<MemoryKeyValue>();
    dependencies.prefsPath = dir.filePath(QStringLiteral("prefs-%1.ini").arg(boot));
    dependencies.lifecycle = &lifecycle;
    dependencies.osVersion = QStringLiteral("bench");
    return std::make_unique<AppState>(std::move(dependencies), nullptr);
}

// Records the first loading period only; the sign checks ignore later ones. The connection lasts
// as long as state and holds this object and clock by address, so both must stay in place while
// state can still signal.
LoadingWindow::LoadingWindow(AppState& state, const QElapsedTimer& clock)
{
    QObject::connect(&state, &AppState::catalogStatusChanged, &state, [this, &state, &clock] {
        if (state.catalogLoading() && m_from < 0)
            m_from = clock.nsecsElapsed();
        else if (!state.catalogLoading() && m_from >= 0 && m_until < 0)
            m_until = clock.nsecsElapsed();
    });
}

std::optional<QString> missingCatalogue(const AppState& state, bool requireVisible)
{
    const int channels = requireVisible ? state.visibleCount() : state.channelCount();
    if (state.phase() == AppState::Phase::Ready && !state.catalogLoading() && state.catalogError().isEmpty()
        && channels > 0)
        return std::nullopt;
    // The text may be empty, for example when a boot is Ready without an error but has no
    // channels. Callers must test whether the optional holds a value, not whether the text is
    // empty.
    return state.phase() == AppState::Phase::Fatal ? state.fatalMessage() : state.catalogError();
}

} // namespace orvia::bench
