#include "core/config.h"
#include "core/errors.h"
#include "core/logging.h"
#include "services/network_errors.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>

using namespace orvia;

Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

const QString timeoutSentence = QStringLiteral("Sunucu zamanında yanıt vermedi. Biraz sonra tekrar dene.");
const QString unreachableSentence
    = QStringLiteral("Sunucuya ulaşılamıyor. İnternet bağlantını ve liste adresini kontrol et.");
const QString tlsSentence = QStringLiteral("Güvenli bağlantı kurulamadı (sertifika hatası).");
const QString formatSentence = QStringLiteral("Sunucudan beklenmeyen bir yanıt geldi.");
const QString fallback = QStringLiteral("Uygulama başlatılamadı. Tekrar dene.");

template <typename Error> std::exception_ptr errorOf(Error error)
{
    return std::make_exception_ptr(std::move(error));
}

// What a loopback server does with each connection.
enum class Behaviour {
    Nobody, // no server: the port is closed
    Silent, // reads the request and never answers
    DropMidBody, // announces 1000 bytes, sends 100, then closes
    NotTls, // answers a TLS hello with plain HTTP and closes
    SelfSignedTls, // speaks TLS with a certificate nobody trusts
    Answer, // answers with the given status and body
};

// A one-behaviour HTTP server on 127.0.0.1, run on the test's own thread.
class LoopbackServer : public QObject {
public:
    explicit LoopbackServer(Behaviour behaviour, QByteArray statusLine = {}, QByteArray body = {})
        : m_behaviour(behaviour)
        , m_statusLine(std::move(statusLine))
        , m_body(std::move(body))
    {
        if (behaviour == Behaviour::SelfSignedTls) {
            auto* tls = new QSslServer(this);
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setLocalCertificate(loadCertificate());
            configuration.setPrivateKey(loadKey());
            tls->setSslConfiguration(configuration);
            m_server = tls;
        } else {
            m_server = new QTcpServer(this);
        }
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &LoopbackServer::accept);
        m_server->listen(QHostAddress::LocalHost);
    }

    quint16 port() const { return m_server->serverPort(); }

private:
    static QSslCertificate loadCertificate()
    {
        QFile file(QStringLiteral(ORVIA_TEST_FIXTURES "/self_signed.crt"));
        file.open(QIODevice::ReadOnly);
        return QSslCertificate(&file, QSsl::Pem);
    }

    static QSslKey loadKey()
    {
        QFile file(QStringLiteral(ORVIA_TEST_FIXTURES "/self_signed.key"));
        file.open(QIODevice::ReadOnly);
        return QSslKey(&file, QSsl::Ec, QSsl::Pem);
    }

    void accept()
    {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        }
    }

    void onData(QTcpSocket* socket)
    {
        if (m_behaviour == Behaviour::NotTls) {
            socket->readAll();
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        m_request += socket->readAll();
        if (!m_request.contains("\r\n\r\n"))
            return;
        m_request.clear();
        switch (m_behaviour) {
        case Behaviour::Nobody:
        case Behaviour::Silent:
        case Behaviour::SelfSignedTls:
        case Behaviour::NotTls:
            break;
        case Behaviour::DropMidBody:
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1000\r\n\r\n");
            socket->write(QByteArray(100, 'x'));
            socket->disconnectFromHost();
            break;
        case Behaviour::Answer:
            socket->write(m_statusLine + "\r\nContent-Type: application/json\r\nContent-Length: "
                + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
            socket->disconnectFromHost();
            break;
        }
    }

    Behaviour m_behaviour;
    QByteArray m_statusLine;
    QByteArray m_body;
    QByteArray m_request;
    QTcpServer* m_server = nullptr;
};

// A port on 127.0.0.1 that nobody listens on.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

QCoro::Task<std::unique_ptr<QNetworkReply>> fetch(
    QNetworkAccessManager& manager, QUrl url, int transferTimeoutMs, int abortAfterMs)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    if (abortAfterMs > 0)
        QTimer::singleShot(abortAfterMs, reply.get(), &QNetworkReply::abort);
    co_await reply.get();
    co_return reply;
}

