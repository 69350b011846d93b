#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace orvia {

class LoadCancel;

// Spare capacity kept behind every received body: the JSON parser reads up to
// this many bytes past the end, so bodies are parsed where they were received.
inline constexpr qsizetype BodyPadding = 64;

// The largest answer a provider may send, unless a caller's limits say
// otherwise: ten times the largest catalogue seen, far below what would
// exhaust a desktop's memory.
inline constexpr qint64 DefaultMaxBodyBytes = qint64(512) << 20;

// One HTTP GET whose body is read into one growing buffer while it arrives
// (no final copy of a 100 MB answer, and never more than a few MB copied in
// one turn of the event loop), under a total time limit: the limit counts
// from the request to the last byte, unlike Qt's transfer time-out, which
// only measures silence. The body may not grow past a size cap: a transfer
// that announces or sends more is aborted and fails with FormatError, and so
// does one whose buffer cannot be allocated.
//
// Thread affinity: the thread that creates it (the UI thread), whose event
// loop must run.
class HttpTransfer : public QObject {
    Q_OBJECT

public:
    HttpTransfer(QNetworkAccessManager& http, const QUrl& url, std::chrono::milliseconds limit,
        qint64 maxBodyBytes = DefaultMaxBodyBytes, QObject* parent = nullptr);
    ~HttpTransfer() override;

    bool isFinished() const { return m_finished; }
    // After finished(): raises TimeoutError when the limit passed, FormatError
    // for a body past the cap or out of memory, else the kind
    // throwIfNetworkError gives, and SocketError for a body whose length
    // differs from the announced one; returns when an HTTP status arrived.
    void throwIfTransportFailed() const;
    // The HTTP status, 0 when none arrived.
    int status() const;
    // The received body, with at least BodyPadding bytes of spare capacity.
    QByteArray takeBody();
    // Bytes reserved for the body so far (received or not).
    qsizetype bodyCapacity() const { return m_body.capacity(); }
    const QUrl& url() const { return m_url; }
    void abort();

Q_SIGNALS:
    void finished();

private:
    enum class Failure { none, tooLarge, outOfMemory };

    bool bodyLengthMismatch() const;
    void reserveAnnounced();
    void receive();
    bool readTurn();
    void complete();
    void finishIfDone();
    void ensureRoom(qsizetype bytes);
    void fail(Failure failure);

    QUrl m_url;
    std::chrono::milliseconds m_limit;
    qint64 m_maxBody;
    Failure m_failure = Failure::none;
    QPointer<QNetworkReply> m_reply; // owned; the manager may delete it first
    QTimer m_deadline;
    QByteArray m_body;
    bool m_timedOut = false;
    qint64 m_announced = -1; // Content-Length of the answer after the last redirect; -1 when unknown
    bool m_replyFinished = false; // the reply is done; its last bytes may still be waiting
    bool m_receiveQueued = false;
    bool m_finished = false; // every byte is in m_body
};

// Transfers that succeed or fail together: settled when all have finished,
// or as soon as one fails, which aborts the others. `judge` decides what
// failed: it raises the error of a finished transfer and returns for a good
// one. A LoadCancel handed to the group settles it with CancelledError when
// cancelled, aborting every transfer at once.
//
// Thread affinity: as HttpTransfer.
class TransferGroup : public QObject {
    Q_OBJECT

public:
    using Judge = std::function<void(const HttpTransfer&)>;

    explicit TransferGroup(
        Judge judge, const std::shared_ptr<LoadCancel>& cancel = {}, QObject* parent = nullptr);
    ~TransferGroup() override;

    // Starts a transfer at once.
    HttpTransfer& add(QNetworkAccessManager& http, const QUrl& url, std::chrono::milliseconds limit,
        qint64 maxBodyBytes = DefaultMaxBodyBytes);
    HttpTransfer& at(std::size_t index) { return *m_transfers.at(index); }

    // Completes when settled; raises the first failure. Await it from the
    // coroutine that owns the group, so the group outlives the wait.
    QCoro::Task<void> settle();

Q_SIGNALS:
    // Queued after the last transfer finished, so that whoever awaits it is
    // not resumed inside a reply's own signal.
    void settled();

private:
    void transferFinished(HttpTransfer* transfer);
    void failWith(std::exception_ptr error);
    void markSettled();

    Judge m_judge;
    std::vector<std::unique_ptr<HttpTransfer>> m_transfers;
    std::exception_ptr m_error;
    bool m_settled = false;
    bool m_signalled = false;
};

} // namespace orvia
