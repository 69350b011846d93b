#pragma once

#include "services/image_cache.h"
#include "services/image_decode.h"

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
class QLoggingCategory;

namespace orvia {

class LoadCancel;
using LoggingCategory = const QLoggingCategory& (*)();

// Pictures from the provider's addresses (channel logos, posters):
// downloaded, decoded on a worker at the size the kind's rule gives for the
// size asked for, kept in an ImageCache. Requests for the same address and
// size share one download; a request withdrawn before its picture arrives is
// dropped, and a download nobody waits for any more is aborted (a list
// scrolled past its rows). Downloads wait in a queue, the newest request
// first, so the rows on screen are served before rows already scrolled away.
// A picture that failed is not asked for again for a while.
//
// Thread affinity: the thread that made it (the UI thread); every call but
// cached() comes from there. Other threads reach it with queued calls.
class ImageLoader : public QObject {
    Q_OBJECT

public:
    // The defaults suit channel logos (a few kilobytes each); posters pass their own.
    struct Limits {
        // From the request to the last byte, queueing not included.
        std::chrono::milliseconds timeLimit = std::chrono::seconds(10);
        qint64 maxBodyBytes = qint64(3) << 20;
        qsizetype cacheBytes = qsizetype(40) << 20;
        int maxConcurrentDownloads = 6;
        // How long a failed address is answered with a failure at once.
        std::chrono::milliseconds retryFailedAfter = std::chrono::minutes(5);
    };

    // What sets one kind of picture apart besides its limits.
    struct Kind {
        DecodeSize decodeSize;
        LoggingCategory category;
        // Names the picture in log lines: "logo", "poster".
        QString noun;
    };

    // Called with the picture, or a null image when there is none (a dead
    // address, a time-out, a body that is not an image or is too large).
    using Done = std::function<void(const QImage&)>;
    // 0 means: answered already, nothing to withdraw.
    using Ticket = quint64;

    ImageLoader(Kind kind, Limits limits, QObject* parent = nullptr);
    ~ImageLoader() override;

    // Asks for the picture at url decoded for size. A picture in
    // the cache or a remembered failure is answered before this returns;
    // anything else later, from the event loop. `done` is called at most
    // once, never after withdraw().
    Ticket request(const QUrl& url, QSize size, Done done);
    void withdraw(Ticket ticket);
    // The picture when it is in the cache (marked as just used), else a null
    // image; starts nothing. The one call any thread may make.
    QImage cached(const QUrl& url, QSize size);

    const Limits& limits() const { return m_limits; }
    const ImageCache& cache() const { return m_cache; }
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
        ImageKey key;
        std::vector<Waiter> waiters;
        std::shared_ptr<LoadCancel> cancel;
        bool started = false;
    };

    bool failedRecently(const ImageKey& key);
    void rememberFailure(const ImageKey& key);
    void startQueued();
    QCoro::Task<> run(std::shared_ptr<Job> job);
    QCoro::Task<QImage> fetch(ImageKey key, std::shared_ptr<LoadCancel> cancel);

    Kind m_kind;
    Limits m_limits;
    std::unique_ptr<QNetworkAccessManager> m_http;
    ImageCache m_cache;
    QHash<ImageKey, std::shared_ptr<Job>> m_jobs;
    // Keys of jobs not started yet, oldest first; the newest starts next.
    std::vector<ImageKey> m_queue;
    QHash<Ticket, ImageKey> m_tickets;
    QHash<ImageKey, QDeadlineTimer> m_failures;
    Ticket m_lastTicket = 0;
    int m_running = 0;
    int m_downloadsStarted = 0;
};

} // namespace orvia