enum class Raised { Nothing, Timeout, Socket, Tls, Format, Other };

Raised raisedBy(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
        return Raised::Nothing;
    } catch (const TimeoutError&) {
        return Raised::Timeout;
    } catch (const SocketError&) {
        return Raised::Socket;
    } catch (const TlsError&) {
        return Raised::Tls;
    } catch (const FormatError&) {
        return Raised::Format;
    } catch (...) {
        return Raised::Other;
    }
}

} // namespace

Q_DECLARE_METATYPE(Behaviour)
Q_DECLARE_METATYPE(Raised)

class TestErrors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void friendlyErrorRules_data();
    void friendlyErrorRules();
    void placeholderAddress_data();
    void placeholderAddress();
    void redactUrl_data();
    void redactUrl();
    void redactUrlsInText_data();
    void redactUrlsInText();
    void replyErrorKinds_data();
    void replyErrorKinds();
    void jsonAnswers_data();
    void jsonAnswers();
};

void TestErrors::friendlyErrorRules_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("expected");

    QTest::addRow("time-out") << errorOf(TimeoutError(QStringLiteral("Operation canceled")))
                              << timeoutSentence;
    QTest::addRow("time-out whose text mentions a socket is rule 1")
        << errorOf(TimeoutError(QStringLiteral("SocketException: read timed out"))) << timeoutSentence;
    QTest::addRow("socket error") << errorOf(SocketError(QStringLiteral("Connection refused")))
                                  << unreachableSentence;
    QTest::addRow("SocketException only in the text")
        << errorOf(std::runtime_error("ClientException: SocketException: Connection reset by peer"))
        << unreachableSentence;
    QTest::addRow("runtime_error with Failed host lookup is rule 2")
        << errorOf(std::runtime_error("ClientException: Failed host lookup: 'panel.example'"))
        << unreachableSentence;
    QTest::addRow("Failed host lookup wins over an ApiException's message")
        << errorOf(ApiException(0, QString(), QStringLiteral("Failed host lookup: 'x'")))
        << unreachableSentence;
    QTest::addRow("tls handshake") << errorOf(TlsError(QStringLiteral("SSL handshake failed")))
                                   << tlsSentence;
    QTest::addRow("format") << errorOf(FormatError(QStringLiteral("JSON: unterminated object")))
                            << formatSentence;
    QTest::addRow("ApiException Sunucuya ulaşılamıyor gives its own message")
        << errorOf(ApiException(0, QStringLiteral("network"), QStringLiteral("Sunucuya ulaşılamıyor")))
        << QStringLiteral("Sunucuya ulaşılamıyor");
    QTest::addRow("ApiException with a status")
        << errorOf(ApiException(422, QStringLiteral("invalid"), QStringLiteral("Geçersiz liste adresi")))
        << QStringLiteral("Geçersiz liste adresi");
    QTest::addRow("XtreamException") << errorOf(XtreamException(QStringLiteral("Sağlayıcı hatası")))
                                     << QStringLiteral("Sağlayıcı hatası");
    QTest::addRow("ListExpiredException")
        << errorOf(ListExpiredException(QStringLiteral("Hesap süresi doldu")))
        << QStringLiteral("Hesap süresi doldu");
    QTest::addRow("unknown std::exception is the fallback")
        << errorOf(std::runtime_error("boom")) << fallback;
    QTest::addRow("own base kind is the fallback")
        << errorOf(OrviaError(QStringLiteral("Too many redirects"))) << fallback;
    QTest::addRow("not an std::exception is the fallback") << errorOf(42) << fallback;
    QTest::addRow("no error is the fallback") << std::exception_ptr() << fallback;
}

