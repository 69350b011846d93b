#pragma once

#include "services/logo_cache.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QNetworkAccessManager;

namespace orvia {

class LoadCancel;

// Channel logos from the provider's addresses: downloaded, decoded on a
// worker at the size asked for, kept in a LogoCache. Requests for the same
// address and size share one download; a request withdrawn before its logo
// arrives is dropped, and a download nobody waits for any more is aborted
// (a list scrolled past its rows). Downloads wait in a queue, the newest
// request first, so the rows on screen are served before rows already
// scrolled away. A logo that failed is not asked for again for a while.
//
// Thread affinity: the thread that made it (the UI thread); every call comes
// from there. Other threads reach it with queued calls.
class LogoLoader : public QObject {
    Q_OBJECT

public:
    struct Limits {
        // From the request to the last byte, queueing not included.
        std::chrono::milliseconds timeLimit = std::chrono::seconds(10);
        // A logo is a few kilobytes; a body past this is no logo.
        qint64 maxBodyBytes = qint64(3) << 20;
        // About 1 500 tiles of 42 points at a pixel ratio of 2.
        qsizetype cacheBytes = qsizetype(40) << 20;
        int maxConcurrentDownloads = 6;
        // How long a failed address is answered with a failure at once.
        std::chrono::milliseconds retryFailedAfter = std::chrono::minutes(5);
    };

    // Called with the picture, or a null image when there is none (a dead
    // address, a time-out, a body that is not an image or is too large).
    using Done = std::function<void(const QImage&)>;
    // 0 means: answered already, nothing to withdraw.
    using Ticket = quint64;

    explicit LogoLoader(QObject* parent = nullptr);
    LogoLoader(Limits limits, QObject* parent = nullptr);
    ~LogoLoader() override;

    // Asks for the logo at url fitted into size (see decodeLogo). A logo in
    // the cache or a remembered failure is answered before this returns;
    // anything else later, from the event loop. `done` is called at most
    // once, never after withdraw().
    Ticket request(const QUrl& url, QSize size, Done done);
    void withdraw(Ticket ticket);

    const Limits& limits() const { return m_limits; }
    const LogoCache& cache() const { return m_cache; }
    // Downloads started since the loader was made.
    int downloadsStarted() const { return m_downloadsStarted; }
    int downloadsRunning() const { return m_running; }
    int waiting() const { return int(m_tickets.size()); }

private:
    struct Waiter {
        Ticket ticket;
        Done done;
    };
    struct Job {
        LogoKey key;
        std::vector<Waiter> waiters;
        std::shared_ptr<LoadCancel> cancel;
        bool started = false;
    };

    bool failedRecently(const LogoKey& key);
    void rememberFailure(const LogoKey& key);
    void startQueued();
    QCoro::Task<> run(std::shared_ptr<Job> job);
    QCoro::Task<QImage> fetch(LogoKey key, std::shared_ptr<LoadCancel> cancel);

    Limits m_limits;
    std::unique_ptr<QNetworkAccessManager> m_http;
    LogoCache m_cache;
    QHash<LogoKey, std::shared_ptr<Job>> m_jobs;
    // Keys of jobs not started yet, oldest first; the newest starts next.
    std::vector<LogoKey> m_queue;
    QHash<Ticket, LogoKey> m_tickets;
    QHash<LogoKey, QDeadlineTimer> m_failures;
    Ticket m_lastTicket = 0;
    int m_running = 0;
    int m_downloadsStarted = 0;
};

} // namespace orvia
