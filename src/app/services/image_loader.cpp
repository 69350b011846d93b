/*
 * Carries a picture request from address to callback. request() answers at once from a remembered
 * failure or the cache, or adds the caller as a waiter to a job keyed by address and size.
 * startQueued() hands jobs to run() while slots are free; run() awaits fetch(), records the
 * outcome, answers the waiters and refills the slot. The job tables and counters have no lock, so
 * they rely on staying on the loader's own thread, while decoding goes to a worker.
 */
#include "services/image_loader.h"

#include "core/errors.h"
#include "core/logging.h"
#include "services/detached.h"
#include "services/http_transfer.h"
#include "services/load_cancel.h"
#include "services/worker.h"

#include <QNetworkAccessManager>
#include <QPointer>

#include <algorithm>

namespace orvia {

namespace {

// Remembered failures past this many are forgotten all at once: a list of
// dead addresses must not grow without end.
constexpr qsizetype MaxRememberedFailures = 4096;

// Transport errors are raised first, so the range check sees a real status: 204 passes, 304 and
// 404 raise SocketError.
void judgeAnswer(const HttpTransfer& transfer)
{
    transfer.throwIfTransportFailed();
    const int status = transfer.status();
    if (status < 200 || status >= 300)
        throw SocketError(QStringLiteral("HTTP %1 from %2").arg(status).arg(redactUrl(transfer.url())));
}

bool isFetchable(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

ImageLoader::ImageLoader(Kind kind, Limits limits, QObject* parent)
    : QObject(parent)
    , m_kind(std::move(kind))
    , m_limits(limits)
    , m_http(std::make_unique<QNetworkAccessManager>())
    , m_cache(limits.cacheBytes)
{
    // Follows redirects from http to https but refuses those from https down to http.
    m_http->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

ImageLoader::~ImageLoader()
{
    // Running downloads end with CancelledError; their coroutines find the
    // loader gone and stop.
    for (const auto& job : std::as_const(m_jobs)) {
        // Null until startQueued() starts the job, so queued jobs have nothing to cancel.
        if (job->cancel)
            job->cancel->cancel();
    }
}

ImageLoader::Ticket ImageLoader::request(const QUrl& url, QSize size, Done done)
{
    const ImageKey key { url.toString(QUrl::FullyEncoded), size };
    if (!isFetchable(url) || failedRecently(key)) {
        done(QImage());
        return 0;
    }
    if (const QImage cached = m_cache.find(key); !cached.isNull()) {
        done(cached);
        return 0;
    }
    // Incremented before use, so the first ticket is 1 and 0 stays free to mean "answered
    // already".
    const Ticket ticket = ++m_lastTicket;
    m_tickets.insert(ticket, key);
    // operator[] adds a null entry for a new key, which marks the job as still to be made. A
    // request that joins an existing job does not move its key in the queue.
    std::shared_ptr<Job>& job = m_jobs[key];
    if (!job) {
        job = std::make_shared<Job>();
        job->key = key;
        m_queue.push_back(key);
    }
    job->waiters.push_back({ ticket, std::move(done) });
    startQueued();
    return ticket;
}

QImage ImageLoader::cached(const QUrl& url, QSize size)
{
    return m_cache.find({ url.toString(QUrl::FullyEncoded), size });
}

void ImageLoader::withdraw(Ticket ticket)
{
    const auto found = m_tickets.constFind(ticket);
    if (found == m_tickets.constEnd())
        return;
    // Copies, key and job both: their entries are erased below.
    const ImageKey key = *found; // NOLINT(performance-unnecessary-copy-initialization)
    m_tickets.erase(found);
    const auto jobIt = m_jobs.constFind(key);
    if (jobIt == m_jobs.constEnd())
        return;
    const std::shared_ptr<Job> job = *jobIt; // NOLINT(performance-unnecessary-copy-initialization)
    std::erase_if(job->waiters, [ticket](const Waiter& waiter) { return waiter.ticket == ticket; });
    if (!job->waiters.empty())
        return;
    if (job->started) {
        // Forgotten at once: a new request for the same picture (the list
        // scrolled back) starts a download of its own instead of joining
        // one that ends in CancelledError.
        m_jobs.remove(key);
        // The download keeps its slot in m_running until run() resumes and counts it down.
        job->cancel->cancel();
        return;
    }
    std::erase(m_queue, key);
    m_jobs.remove(key);
}

// Also drops the entry once its time is up, so an expired address may be tried again.
bool ImageLoader::failedRecently(const ImageKey& key)
{
    const auto found = m_failures.constFind(key);
    if (found == m_failures.constEnd())
        return false;
    if (!found->hasExpired())
        return true;
    m_failures.erase(found);
    return false;
}

void ImageLoader::rememberFailure(const ImageKey& key)
{
    // With 4096 failures held, the next one empties the table and becomes its only entry.
    if (m_failures.size() >= MaxRememberedFailures)
        m_failures.clear();
    m_failures.insert(key, QDeadlineTimer(m_limits.retryFailedAfter));
}

void ImageLoader::startQueued()
{
    // Takes from the back: with one slot free and A, B, C queued in that order, C starts while A
    // and B wait.
    while (m_running < m_limits.maxConcurrentDownloads && !m_queue.empty()) {
        const ImageKey key = m_queue.back();
        m_queue.pop_back();
        const std::shared_ptr<Job> job = m_jobs.value(key);
        if (!job)
            continue;
        job->started = true;
        job->cancel = LoadCancel::make();
        // Counted before run() is called, because a QCoro task starts executing at once and run()
        // does the counting down.
        ++m_running;
        ++m_downloadsStarted;
        startDetached(this, run(job), m_kind.category, m_kind.noun + QStringLiteral(" download"));
    }
}

QCoro::Task<> ImageLoader::run(std::shared_ptr<Job> job)
{
    QPointer<ImageLoader> self(this);
    QImage image;
    bool cancelled = false;
    try {
        auto fetched = fetch(job->key, job->cancel);
        image = co_await fetched;
    } catch (const CancelledError&) {
        cancelled = true;
    } catch (...) {
        qCWarning(m_kind.category).noquote()
            << QStringLiteral("%1 %2 not shown: %3")
                   .arg(m_kind.noun, redactUrl(job->key.url), errorText(std::current_exception()));
    }
    // The loader may have been destroyed during the wait; past this point members are touched, so
    // the coroutine must stop here.
    if (!self)
        co_return;
    --m_running;
    // After a withdrawal, a newer job may sit under the same key. Comparing the pointers keeps
    // this older run from erasing it.
    if (const auto current = m_jobs.constFind(job->key); current != m_jobs.constEnd() && *current == job)
        m_jobs.erase(current);
    // Stored before the waiters are called, so a callback asking for the same picture again is
    // answered from the cache or the failure table. A cancelled download is no failure and leaves
    // the address free to be retried.
    if (!image.isNull())
        m_cache.insert(job->key, image);
    else if (!cancelled)
        rememberFailure(job->key);
    // Waiters may withdraw or ask again from inside their callback.
    const std::vector<Waiter> waiters = std::move(job->waiters);
    for (const Waiter& waiter : waiters)
        m_tickets.remove(waiter.ticket);
    for (const Waiter& waiter : waiters)
        waiter.done(image);
    startQueued();
}

QCoro::Task<QImage> ImageLoader::fetch(ImageKey key, std::shared_ptr<LoadCancel> cancel)
{
    // The key holds the fully encoded form made in request(), so it can be parsed strictly.
    const QUrl url(key.url, QUrl::StrictMode);
    qCDebug(m_kind.category) << "GET" << redactUrl(url);
    TransferGroup group(judgeAnswer, cancel);
    group.add(*m_http, url, m_limits.timeLimit, m_limits.maxBodyBytes);
    auto settled = group.settle();
    co_await settled;
    // The lambda captures its own body, size, rule and flag, so the worker never reaches into the
    // loader.
    auto decoded = onWorker(
        [body = group.at(0).takeBody(), size = key.size, rule = m_kind.decodeSize, flag = cancel->flag()]() {
            throwIfCancelled(flag);
            return decodeImage(body, size, rule);
        });
    QImage image = co_await decoded;
    // A cancel can arrive while the worker is decoding; this second check keeps that picture from
    // being returned and cached.
    throwIfCancelled(cancel->flag());
    co_return image;
}

} // namespace orvia