void TestErrors::friendlyErrorRules()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, expected);
    QCOMPARE(friendlyError(error, fallback), expected);
}

void TestErrors::placeholderAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("placeholder");

    QTest::addRow("reserved .test domain") << QStringLiteral("https://orvia-companion.test") << true;
    QTest::addRow(".testing is a real domain") << QStringLiteral("https://orvia.testing") << false;
    QTest::addRow("ends in test without the dot") << QStringLiteral("https://contest") << false;
    QTest::addRow(".test inside the host") << QStringLiteral("https://api.test.example.com") << false;
    QTest::addRow("real service") << QStringLiteral("https://panel.orvia.app") << false;
}

void TestErrors::placeholderAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, placeholder);
    QCOMPARE(AppConfig::isPlaceholderAddress(address), placeholder);
}

void TestErrors::redactUrl_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");

    const auto same = [](const char* address) {
        QTest::addRow("unchanged: %s", address) << QString::fromUtf8(address) << QString::fromUtf8(address);
    };
    same("http://example.com/lists/tv.m3u");
    same("https://panel.orvia.app/api/v1/playlists/42");
    same("http://example.com/a/b/c.m3u");
    same("http://example.com/live/today");
    same("http://example.com/get.php?username=&type=m3u_plus");
    same("not an address at all");

    QTest::addRow("user-info") << QStringLiteral("http://bob:s3cret@example.com/tv.m3u")
                               << QStringLiteral("http://***@example.com/tv.m3u");
    QTest::addRow("query credentials keep the other keys")
        << QStringLiteral(
               "http://h.example:8080/get.php?username=bob&password=s3cret&type=m3u_plus&output=ts")
        << QStringLiteral("http://h.example:8080/get.php?username=***&password=***&type=m3u_plus&output=ts");
    QTest::addRow("token") << QStringLiteral("https://api.example/v1/status?token=abc.def")
                           << QStringLiteral("https://api.example/v1/status?token=***");
    QTest::addRow("key in capitals") << QStringLiteral("http://h.example/player_api.php?Password=s3cret")
                                     << QStringLiteral("http://h.example/player_api.php?Password=***");
    QTest::addRow("percent-encoded secret")
        << QStringLiteral(
               "http://h.example/player_api.php?username=b%20o&password=p%26q%3D&action=get_live_streams")
        << QStringLiteral(
               "http://h.example/player_api.php?username=***&password=***&action=get_live_streams");
    QTest::addRow("live stream") << QStringLiteral("http://h.example:8080/live/bob/s3cret/123.ts")
                                 << QStringLiteral("http://h.example:8080/live/***/***/123.ts");
    QTest::addRow("movie") << QStringLiteral("http://h.example:8080/movie/bob/s3cret/55.mkv")
                           << QStringLiteral("http://h.example:8080/movie/***/***/55.mkv");
    QTest::addRow("episode") << QStringLiteral("http://h.example:8080/series/bob/s3cret/77.mp4")
                             << QStringLiteral("http://h.example:8080/series/***/***/77.mp4");
    QTest::addRow("stream below a path prefix")
        << QStringLiteral("http://h.example/iptv/live/bob/s3cret/1.m3u8")
        << QStringLiteral("http://h.example/iptv/live/***/***/1.m3u8");
    QTest::addRow("encoded password in a stream path") << QStringLiteral(
        "http://h.example/live/bob/p%40ss%2F1/9.ts") << QStringLiteral("http://h.example/live/***/***/9.ts");
    QTest::addRow("stream path cut after the password") << QStringLiteral("http://h.example/live/bob/s3cret/")
                                                        << QStringLiteral("http://h.example/live/***/***/");
    QTest::addRow("M3U-style link") << QStringLiteral("http://h.example:8080/bob/s3cret/123")
                                    << QStringLiteral("http://h.example:8080/***/***/123");
    QTest::addRow("M3U-style link with extension") << QStringLiteral(
        "http://h.example:8080/bob/s3cret/123.ts") << QStringLiteral("http://h.example:8080/***/***/123.ts");
    QTest::addRow("everything at once")
        << QStringLiteral("http://bob:s3cret@h.example/live/bob/s3cret/1.ts?token=s3cret")
        << QStringLiteral("http://***@h.example/live/***/***/1.ts?token=***");
}

