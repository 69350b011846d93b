// The scripted server's own subtle parts: connection reuse and message
// framing, slow and dropped answers, and bodies larger than a socket buffer.

#include "await_task.h"
#include "fixture_http_server.h"

#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <memory>

using namespace orvia::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// What one request brought back, copied out of the reply because fetch() destroys the reply when
// it ends. After a fetch contentLength is the announced length, or 0 when the answer announced
// none; -1 stands only until then.
struct Fetched {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QByteArray connectionHeader;
    qint64 contentLength = -1;
    int pieces = 0; // readyRead signals seen
};

// Sends one request and suspends until its reply has finished. A verb other than HEAD and POST
// goes out as GET, and body is sent with POST alone. The parameters taken by value live in the
// coroutine's frame, but http is a reference and must outlive the task.
QCoro::Task<Fetched> fetch(QNetworkAccessManager& http, QUrl url, QByteArray verb = "GET",
    QByteArray body = {}, QList<HttpHeader> headers = {})
{
    QNetworkRequest request(url);
    // An answer that stalls for 5 s is aborted, so the case fails on the reply's error instead of
    // hanging.
    request.setTransferTimeout(5000);
    for (const HttpHeader& header : headers)
        request.setRawHeader(header.name, header.value);
    std::unique_ptr<QNetworkReply> reply;
    if (verb == "HEAD")
        reply.reset(http.head(request));
    else if (verb == "POST")
        reply.reset(http.post(request, body));
    else
        reply.reset(http.get(request));

    Fetched result;
    QNetworkReply* raw = reply.get();
    // Writing into result by reference works because the coroutine's frame, which holds it, stays
    // alive across the co_await. pieces counts signals, not chunks: two chunks that arrive
    // together count once.
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [&result, raw] {
        result.body += raw->readAll();
        ++result.pieces;
    });
    co_await raw;
    // Takes what is still buffered when the reply finishes; after a complete drain this adds
    // nothing.
    result.body += raw->readAll();
    result.error = raw->error();
    result.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.connectionHeader = raw->rawHeader("Connection");
    result.contentLength = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    co_return result;
}

} // namespace

// Lets addColumn() and QFETCH carry a ScriptedResponse through QVariant.
Q_DECLARE_METATYPE(ScriptedResponse)

class TestFixtureHttpServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void connections_data();
    void connections();
    void framingKeepsTheConnectionUsable_data();
    void framingKeepsTheConnectionUsable();
    void recordsWhatWasSent();
    void slowChunks();
    void dropMidBody();
    void largeBodyStreams();
};

// The column connections is the number the server should have counted after three requests: 1 when
// the connection is reused, 3 when either side closes it each time. answered is the Connection
// header expected on every answer.
void TestFixtureHttpServer::connections_data()
{
    QTest::addColumn<bool>("serverKeepsAlive");
    QTest::addColumn<QByteArray>("clientConnection");
    QTest::addColumn<int>("connections");
    QTest::addColumn<QByteArray>("answered");

    QTest::addRow("keep-alive reuses one connection")
        << true << QByteArray() << 1 << QByteArray("keep-alive");
    QTest::addRow("server closes after each answer") << false << QByteArray() << 3 << QByteArray("close");
    QTest::addRow("client asks to close") << true << QByteArray("close") << 3 << QByteArray("close");
}

void TestFixtureHttpServer::connections()
{
    QFETCH(bool, serverKeepsAlive);
    QFETCH(QByteArray, clientConnection);
    QFETCH(int, connections);
    QFETCH(QByteArray, answered);

    FixtureHttpServer server;
    server.setKeepAlive(serverKeepsAlive);
    server.on("GET", "/a", ScriptedResponse::json(200, "[1]"));
    QNetworkAccessManager http;
    QList<HttpHeader> headers;
    if (!clientConnection.isEmpty())
        headers.append({ "Connection", clientConnection });

    // One request is awaited before the next is sent. Sent in parallel, they would make the client
    // open several connections, and the count would say nothing about reuse.
    for (int i = 0; i < 3; ++i) {
        const Fetched fetched = awaitTask(fetch(http, server.url(u"/a"), "GET", {}, headers));
        QCOMPARE(fetched.error, QNetworkReply::NoError);
        QCOMPARE(fetched.body, QByteArray("[1]"));
        QCOMPARE(fetched.connectionHeader, answered);
    }
    QCOMPARE(server.requestCount(), 3);
    QCOMPARE(server.connectionCount(), connections);
    // Connections are numbered from 1, so the last request carries the total.
    QCOMPARE(server.requests().last().connection, connections);
}

