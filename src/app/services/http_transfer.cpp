#include "services/http_transfer.h"

#include "core/errors.h"
#include "core/logging.h"
#include "services/load_cancel.h"
#include "services/network_errors.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <new>

namespace orvia {

namespace {

// An announced length is only a hint (a provider may announce far more than
// it sends): never reserve more than this up front. Bodies beyond it grow by
// doubling as their bytes arrive.
constexpr qint64 MaxAnnouncedReserve = qint64(64) << 20;
// Bytes copied per turn of the event loop. Copying into fresh memory costs
// about 0.7 ms per MB; a turn of 2 MB keeps the thread free for timers and
// input however fast the answer arrives.
constexpr qint64 MaxBytesPerTurn = qint64(2) << 20;

bool isRedirectStatus(int status)
{
    return status >= 300 && status < 400;
}

} // namespace

HttpTransfer::HttpTransfer(QNetworkAccessManager& http, const QUrl& url, std::chrono::milliseconds limit,
    qint64 maxBodyBytes, QObject* parent)
    : QObject(parent)
    , m_url(url)
    , m_limit(limit)
    , m_maxBody(maxBodyBytes)
{
    m_reply = http.get(QNetworkRequest(url));
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpTransfer::reserveAnnounced);
    // Bytes that arrived before a redirect belong to the redirecting answer,
    // and so does its announced length.
    connect(m_reply, &QNetworkReply::redirected, this, [this] {
        m_body.clear();
        m_announced = -1;
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpTransfer::receive);
    connect(m_reply, &QNetworkReply::finished, this, &HttpTransfer::complete);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        if (m_reply)
            m_reply->abort();
    });
    m_deadline.start(limit);
    if (m_reply->isFinished())
        QMetaObject::invokeMethod(this, &HttpTransfer::complete, Qt::QueuedConnection);
}

HttpTransfer::~HttpTransfer()
{
    if (!m_reply)
        return;
    disconnect(m_reply, nullptr, this, nullptr);
    if (m_reply->isRunning())
        m_reply->abort();
    m_reply->deleteLater();
}

void HttpTransfer::throwIfTransportFailed() const
{
    if (m_timedOut) {
        throw TimeoutError(QStringLiteral("no complete answer within %1 ms (%2)")
                               .arg(m_limit.count())
                               .arg(redactUrl(m_url)));
    }
    if (m_failure == Failure::tooLarge) {
        throw FormatError(
            QStringLiteral("answer larger than %1 bytes (%2)").arg(m_maxBody).arg(redactUrl(m_url)));
    }
    if (m_failure == Failure::outOfMemory)
        throw FormatError(QStringLiteral("no memory for the answer (%1)").arg(redactUrl(m_url)));
    if (!m_reply)
        throw SocketError(QStringLiteral("request dropped (%1)").arg(redactUrl(m_url)));
    throwIfNetworkError(*m_reply);
    if (bodyLengthMismatch()) {
        throw SocketError(QStringLiteral("answer of %1 bytes where %2 were announced (%3)")
                              .arg(m_body.size())
                              .arg(m_announced)
                              .arg(redactUrl(m_url)));
    }
}

// Qt can end a reply without an error although the connection broke before
// the announced length arrived (and it may resend the request, adding bytes);
// a body of another length than announced is a broken transfer. Compressed
// answers announce their compressed length, so they are left out.
bool HttpTransfer::bodyLengthMismatch() const
{
    if (status() != 200 || m_reply->hasRawHeader("Content-Encoding"))
        return false;
    return m_announced >= 0 && m_announced != m_body.size();
}