void TestErrors::redactUrlsInText_data()
{
    using namespace Qt::StringLiterals;
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::addRow("no address") << u"Could not open codec."_s << u"Could not open codec."_s;
    QTest::addRow("xtream path, full stop after")
        << u"Failed to open http://tv.example:8080/live/ali/s3cret/17.ts."_s
        << u"Failed to open http://tv.example:8080/live/***/***/17.ts."_s;
    QTest::addRow("quoted, query password")
        << u"Opening 'https://tv.example/get.php?username=ali&password=s3cret' for reading"_s
        << u"Opening 'https://tv.example/get.php?username=***&password=***' for reading"_s;
    QTest::addRow("two addresses") << u"http://a@x.example/ then http://b@y.example/"_s
                                   << u"http://***@x.example/ then http://***@y.example/"_s;
}

void TestErrors::redactUrlsInText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(orvia::redactUrlsIn(text), expected);
}

void TestErrors::redactUrl()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(orvia::redactUrl(address), expected);
    QCOMPARE(orvia::redactUrl(QUrl(address)), QUrl(expected).toString());
}

void TestErrors::replyErrorKinds_data()
{
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<QByteArray>("statusLine");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<int>("transferTimeoutMs");
    QTest::addColumn<int>("abortAfterMs");
    QTest::addColumn<Raised>("raised");
    QTest::addColumn<QString>("message");

    QTest::addRow("closed port is a socket error")
        << Behaviour::Nobody << QByteArray() << QStringLiteral("http") << 5000 << 0 << Raised::Socket
        << unreachableSentence;
    QTest::addRow("silent server with a transfer time-out")
        << Behaviour::Silent << QByteArray() << QStringLiteral("http") << 500 << 0 << Raised::Timeout
        << timeoutSentence;
    QTest::addRow("cancelled without a time-out is not one")
        << Behaviour::Silent << QByteArray() << QStringLiteral("http") << 0 << 300 << Raised::Other
        << fallback;
    QTest::addRow("connection dropped mid-body")
        << Behaviour::DropMidBody << QByteArray() << QStringLiteral("http") << 5000 << 0 << Raised::Socket
        << unreachableSentence;
    QTest::addRow("plain TCP spoken to over https")
        << Behaviour::NotTls << QByteArray() << QStringLiteral("https") << 5000 << 0 << Raised::Tls
        << tlsSentence;
    QTest::addRow("self-signed certificate is refused")
        << Behaviour::SelfSignedTls << QByteArray() << QStringLiteral("https") << 5000 << 0 << Raised::Tls
        << tlsSentence;
    QTest::addRow("HTTP 404 is left to the caller")
        << Behaviour::Answer << QByteArray("HTTP/1.1 404 Not Found") << QStringLiteral("http") << 5000 << 0
        << Raised::Nothing << QString();
    // Qt files 400 under its protocol errors and 401 under its content errors.
    QTest::addRow("HTTP 400 is left to the caller")
        << Behaviour::Answer << QByteArray("HTTP/1.1 400 Bad Request") << QStringLiteral("http") << 5000 << 0
        << Raised::Nothing << QString();
    QTest::addRow("HTTP 401 is left to the caller")
        << Behaviour::Answer << QByteArray("HTTP/1.1 401 Unauthorized") << QStringLiteral("http") << 5000 << 0
        << Raised::Nothing << QString();
    QTest::addRow("HTTP 418 is left to the caller")
        << Behaviour::Answer << QByteArray("HTTP/1.1 418 I'm a teapot") << QStringLiteral("http") << 5000 << 0
        << Raised::Nothing << QString();
    QTest::addRow("HTTP 500 is left to the caller")
        << Behaviour::Answer << QByteArray("HTTP/1.1 500 Internal Server Error") << QStringLiteral("http")
        << 5000 << 0 << Raised::Nothing << QString();
    QTest::addRow("HTTP 200") << Behaviour::Answer << QByteArray("HTTP/1.1 200 OK") << QStringLiteral("http")
                              << 5000 << 0 << Raised::Nothing << QString();
}