// firstBody is what the client should read, not what the script holds: the HEAD and 204 rows
// script a body that must stay off the wire.
void TestFixtureHttpServer::framingKeepsTheConnectionUsable_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<ScriptedResponse>("first");
    QTest::addColumn<QByteArray>("firstBody");

    QTest::addRow("HEAD gets no body")
        << QByteArray("HEAD") << ScriptedResponse::json(200, "{\"a\":1}") << QByteArray();
    // Were the 7 bytes of "ignored" sent after a 204, the client would meet them where it expects
    // the next status line.
    QTest::addRow("204 has no body") << QByteArray("GET")
                                     << ScriptedResponse { .status = 204, .body = "ignored" } << QByteArray();
    QTest::addRow("304 has no body") << QByteArray("GET") << ScriptedResponse { .status = 304 }
                                     << QByteArray();
    QTest::addRow("error status with a body")
        << QByteArray("GET") << ScriptedResponse::json(503, "{}") << QByteArray("{}");
    QTest::addRow("POST answered") << QByteArray("POST") << ScriptedResponse::json(201, "{\"id\":1}")
                                   << QByteArray("{\"id\":1}");
}

// After answers without a body (or to a body-carrying request) the next
// answer on the same connection must still be read correctly.
void TestFixtureHttpServer::framingKeepsTheConnectionUsable()
{
    QFETCH(QByteArray, verb);
    QFETCH(ScriptedResponse, first);
    QFETCH(QByteArray, firstBody);

    FixtureHttpServer server;
    server.on(verb, "/first", first);
    server.on("GET", "/second", ScriptedResponse::json(200, "[2]"));
    QNetworkAccessManager http;

    // The body is passed for each row, but fetch() sends it only for POST. There the server has to
    // consume all 12 bytes before it can read the next request line.
    const Fetched one = awaitTask(fetch(http, server.url(u"/first"), verb, "{\"name\":\"x\"}"));
    QCOMPARE(one.status, first.status);
    QCOMPARE(one.body, firstBody);
    const Fetched two = awaitTask(fetch(http, server.url(u"/second")));
    QCOMPARE(two.error, QNetworkReply::NoError);
    QCOMPARE(two.body, QByteArray("[2]"));
    // A count of 1 shows that the second answer came over the first socket; a client confused by
    // the framing would have dropped it and opened another.
    QCOMPARE(server.connectionCount(), 1);
}

void TestFixtureHttpServer::recordsWhatWasSent()
{
    FixtureHttpServer server;
    server.setHandler(
        [](const RecordedRequest& request) { return ScriptedResponse::json(200, request.body); });
    QNetworkAccessManager http;

    // 307202 bytes, so the server has to gather the body over many reads. The last character takes
    // two bytes in UTF-8, which makes a length counted in characters come out one short.
    const QByteArray body = QByteArray(300 * 1024, 'b') + "\xc3\xa7";
    const Fetched fetched = awaitTask(fetch(http, server.url(u"/p/a%20b?x=1&y=%C3%A7"), "POST", body,
        { { "X-Trace", "t-1" }, { "Content-Type", "application/json" } }));
    QCOMPARE(fetched.body, body);

    const RecordedRequest request = server.lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    // Path and query are recorded as sent, split at the question mark and still percent-encoded;
    // decoding happens only on request, as with queryItems() below, where %C3%A7 becomes one
    // letter.
    QCOMPARE(request.path, QByteArray("/p/a%20b"));
    QCOMPARE(request.query, QByteArray("x=1&y=%C3%A7"));
    QCOMPARE(request.queryItems().queryItemValue(u"y"_s, QUrl::FullyDecoded), u"ç"_s);
    QCOMPARE(request.version, QByteArray("HTTP/1.1"));
    // Sent as X-Trace and looked up in lower case: header names are case-insensitive.
    QCOMPARE(request.header("x-trace"), QByteArray("t-1"));
    QCOMPARE(request.header("content-length"), QByteArray::number(body.size()));
    QVERIFY(!request.hasHeader("X-Missing"));
    QCOMPARE(request.body, body);
}

