/*
 * Serves scripted answers over loopback HTTP or TLS, driven by the event loop of the thread that
 * owns the server. Each accepted socket gets a FixtureConnection, which buffers incoming bytes,
 * cuts one request at a time from the front, has the server record it and choose a response, then
 * writes that response in steps as the socket drains. While an answer is under way later bytes
 * only pile up in the buffer, and finishing the answer either closes the connection or resumes
 * parsing. Connections read the server's scripts, handler and keep-alive setting directly, so a
 * change made between requests affects connections that are already open.
 */
#include "fixture_http_server.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace orvia::testing {

namespace {

// Stop reading a request head beyond this: nothing a test sends is that large.
constexpr qsizetype MaxHeadSize = 1024 * 1024;
// Body bytes queued in the socket before the server waits for it to drain.
constexpr qint64 HighWater = 1024 * 1024;

QByteArray reasonPhrase(int status)
{
    static const QHash<int, QByteArray> phrases {
        { 200, "OK" },
        { 201, "Created" },
        { 204, "No Content" },
        { 301, "Moved Permanently" },
        { 302, "Found" },
        { 304, "Not Modified" },
        { 400, "Bad Request" },
        { 401, "Unauthorized" },
        { 403, "Forbidden" },
        { 404, "Not Found" },
        { 409, "Conflict" },
        { 422, "Unprocessable Entity" },
        { 429, "Too Many Requests" },
        { 431, "Request Header Fields Too Large" },
        { 500, "Internal Server Error" },
        { 501, "Not Implemented" },
        { 502, "Bad Gateway" },
        { 503, "Service Unavailable" },
        { 504, "Gateway Timeout" },
    };
    // A code missing from the table, such as 418, still gets a non-empty phrase.
    return phrases.value(status, "Status");
}

// For these statuses the client takes the blank line as the end of the answer, so body bytes sent
// after it would be read as the start of the next answer.
bool hasNoBody(int status)
{
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

// Compares whole list elements, so "keep-alive, Close" contains the token "close" but "closed"
// does not.
bool containsToken(const QByteArray& headerValue, QByteArrayView token)
{
    for (const QByteArray& part : headerValue.split(','))
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString fixturePath(const char* name)
{
    return QStringLiteral(ORVIA_TEST_FIXTURES "/") + QLatin1String(name);
}

// The key has to be an elliptic-curve key in PEM form and belong to the certificate from
// certificate(). A file that cannot be opened ends the test program.
QSslKey testKey()
{
    QFile file(fixturePath("self_signed.key"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the test key");
    return QSslKey(&file, QSsl::Ec, QSsl::Pem);
}

} // namespace

// ---- RecordedRequest ----------------------------------------------------

QByteArray RecordedRequest::header(QByteArrayView name) const
{
    for (const HttpHeader& h : headers)
        if (h.name.compare(name, Qt::CaseInsensitive) == 0)
            return h.value;
    return {};
}

bool RecordedRequest::hasHeader(QByteArrayView name) const
{
    for (const HttpHeader& h : headers)
        if (h.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QUrlQuery RecordedRequest::queryItems() const
{
    // QUrlQuery leaves a '+' as a plus sign instead of turning it into a space.
    return QUrlQuery(QString::fromUtf8(query));
}

ScriptedResponse ScriptedResponse::json(int status, QByteArray body)
{
    return {
        .status = status, .headers = { { "Content-Type", "application/json" } }, .body = std::move(body)
    };
}

ScriptedResponse ScriptedResponse::html(int status, QByteArray body)
{
    return { .status = status,
        .headers = { { "Content-Type", "text/html; charset=utf-8" } },
        .body = std::move(body) };
}

// ---- one connection -----------------------------------------------------

// Reads requests off one socket and answers them in order. Lives on the
// server's thread; the socket is its child.
class FixtureConnection : public QObject {
public:
    FixtureConnection(FixtureHttpServer* server, QTcpSocket* socket, int serial)
        : QObject(server)
        , m_server(server)
        , m_socket(socket)
        , m_serial(serial)
    {
        m_socket->setParent(this);
        connect(m_socket, &QTcpSocket::readyRead, this, &FixtureConnection::onReadyRead);
        connect(m_socket, &QTcpSocket::bytesWritten, this, &FixtureConnection::pump);
        connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        // Bytes that arrived before the connections above were made will not raise readyRead
        // again, so they are picked up here.
        onReadyRead();
    }

    ~FixtureConnection() override
    {
        // abort() can emit disconnected, so the signals are cut first to keep them from reaching
        // an object that is being destroyed.
        m_socket->disconnect(this);
        m_socket->abort();
    }

private:
    enum class Parse { Incomplete, Done, Failed };

    void onReadyRead()
    {
        m_buffer += m_socket->readAll();
        processBuffered();
    }

    void processBuffered()
    {
        // answer() may finish at once and call this method again through finishAnswer(). The
        // nested call then handles the requests that follow, and this loop rechecks both flags
        // when it gets control back.
        while (!m_busy && !m_closing) {
            RecordedRequest request;
            // An incomplete request leaves m_buffer untouched. The next readyRead parses it from
            // its first byte into a fresh record, so half-filled fields are never kept.
            if (takeRequest(request) != Parse::Done)
                return;
            // Recorded before the answer is chosen, so a handler that looks at the server's
            // requests() already finds this one there.
            m_server->record(request);
            answer(request, m_server->responseFor(request));
        }
    }

    Parse takeRequest(RecordedRequest& request)
    {
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (m_buffer.size() > MaxHeadSize)
                return refuse(431);
            return Parse::Incomplete;
        }
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes below.
        const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        // Exactly three parts are required: "GET /a b HTTP/1.1" splits into four and gets 400.
        if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/"))
            return refuse(400);
        request.method = requestLine[0];
        const QByteArray& target = requestLine[1];
        // Only the first '?' separates: "/a?b=1?c" gives the path "/a" and the query "b=1?c".
        const qsizetype question = target.indexOf('?');
        request.path = question < 0 ? target : target.left(question);
        request.query = question < 0 ? QByteArray() : target.mid(question + 1);
        request.version = requestLine[2];
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                return refuse(400);
            request.headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
        }
        // Without a Content-Length to go by, the end of such a body would be unknown here and its
        // bytes would be parsed as the next request.
        if (request.hasHeader("Transfer-Encoding"))
            return refuse(501);

        qint64 length = 0;
        if (request.hasHeader("Content-Length")) {
            bool ok = false;
            length = request.header("Content-Length").toLongLong(&ok);
            if (!ok || length < 0)
                return refuse(400);
        }
        // With the blank line found at offset 40 the body starts at 44, so a length of 10 needs 54
        // buffered bytes; with 50 the request is still incomplete.
        const qsizetype bodyStart = headEnd + 4;
        if (m_buffer.size() - bodyStart < length)
            return Parse::Incomplete;
        request.body = m_buffer.mid(bodyStart, length);
        request.connection = m_serial;
        // Whatever follows the body stays in the buffer as the start of the next pipelined
        // request.
        m_buffer.remove(0, bodyStart + length);
        return Parse::Done;
    }

    // Answers a request the server cannot read, and hangs up.
    Parse refuse(int status)
    {
        m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status)
            + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        // The unreadable bytes are still in m_buffer; the closing flag set here keeps them from
        // being parsed and refused again.
        closeGracefully();
        return Parse::Failed;
    }

    void answer(const RecordedRequest& request, ScriptedResponse response)
    {
        // Cleared only by finishAnswer() on a connection that stays open. The response moves into
        // a member because sending can continue over many returns to the event loop.
        m_busy = true;
        m_response = std::move(response);
        switch (m_response.action) {
        case ScriptedResponse::Action::Silent:
            return; // stays busy: later requests on this connection wait for ever
        case ScriptedResponse::Action::Close:
            closeGracefully();
            return;
        case ScriptedResponse::Action::Raw:
            // An empty head makes startSending() go straight to the body. Chunk size and chunk
            // delay still apply to raw bytes, while headerDelay and dropAfter do not.
            m_head.clear();
            m_sent = 0;
            m_end = m_response.body.size();
            m_closeAfter = true;
            startSending();
            return;
        case ScriptedResponse::Action::Answer:
            break;
        }

        const qint64 announced = m_response.contentLength.value_or(m_response.body.size());
        const bool lengthless = announced < 0;
        // Settled before the head is built, because the Connection header has to state it. A body
        // of 10 bytes announced as 20 must end in a close, or the client would wait for the other
        // 10 or take them from the next answer.
        m_closeAfter = m_response.closeAfter || !m_server->m_keepAlive || request.version == "HTTP/1.0"
            || containsToken(request.header("Connection"), "close") || lengthless
            || (m_response.contentLength && *m_response.contentLength != m_response.body.size());
        const bool noBody = hasNoBody(m_response.status);
        const bool sendBody = !noBody && request.method != "HEAD";

        m_head = "HTTP/1.1 " + QByteArray::number(m_response.status) + ' '
            + (m_response.reason.isEmpty() ? reasonPhrase(m_response.status) : m_response.reason) + "\r\n";
        for (const HttpHeader& h : m_response.headers)
            m_head += h.name + ": " + h.value + "\r\n";
        if (!noBody && !lengthless)
            m_head += "Content-Length: " + QByteArray::number(announced) + "\r\n";
        m_head += m_closeAfter ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";

        m_sent = 0;
        m_end = sendBody ? m_response.body.size() : 0;
        // The head is already built and still announces the full length. A 100-byte body with
        // dropAfter 30 announces 100, sends 30 and closes; with dropAfter 500 it sends all 100 and
        // closes too.
        if (sendBody && m_response.dropAfter >= 0) {
            m_end = std::min<qsizetype>(m_end, m_response.dropAfter);
            m_closeAfter = true;
        }
        if (m_response.headerDelay.count() > 0)
            QTimer::singleShot(m_response.headerDelay, this, &FixtureConnection::startSending);
        else
            startSending();
    }

    void startSending()
    {
        if (!m_head.isEmpty())
            m_socket->write(m_head);
        m_head.clear();
        // Until this is set, bytesWritten signals left over from an earlier answer cannot make
        // pump() send the body ahead of a delayed head.
        m_streaming = true;
        pump();
    }

    // Writes the next chunks while the socket takes them; resumed by
    // bytesWritten and by the chunk timer.
    void pump()
    {
        // bytesWritten also arrives during a chunk delay; without the pausing check it would cut
        // the delay short.
        if (!m_streaming || m_pausing)
            return;
        while (m_sent < m_end) {
            // Tested before each chunk, so the queue can exceed the mark by up to one chunk.
            if (m_socket->bytesToWrite() >= HighWater)
                return;
            // A body of 150000 bytes with the default chunk size goes out as 65536, 65536 and
            // 18928. A chunk size of zero or less sends the rest in one write.
            const qsizetype step = m_response.chunkSize > 0 ? m_response.chunkSize : m_end - m_sent;
            const qsizetype n = std::min(step, m_end - m_sent);
            m_socket->write(m_response.body.constData() + m_sent, n);
            m_sent += n;
            // No pause follows the last chunk, so the answer finishes without an extra delay.
            if (m_response.chunkDelay.count() > 0 && m_sent < m_end) {
                m_pausing = true;
                QTimer::singleShot(m_response.chunkDelay, this, [this] {
                    m_pausing = false;
                    pump();
                });
                return;
            }
        }
        finishAnswer();
    }

    void finishAnswer()
    {
        // The socket may still be draining; with streaming off, its later bytesWritten signals
        // cannot finish the same answer twice.
        m_streaming = false;
        m_response = {};
        if (m_closeAfter) {
            closeGracefully();
            return;
        }
        m_busy = false;
        // Requests that arrived during the answer are already in the buffer and raise no new
        // readyRead, so parsing has to resume from here.
        processBuffered();
    }

    // Sends what is queued, then closes.
    void closeGracefully()
    {
        m_closing = true;
        // Waits for queued bytes to be written before it disconnects; the disconnected signal then
        // deletes this object.
        m_socket->disconnectFromHost();
    }

    FixtureHttpServer* m_server;
    QTcpSocket* m_socket;
    int m_serial;
    // Received bytes not yet consumed; the front is the first byte of a request.
    QByteArray m_buffer;
    bool m_busy = false;
    bool m_closing = false;

    // The answer being sent.
    ScriptedResponse m_response;
    QByteArray m_head;
    // Offsets into the response body, with m_sent <= m_end <= body size.
    qsizetype m_sent = 0;
    qsizetype m_end = 0;
    bool m_closeAfter = false;
    bool m_streaming = false;
    bool m_pausing = false;
};

// ---- FixtureHttpServer --------------------------------------------------

FixtureHttpServer::FixtureHttpServer(Transport transport, QObject* parent)
    : QObject(parent)
    , m_transport(transport)
{
    if (transport == Transport::Tls) {
        auto* tls = new QSslServer(this);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate());
        configuration.setPrivateKey(testKey());
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls->setSslConfiguration(configuration);
        m_server = tls;
    } else {
        m_server = new QTcpServer(this);
    }
    // On a TLS server newConnection comes before the handshake has ended. This signal comes once a
    // socket is in the queue and can be taken.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &FixtureHttpServer::acceptConnections);
    m_server->listen(QHostAddress::LocalHost);
}

FixtureHttpServer::~FixtureHttpServer() = default;

bool FixtureHttpServer::isListening() const
{
    return m_server->isListening();
}

quint16 FixtureHttpServer::port() const
{
    return m_server->serverPort();
}

QString FixtureHttpServer::baseUrl() const
{
    const QLatin1String scheme(m_transport == Transport::Tls ? "https" : "http");
    return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port());
}

QUrl FixtureHttpServer::url(QStringView pathAndQuery) const
{
    QString address = baseUrl();
    address.append(pathAndQuery);
    return QUrl(address);
}

void FixtureHttpServer::on(const QByteArray& method, const QByteArray& path, ScriptedResponse response)
{
    // Keeps one entry for each method and path. An answer already being sent has its own copy of
    // the response and is not affected by a replacement.
    for (auto& script : m_scripts) {
        if (script.first.first == method && script.first.second == path) {
            script.second = std::move(response);
            return;
        }
    }
    m_scripts.append({ { method, path }, std::move(response) });
}

void FixtureHttpServer::setHandler(RequestHandler handler)
{
    m_handler = std::move(handler);
}

void FixtureHttpServer::setKeepAlive(bool keepAlive)
{
    m_keepAlive = keepAlive;
}

RecordedRequest FixtureHttpServer::lastRequest() const
{
    return m_requests.isEmpty() ? RecordedRequest() : m_requests.last();
}

bool FixtureHttpServer::waitForRequests(qsizetype count, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    // The count is the total since the last clearRequests(), not additional requests: with two
    // recorded, asking for 3 waits for one more. qWait runs the event loop, without which no
    // request could arrive.
    while (m_requests.size() < count && !deadline.hasExpired())
        QTest::qWait(5);
    return m_requests.size() >= count;
}

QSslCertificate FixtureHttpServer::certificate()
{
    QFile file(fixturePath("self_signed.crt"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the test certificate");
    return QSslCertificate(&file, QSsl::Pem);
}

void FixtureHttpServer::acceptConnections()
{
    // Empties the queue, as several sockets may be waiting. Each connection is owned by the server
    // through its parent and deletes itself on disconnect.
    while (QTcpSocket* socket = m_server->nextPendingConnection())
        new FixtureConnection(this, socket, ++m_connectionCount);
}

ScriptedResponse FixtureHttpServer::responseFor(const RecordedRequest& request) const
{
    // Compares the path as it was sent, so a script for "/a b" does not match a request for
    // "/a%20b".
    for (const auto& script : m_scripts)
        if (script.first.first == request.method && script.first.second == request.path)
            return script.second;
    if (m_handler)
        return m_handler(request);
    return { .status = 404 };
}

void FixtureHttpServer::record(const RecordedRequest& request)
{
    // Appended before the signal, so that slots already see the request in the list.
    m_requests.append(request);
    Q_EMIT requestReceived();
}

quint16 unusedLocalPort()
{
    QTcpServer probe;
    // The system picks a free port. Nothing reserves it once the probe is closed, so it should be
    // used soon.
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace orvia::testing
