/*
 * Tests whether a playlist address answers, by sending one GET and timing it up to its first final
 * status. probeM3u starts a stopwatch, sends the request and suspends on a HeaderWait, which
 * watches the reply and a deadline timer and settles once. The coroutine then turns the outcome
 * into a result or an exception: a late answer or a network failure throws, while an HTTP error
 * status is returned as a message.
 */
#include "services/m3u_probe.h"

#include "core/config.h"
#include "core/errors.h"
#include "services/network_errors.h"
#include "services/reply_ptr.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QTimer>

#include <QCoroSignal>

#include <memory>

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

// A redirect status counts as followed only when it names a target: a 302 with a target is passed
// over, while a 302 without one is taken as the final answer.
bool isFollowedRedirect(const QNetworkReply& reply, int status)
{
    const bool redirectStatus
        = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    return redirectStatus && reply.attribute(QNetworkRequest::RedirectionTargetAttribute).isValid();
}

// Waits for the first final status line, the end of the reply or the limit,
// whichever comes first, and tells the waiting coroutine from the event loop
// (never from inside the reply's own signal).
class HeaderWait : public QObject {
    Q_OBJECT

public:
    HeaderWait(QNetworkReply& reply, std::chrono::milliseconds limit, const QElapsedTimer& clock)
        : m_reply(reply)
        , m_clock(clock)
    {
        connect(&reply, &QNetworkReply::metaDataChanged, this, [this] {
            const int status = m_reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status > 0 && !isFollowedRedirect(m_reply, status))
                settle(Outcome::headers);
        });
        connect(&reply, &QNetworkReply::finished, this, [this] { settle(Outcome::finished); });
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { settle(Outcome::timedOut); });
        m_deadline.start(limit);
    }

    enum class Outcome { waiting, headers, finished, timedOut };
    Outcome outcome() const { return m_outcome; }
    qint64 elapsed() const { return m_elapsed; }

Q_SIGNALS:
    void settled();

private:
    void settle(Outcome outcome)
    {
        // The first outcome wins. Later signals, such as the finished that abort() raises, find it
        // set and change nothing.
        if (m_outcome != Outcome::waiting)
            return;
        m_outcome = outcome;
        // Taken here and not when the coroutine resumes, so time spent in the event queue is not
        // counted.
        m_elapsed = m_clock.elapsed();
        m_deadline.stop();
        QMetaObject::invokeMethod(this, &HeaderWait::settled, Qt::QueuedConnection);
    }

    QNetworkReply& m_reply;
    const QElapsedTimer& m_clock;
    QTimer m_deadline;
    Outcome m_outcome = Outcome::waiting;
    qint64 m_elapsed = 0;
};

} // namespace

QCoro::Task<ConnectionResult> probeM3u(QUrl url, std::chrono::milliseconds limit)
{
    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<QNetworkAccessManager, DeleteLater> http(new QNetworkAccessManager);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString(u"Orvia/"_s + AppConfig::appVersion()));
    const ReplyPtr reply(http->get(request));
    // Declared after reply and clock, to which it keeps references, so it is destroyed before
    // them.
    HeaderWait wait(*reply, limit, clock);
    auto settled = qCoro(&wait, &HeaderWait::settled);
    co_await std::move(settled);

    const HeaderWait::Outcome outcome = wait.outcome();
    if (outcome == HeaderWait::Outcome::timedOut) {
        reply->abort();
        throw TimeoutError(u"no status line within %1 ms"_s.arg(limit.count()));
    }
    if (outcome == HeaderWait::Outcome::finished)
        throwIfNetworkError(*reply);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The body is of no interest.
    reply->abort();

    ConnectionResult result;
    result.ms = wait.elapsed();
    // For example, 403 gives the first text, 404 or 500 the second, and 200 sets ok; ms is filled
    // in for each.
    if (status == 401 || status == 403)
        result.message = u"Sağlayıcı erişime izin vermiyor (%1)"_s.arg(status);
    else if (status >= 400)
        result.message = u"Sağlayıcı hata verdi (%1)"_s.arg(status);
    else
        result.ok = true;
    co_return result;
}

} // namespace orvia

#include "m3u_probe.moc"