void TestFixtureHttpServer::slowChunks()
{
    FixtureHttpServer server;
    // Ten bytes in chunks of 2 make five chunks with four pauses between them.
    server.on("GET", "/slow", { .body = "0123456789", .chunkSize = 2, .chunkDelay = 60ms });
    QNetworkAccessManager http;

    QElapsedTimer clock;
    clock.start();
    const Fetched fetched = awaitTask(fetch(http, server.url(u"/slow")));
    QCOMPARE(fetched.error, QNetworkReply::NoError);
    QCOMPARE(fetched.body, QByteArray("0123456789"));
    // Three rather than five, since neighbouring chunks may arrive under one signal on a busy
    // machine.
    QVERIFY2(fetched.pieces >= 3, qPrintable(u"arrived in %1 pieces"_s.arg(fetched.pieces)));
    // Four pauses of 60 ms are 240 ms; 20 ms are allowed for timers that fire a little early, so
    // the limit is 220 ms.
    QVERIFY2(clock.elapsed() >= 4 * 60 - 20, "the pauses between chunks were skipped");
}

void TestFixtureHttpServer::dropMidBody()
{
    FixtureHttpServer server;
    // Announces 100000 bytes and closes the connection after 30000 of them.
    server.on("GET", "/cut", { .body = QByteArray(100000, 'x'), .dropAfter = 30000 });
    QNetworkAccessManager http;

    const Fetched fetched = awaitTask(fetch(http, server.url(u"/cut")));
    // Qt 6.4 now and then finishes such a reply without an error (a race in its
    // HTTP thread); the announced length still shows the body was cut.
    QVERIFY2(fetched.error == QNetworkReply::RemoteHostClosedError || fetched.error == QNetworkReply::NoError,
        qPrintable(QString::number(fetched.error)));
    QCOMPARE(fetched.status, 200);
    QCOMPARE(fetched.contentLength, 100000);
    QCOMPARE(fetched.body.size(), 30000);
}

// More than the server queues at once, so writing resumes as the socket drains.
void TestFixtureHttpServer::largeBodyStreams()
{
    QByteArray body(40 * 1024 * 1024, Qt::Uninitialized);
    // The pattern shifts by one at each 4096-byte block: byte 0 is 0 and byte 4096 is 1.
    // Neighbouring blocks therefore differ, and one that is lost, repeated or swapped with the
    // next changes the hash.
    for (qsizetype i = 0; i < body.size(); ++i)
        body[i] = char((i * 7 + i / 4096) & 0xff);
    FixtureHttpServer server;
    server.on("GET", "/big", { .body = body });
    QNetworkAccessManager http;

    const Fetched fetched = awaitTask(fetch(http, server.url(u"/big")));
    QCOMPARE(fetched.error, QNetworkReply::NoError);
    // The size goes first because it gives a readable failure; the hashes then stand in for 40 MiB
    // of content.
    QCOMPARE(fetched.body.size(), body.size());
    QCOMPARE(QCryptographicHash::hash(fetched.body, QCryptographicHash::Sha256),
        QCryptographicHash::hash(body, QCryptographicHash::Sha256));
}

// Makes a QCoreApplication, enough for the event loop that the sockets need, so no display is
// required.
QTEST_GUILESS_MAIN(TestFixtureHttpServer)
#include "test_fixture_http_server.moc"