void TestErrors::replyErrorKinds()
{
    QFETCH(Behaviour, behaviour);
    QFETCH(QByteArray, statusLine);
    QFETCH(QString, scheme);
    QFETCH(int, transferTimeoutMs);
    QFETCH(int, abortAfterMs);
    QFETCH(Raised, raised);
    QFETCH(QString, message);

    if (scheme == QLatin1String("https") && !QSslSocket::supportsSsl())
        QSKIP("no TLS backend");

    std::unique_ptr<LoopbackServer> server;
    quint16 port = 0;
    if (behaviour == Behaviour::Nobody) {
        port = closedPort();
    } else {
        server = std::make_unique<LoopbackServer>(behaviour, statusLine, QByteArray("{}"));
        port = server->port();
    }

    // Credentials everywhere a provider puts them; none may reach the error text.
    const QUrl url(QStringLiteral("%1://bob:s3cret@127.0.0.1:%2/live/bob/s3cret/1.ts?password=s3cret")
                       .arg(scheme)
                       .arg(port));
    QNetworkAccessManager manager;
    const std::unique_ptr<QNetworkReply> reply
        = QCoro::waitFor(fetch(manager, url, transferTimeoutMs, abortAfterMs));
    QVERIFY(reply->isFinished());

    std::exception_ptr error;
    try {
        throwIfNetworkError(*reply);
    } catch (...) {
        error = std::current_exception();
    }
    QCOMPARE(raisedBy(error), raised);
    if (error) {
        QCOMPARE(friendlyError(error, fallback), message);
        const QString text = errorText(error);
        QVERIFY2(!text.contains(QLatin1String("s3cret")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("127.0.0.1")), qPrintable(text));
    }
}

void TestErrors::jsonAnswers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("valid");

    QTest::addRow("object") << QByteArray(R"({"device_code":"A1B2","playlists":[]})") << true;
    QTest::addRow("array") << QByteArray(R"([{"id":1},{"id":2}])") << true;
    QTest::addRow("cut off mid-answer") << QByteArray(R"({"device_code":"A1B2","playl)") << false;
    QTest::addRow("html error page") << QByteArray("<html><body>502 Bad Gateway</body></html>") << false;
    QTest::addRow("empty body") << QByteArray() << false;
    QTest::addRow("trailing garbage") << QByteArray(R"({"a":1} x)") << false;
}

void TestErrors::jsonAnswers()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, valid);

    LoopbackServer server(Behaviour::Answer, "HTTP/1.1 200 OK", body);
    QNetworkAccessManager manager;
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/api/v1/status").arg(server.port()));
    const std::unique_ptr<QNetworkReply> reply = QCoro::waitFor(fetch(manager, url, 5000, 0));
    throwIfNetworkError(*reply);
    const QByteArray received = reply->readAll();
    QCOMPARE(received, body);

    std::exception_ptr error;
    try {
        const QJsonDocument document = parseJson(received);
        QVERIFY(document.isObject() || document.isArray());
    } catch (...) {
        error = std::current_exception();
    }
    QCOMPARE(raisedBy(error), valid ? Raised::Nothing : Raised::Format);
    if (error)
        QVERIFY2(!errorText(error).isEmpty(), "the parser's message is kept for the log");
}

QTEST_GUILESS_MAIN(TestErrors)
#include "test_errors.moc"