int HttpTransfer::status() const
{
    return m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

QByteArray HttpTransfer::takeBody()
{
    if (m_body.capacity() - m_body.size() < BodyPadding)
        m_body.reserve(m_body.size() + BodyPadding);
    return std::exchange(m_body, QByteArray());
}

void HttpTransfer::abort()
{
    if (m_reply && m_reply->isRunning())
        m_reply->abort();
}

void HttpTransfer::reserveAnnounced()
{
    if (m_failure != Failure::none)
        return;
    if (isRedirectStatus(status())) {
        m_body.clear();
        m_announced = -1;
        return;
    }
    bool known = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    m_announced = known ? length : -1;
    if (!known)
        return;
    if (length > m_maxBody) {
        fail(Failure::tooLarge);
        return;
    }
    if (length <= m_body.size())
        return;
    try {
        ensureRoom(qsizetype(std::min(length, MaxAnnouncedReserve)) - m_body.size());
    } catch (const std::bad_alloc&) {
        fail(Failure::outOfMemory);
    }
}

// Grows by doubling, but never past the cap (plus the padding the parsers
// read into).
void HttpTransfer::ensureRoom(qsizetype bytes)
{
    const qsizetype needed = m_body.size() + bytes + BodyPadding;
    if (needed <= m_body.capacity())
        return;
    const qsizetype ceiling = qsizetype(std::max<qint64>(m_maxBody, 0)) + BodyPadding;
    m_body.reserve(std::max(needed, std::min(m_body.capacity() * 2, ceiling)));
}

// Runs in the reply's own signals: nothing may escape from here, so a failed
// allocation ends the transfer like any other failure.
void HttpTransfer::receive()
{
    m_receiveQueued = false;
    if (!m_reply || m_finished)
        return;
    if (m_failure != Failure::none) {
        finishIfDone();
        return;
    }
    try {
        if (isRedirectStatus(status())) {
            // Under load Qt can hand out the body of an answer it is about to
            // follow; it is not part of the transfer.
            (void)m_reply->readAll();
            return;
        }
        if (!readTurn())
            return;
    } catch (const std::bad_alloc&) {
        fail(Failure::outOfMemory);
        return;
    }
    if (m_reply->bytesAvailable() > 0) {
        if (!m_receiveQueued) {
            m_receiveQueued = true;
            QMetaObject::invokeMethod(this, &HttpTransfer::receive, Qt::QueuedConnection);
        }
        return;
    }
    finishIfDone();
}

// Copies what the reply holds straight behind the bytes received so far, at
// most MaxBytesPerTurn at a time; the rest follows on the next turn. False
// when the body passed the cap (the transfer has failed).
bool HttpTransfer::readTurn()
{
    qint64 budget = MaxBytesPerTurn;
    for (qint64 available = m_reply->bytesAvailable(); available > 0 && budget > 0;
         available = m_reply->bytesAvailable()) {
        const qint64 wanted = std::min(available, budget);
        if (m_body.size() + wanted > m_maxBody) {
            fail(Failure::tooLarge);
            return false;
        }
        ensureRoom(qsizetype(wanted));
        const qsizetype before = m_body.size();
        m_body.resize(before + qsizetype(wanted));
        const qint64 got = m_reply->read(m_body.data() + before, wanted);
        m_body.resize(before + qsizetype(std::max<qint64>(got, 0)));
        if (got <= 0)
            break;
        budget -= got;
    }
    return true;
}

void HttpTransfer::complete()
{
    if (m_replyFinished)
        return;
    m_replyFinished = true;
    m_deadline.stop();
    receive();
}

void HttpTransfer::finishIfDone()
{
    if (!m_replyFinished || m_finished)
        return;
    m_finished = true;
    Q_EMIT finished();
}

// Drops what arrived and aborts; the abort finishes the reply at once (or it
// had finished already), which finishes the transfer.
void HttpTransfer::fail(Failure failure)
{
    m_failure = failure;
    m_body = QByteArray();
    m_announced = -1;
    qCWarning(lcHttp) << (failure == Failure::tooLarge ? "answer too large:" : "no memory for the answer:")
                      << redactUrl(m_url);
    if (m_reply && m_reply->isRunning())
        m_reply->abort();
    finishIfDone();
}

// ---- TransferGroup -----------------------------------------------------

TransferGroup::TransferGroup(Judge judge, const std::shared_ptr<LoadCancel>& cancel, QObject* parent)
    : QObject(parent)
    , m_judge(std::move(judge))
{
    if (!cancel)
        return;
    const auto cancelled
        = [this] { failWith(std::make_exception_ptr(CancelledError(QStringLiteral("load cancelled")))); };
    if (cancel->cancelled()) {
        cancelled();
        return;
    }
    // The connection ends with the group, so a later cancel() finds nobody.
    connect(cancel.get(), &LoadCancel::cancelRequested, this, cancelled);
}

TransferGroup::~TransferGroup() = default;

HttpTransfer& TransferGroup::add(
    QNetworkAccessManager& http, const QUrl& url, std::chrono::milliseconds limit, qint64 maxBodyBytes)
{
    auto transfer = std::make_unique<HttpTransfer>(http, url, limit, maxBodyBytes);
    HttpTransfer* raw = transfer.get();
    connect(raw, &HttpTransfer::finished, this, [this, raw] { transferFinished(raw); });
    m_transfers.push_back(std::move(transfer));
    // A group cancelled before this transfer began stops it at once.
    if (m_settled)
        raw->abort();
    return *raw;
}

QCoro::Task<void> TransferGroup::settle()
{
    if (!m_signalled) {
        auto signalled = qCoro(this, &TransferGroup::settled);
        co_await signalled;
    }
    if (m_error)
        std::rethrow_exception(m_error);
}

void TransferGroup::transferFinished(HttpTransfer* transfer)
{
    if (m_settled)
        return;
    try {
        m_judge(*transfer);
    } catch (...) {
        failWith(std::current_exception());
        return;
    }
    if (std::all_of(m_transfers.begin(), m_transfers.end(), [](const auto& t) { return t->isFinished(); }))
        markSettled();
}

void TransferGroup::failWith(std::exception_ptr error)
{
    if (m_settled)
        return;
    m_error = std::move(error);
    markSettled();
    // Aborting finishes them at once; they find the group settled.
    for (const auto& transfer : m_transfers)
        transfer->abort();
}

void TransferGroup::markSettled()
{
    m_settled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_signalled = true;
            Q_EMIT settled();
        },
        Qt::QueuedConnection);
}

} // namespace orvia
