#pragma once

// A scripted HTTP/1.1 server on 127.0.0.1 for tests, run on the test's own
// thread (the GUI thread of the test program; the event loop must run while a
// client talks to it, e.g. inside QCoro::waitFor or awaitTask).
//
//     FixtureHttpServer server;                       // listens at once, free port
//     server.on("GET", "/api/v1/playlists", ScriptedResponse::json(200, R"({"data":[]})"));
//     server.on("POST", "/x", { .status = 503, .headerDelay = 200ms });
//     server.setHandler([](const RecordedRequest& r) { return ScriptedResponse::json(200, r.body); });
//     ... client requests server.url(u"/api/v1/playlists"_s) ...
//     QCOMPARE(server.lastRequest().header("Authorization"), "Bearer t");
//
// Choosing the answer: a script registered with on() for the exact method and
// path (the query is not part of the match); else the handler; else 404 with
// an empty body.
//
// Connections: keep-alive by default. An answer carries "Connection:
// keep-alive" and the connection takes the next request, unless the request
// asked for "Connection: close", came as HTTP/1.0, keep-alive was switched off
// (setKeepAlive(false)) or the answer sets closeAfter; then the answer says
// "Connection: close" and the server closes after sending it. Requests on one
// connection are answered one after the other (pipelined requests wait).
//
// Content-Length is always the body's size unless the script sets
// contentLength; 1xx, 204 and 304 answers carry neither length nor body, and an
// answer to HEAD carries the length but no body. Request bodies need a
// Content-Length (chunked uploads are refused with 501). Byte ranges are not
// supported. Bodies are QByteArrays shared with the script (never copied
// whole) and are written in chunks as the socket drains, so answers of a
// hundred megabytes stream from memory with little extra.
//
// TLS: Transport::Tls serves the self-signed test certificate for 127.0.0.1
// (certificate()). Clients that do not trust it must fail their handshake;
// a failed handshake never becomes a connection or a recorded request.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <optional>

class QTcpServer;

namespace orvia::testing {

struct HttpHeader {
    QByteArray name;
    QByteArray value;
};

// One request as it arrived.
struct RecordedRequest {
    QByteArray method;
    QByteArray path; // as sent (still percent-encoded), without the query
    QByteArray query; // as sent, without the '?'; empty when there is none
    QByteArray version; // "HTTP/1.1"
    QList<HttpHeader> headers; // in arrival order, names as sent
    QByteArray body;
    int connection = 0; // serial number of the connection, from 1

    // The first header of that name (case-insensitive); empty when missing.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    QUrlQuery queryItems() const;
};

// What the server does with one request. An aggregate: write scripts with
// designated initialisers ({ .status = 503, .body = "..." }) or the helpers.
struct ScriptedResponse {
    enum class Action {
        Answer, // status line, headers, body, with the delays below
        Silent, // never answers; the connection stays open until the server goes
        Close, // closes the connection as soon as the request has arrived
        Raw, // writes body exactly as it is (no status line, no headers), then closes
    };

    Action action = Action::Answer;
    int status = 200;
    QByteArray reason; // empty: the standard phrase of status
    QList<HttpHeader> headers; // sent as given; Content-Length and Connection are added
    QByteArray body;
    // The announced length instead of body.size(); a negative one sends no
    // Content-Length (the body ends when the connection closes). A length
    // other than body.size() makes the server close after the body.
    std::optional<qint64> contentLength;
    std::chrono::milliseconds headerDelay { 0 }; // pause before the status line
    qsizetype chunkSize = 64 * 1024; // body bytes written per step
    std::chrono::milliseconds chunkDelay { 0 }; // pause between two chunks (a slow server)
    // Close the connection after this many body bytes; -1: never. Qt 6.4 now
    // and then finishes such a reply without an error (a race in its HTTP
    // thread): clients must compare the body with its Content-Length.
    qsizetype dropAfter = -1;
    bool closeAfter = false; // close the connection after this answer

    // An answer with "Content-Type: application/json".
    static ScriptedResponse json(int status, QByteArray body);
    // An answer with "Content-Type: text/html; charset=utf-8".
    static ScriptedResponse html(int status, QByteArray body);
    static ScriptedResponse silent() { return { .action = Action::Silent }; }
    static ScriptedResponse closeAtOnce() { return { .action = Action::Close }; }
    static ScriptedResponse raw(QByteArray bytes)
    {
        return { .action = Action::Raw, .body = std::move(bytes) };
    }
};

using RequestHandler = std::function<ScriptedResponse(const RecordedRequest&)>;

class FixtureHttpServer : public QObject {
    Q_OBJECT

public:
    enum class Transport { Plain, Tls };

    // Listens at once on 127.0.0.1 and a free port; isListening() says whether it could.
    explicit FixtureHttpServer(Transport transport = Transport::Plain, QObject* parent = nullptr);
    ~FixtureHttpServer() override;

    bool isListening() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>" (https for Tls), without a trailing slash.
    QString baseUrl() const;
    // baseUrl() followed by pathAndQuery, which starts with '/'.
    QUrl url(QStringView pathAndQuery = {}) const;

    // Answers requests for this method and exact path (no query) with response,
    // replacing an earlier script for the same pair.
    void on(const QByteArray& method, const QByteArray& path, ScriptedResponse response);
    // Consulted for requests no script matches.
    void setHandler(RequestHandler handler);
    void setKeepAlive(bool keepAlive);

    const QList<RecordedRequest>& requests() const { return m_requests; }
    qsizetype requestCount() const { return m_requests.size(); }
    // The latest request; an empty record when there was none.
    RecordedRequest lastRequest() const;
    void clearRequests() { m_requests.clear(); }
    // Runs the event loop until count requests have arrived in all, or the limit passes.
    bool waitForRequests(qsizetype count, std::chrono::milliseconds limit = std::chrono::seconds(5));
    // Connections accepted so far (for TLS: those whose handshake succeeded).
    int connectionCount() const { return m_connectionCount; }

    // The test certificate the Tls transport presents.
    static QSslCertificate certificate();

Q_SIGNALS:
    void requestReceived();

private:
    friend class FixtureConnection;
    void acceptConnections();
    ScriptedResponse responseFor(const RecordedRequest& request) const;
    void record(const RecordedRequest& request);

    QTcpServer* m_server = nullptr;
    Transport m_transport;
    QList<std::pair<std::pair<QByteArray, QByteArray>, ScriptedResponse>> m_scripts;
    RequestHandler m_handler;
    QList<RecordedRequest> m_requests;
    int m_connectionCount = 0;
    bool m_keepAlive = true;
};

// A port on 127.0.0.1 that nobody listens on (a closed port: connection refused).
quint16 unusedLocalPort();

} // namespace orvia::testing
