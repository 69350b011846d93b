/*
 * Runs the OrviaApi client against a scripted HTTP server and checks both directions: the exact
 * bytes of the requests it sends, and the value or exception it makes of each answer. The test
 * functions build a server, then a QNetworkAccessManager, then the client, and drive the client's
 * coroutine to its end with awaitTask, when a value is expected, or failureOf, when the failure
 * itself is examined. Failures fall into two kinds that the tests keep apart: ApiException for a
 * refused or unanswered request, and FormatError for an answer that cannot be read. Table-driven
 * tests take their calls and answers from the matching _data function. LogCapture is the one piece
 * with process-wide state, so its lifetime is confined to a block.
 */
#include "core/errors.h"
#include "services/orvia_api.h"

#include "await_task.h"
#include "fixture_http_server.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace orvia;
using namespace orvia::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Call = std::function<QCoro::Task<>(OrviaApi&)>;

// These sentences are compared character for character with what the client and friendlyError
// produce, down to the final full stop that the first two lack. Changing the wording in the client
// means changing it here too.
const QString unreachable = u"Sunucuya ulaşılamıyor"_s;
const QString timedOut = u"Bağlantı zaman aşımına uğradı"_s;
const QString formatSentence = u"Sunucudan beklenmeyen bir yanıt geldi."_s;
// Handed to friendlyError as the text for errors it does not recognise. No test expects it back,
// so seeing it in a failed comparison means an error lost its own sentence.
const QString fallback = u"Uygulama başlatılamadı. Tekrar dene."_s;

// Short enough that the time-limit cases take about a second in all.
constexpr std::chrono::milliseconds testLimit = 600ms;

const QByteArray statusPath = "/api/v1/device/status";

// Shared by successFor and several malformed answers. The expected object in
// writesReturnTheServicePlaylist repeats these values by hand, so the two must change together.
const QByteArray playlistJson
    = R"({"id":7,"name":"Ev","type":"xtream","url":"http://h.example:8080","username":"bob","password":"pw","epg_url":null})";

// Rethrowing is the way to look inside an exception_ptr by type. The result is a copy of the
// exception, and handlers match derived classes too, so asking for a base type also succeeds. A
// null pointer or an exception of another type both give nullopt; callers print describe(error) to
// tell these apart.
template <class E> std::optional<E> errorAs(const std::exception_ptr& error)
{
    try {
        // Calling std::rethrow_exception with a null pointer is undefined behaviour, and null is
        // the normal value here when the operation succeeded.
        if (error)
            std::rethrow_exception(error);
    } catch (const E& e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

// Runs the task to its end and returns what it threw, or null when it succeeded; the task's value
// is dropped. The task may refer to the client and its arguments, which stay alive because the
// wait finishes before the calling statement does.
template <class T> std::exception_ptr failureOf(QCoro::Task<T> task)
{
    TaskOutcome<T> outcome = runTask(std::move(task));
    // An operation that hangs must not look like a success, which a null error would mean. The
    // TaskTimeout made here matches neither ApiException nor FormatError, so tests that expect
    // either of those fail as well.
    if (!outcome.finished)
        return std::make_exception_ptr(TaskTimeout("the operation did not finish"));
    return outcome.error;
}

// Accepts null so that it can be used in a failure message whichever way the check went. The
// secrets test also uses it to collect the error texts it searches.
QString describe(const std::exception_ptr& error)
{
    return error ? errorText(error) : u"no error"_s;
}

// Answers every operation with a well-formed success.
ScriptedResponse successFor(const RecordedRequest& request)
{
    if (request.path == "/api/v1/device/register")
        return ScriptedResponse::json(201, R"({"token":"new-token","device_code":"A1B2","device_key":"K9"})");
    if (request.path == "/api/v1/playlists" && request.method == "GET")
        return ScriptedResponse::json(200, R"({"data":[)" + playlistJson + "]}");
    if (request.method == "DELETE")
        return { .status = 204 };
    return ScriptedResponse::json(200, R"({"data":)" + playlistJson + "}");
}

// The three optional arguments default to empty, which is how the client is expected to report a
// member that is null or absent in the JSON.
PlaylistSource playlist(qint64 id, QString name, SourceType type, QString url,
    std::optional<QString> username = {}, std::optional<QString> password = {},
    std::optional<QString> epgUrl = {})
{
    return { .id = id,
        .name = std::move(name),
        .type = type,
        .url = std::move(url),
        .username = std::move(username),
        .password = std::move(password),
        .epgUrl = std::move(epgUrl) };
}

// Text that does not parse, or parses to something other than an object, yields an empty object
// here without any error. A typing mistake in an expected literal therefore shows up as a
// comparison with {}.
QJsonObject object(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// Collects every message of the process while it lives.
class LogCapture {
public:
    LogCapture()
    {
        // The list is static and outlives each instance, so lines of an earlier capture have to be
        // dropped first. For the same reason two captures must not overlap: the inner one would
        // empty the list of the outer one.
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
        // Debug output of these categories may be off by default, and a message that is filtered
        // out does not reach the handler. Without this rule the secrets test could miss the debug
        // lines it is meant to search.
        QLoggingCategory::setFilterRules(u"orvia.*.debug=true"_s);
    }
    ~LogCapture()
    {
        QLoggingCategory::setFilterRules(QString());
        // Puts back the handler that was active before, normally the test framework's own, so
        // later messages show up in the test output again.
        qInstallMessageHandler(m_previous);
    }
    static const QStringList& lines() { return s_lines; }

private:
    // Qt takes a plain function pointer as its message handler, so there is no instance to store
    // into and the lines have to be static. Messages are kept and not passed on to the previous
    // handler, which means they do not appear in the test output during a capture.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        s_lines.append(message);
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// QTest stores table cells as QVariant, so the column types that Qt does not know need a metatype.
// The macro specialises a template in the global namespace, so these lines have to stay outside
// the anonymous namespace and ahead of the first addColumn or QFETCH that uses the types.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(ScriptedResponse)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestOrviaApi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest finds the slots through the meta-object and pairs them by name: requests runs once for
    // every row that requests_data adds. Renaming one half of a pair without the other cuts the
    // test off from its rows.
    void requests_data();
    void requests();
    void successEnvelope_data();
    void successEnvelope();
    void errorEnvelope_data();
    void errorEnvelope();
    void malformedAnswers_data();
    void malformedAnswers();
    void missingMembers_data();
    void missingMembers();
    void playlistsInServiceOrder();
    void writesReturnTheServicePlaylist();
    void registerKeepsTheNewToken();
    void failedRegisterKeepsTheOldToken_data();
    void failedRegisterKeepsTheOldToken();
    void noAnswer_data();
    void noAnswer();
    void certificate_data();
    void certificate();
    void redirects_data();
    void redirects();
    void slowAnswerWithinTheLimit();
    void secretsStayOutOfLogsAndErrors();
};

// Each row holds a call and the one request it must cause. Bodies are compared as bytes, so the
// member order is part of the expectation. That order is not alphabetical, while QJsonObject sorts
// its keys, so a body serialised from a plain QJsonObject would fail these rows.
void TestOrviaApi::requests_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<std::optional<QString>>("token");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body");

    const std::optional<QString> none;
    const std::optional<QString> token = u"x"_s;

    // The caller passes only the hardware id and the system version; platform, model and
    // app_version are filled in by the client. A change to the version the client reports has to
    // be repeated in this row.
    QTest::addRow("register without a token")
        << Call(
               [](OrviaApi& api) -> QCoro::Task<> { co_await api.registerDevice(u"hw-1"_s, u"Debian 12"_s); })
        << none << QByteArray("POST") << QByteArray("/api/v1/device/register")
        << QByteArray(
               R"({"platform":"macos","hardware_id":"hw-1","model":"Mac","os_version":"Debian 12","app_version":"1.0.6"})");
    QTest::addRow("status with a token")
        << Call([](OrviaApi& api) -> QCoro::Task<> { co_await api.status(); }) << token << QByteArray("GET")
        << statusPath << QByteArray();
    QTest::addRow("status without a token")
        << Call([](OrviaApi& api) -> QCoro::Task<> { co_await api.status(); }) << none << QByteArray("GET")
        << statusPath << QByteArray();
    QTest::addRow("playlists") << Call([](OrviaApi& api) -> QCoro::Task<> { co_await api.playlists(); })
                               << token << QByteArray("GET") << QByteArray("/api/v1/playlists")
                               << QByteArray();
    // The id does not fit in 32 bits, whose unsigned maximum is 4294967295, so narrowing it
    // anywhere on the way to the path would change the digits.
    QTest::addRow("delete with the id in decimal")
        << Call([](OrviaApi& api) -> QCoro::Task<> { co_await api.deletePlaylist(1234567890123); }) << token
        << QByteArray("DELETE") << QByteArray("/api/v1/playlists/1234567890123") << QByteArray();
    QTest::addRow("add Xtream")
        << Call([](OrviaApi& api) -> QCoro::Task<> {
               co_await api.addPlaylist(
                   u"Ev"_s, u"pw"_s, SourceType::xtream, u"http://h.example:8080"_s, u"bob"_s);
           })
        << token << QByteArray("POST") << QByteArray("/api/v1/playlists")
        << QByteArray(
               R"({"name":"Ev","type":"xtream","url":"http://h.example:8080","username":"bob","password":"pw","epg_url":null})");
    // The call does pass a user name and a password, "old" and "left-over", yet both must go out
    // as null because the type is m3u. Values left from an earlier Xtream entry thus do not reach
    // the service.
    QTest::addRow("add M3U sends no credentials")
        << Call([](OrviaApi& api) -> QCoro::Task<> {
               co_await api.addPlaylist(
                   u"Liste"_s, u"left-over"_s, SourceType::m3u, u"http://h.example/tv.m3u"_s, u"old"_s);
           })
        << token << QByteArray("POST") << QByteArray("/api/v1/playlists")
        << QByteArray(
               R"({"name":"Liste","type":"m3u","url":"http://h.example/tv.m3u","username":null,"password":null,"epg_url":null})");
    QTest::addRow("add with text that needs escaping, as UTF-8")
        << Call([](OrviaApi& api) -> QCoro::Task<> {
               co_await api.addPlaylist(u"Çocuk \"Kanal\"\\1"_s, u"p\"w"_s, SourceType::xtream,
                   u"http://h.example/?a=1&b=2"_s, u"ş"_s);
           })
        << token << QByteArray("POST") << QByteArray("/api/v1/playlists")
        << QByteArray(
               R"({"name":"Çocuk \"Kanal\"\\1","type":"xtream","url":"http://h.example/?a=1&b=2","username":"ş","password":"p\"w","epg_url":null})");
    QTest::addRow("update with a guide address")
        << Call([](OrviaApi& api) -> QCoro::Task<> {
               co_await api.updatePlaylist(42, u"http://epg.example/guide.xml"_s, u"Ev"_s, u"pw"_s,
                   SourceType::xtream, u"http://h.example:8080"_s, u"bob"_s);
           })
        << token << QByteArray("PUT") << QByteArray("/api/v1/playlists/42")
        << QByteArray(
               R"({"name":"Ev","type":"xtream","url":"http://h.example:8080","username":"bob","password":"pw","epg_url":"http://epg.example/guide.xml"})");
    // An empty text and a missing guide address must produce the same body: here QString() is
    // passed and in the next row nullopt, and both expect "epg_url":null.
    QTest::addRow("update with an empty guide address")
        << Call([](OrviaApi& api) -> QCoro::Task<> {
               co_await api.updatePlaylist(42, QString(), u"Ev"_s, std::nullopt, SourceType::m3u,
                   u"http://h.example/tv.m3u"_s, std::nullopt);
           })
        << token << QByteArray("PUT") << QByteArray("/api/v1/playlists/42")
        << QByteArray(
               R"({"name":"Ev","type":"m3u","url":"http://h.example/tv.m3u","username":null,"password":null,"epg_url":null})");
    // A missing Xtream password is sent as null while the user name is kept, so the member stays
    // in the body and is not left out.
    QTest::addRow("update without a guide address, Xtream without a password")
        << Call([](OrviaApi& api) -> QCoro::Task<> {
               co_await api.updatePlaylist(3, std::nullopt, u"Ev"_s, std::nullopt, SourceType::xtream,
                   u"http://h.example"_s, u"bob"_s);
           })
        << token << QByteArray("PUT") << QByteArray("/api/v1/playlists/3")
        << QByteArray(
               R"({"name":"Ev","type":"xtream","url":"http://h.example","username":"bob","password":null,"epg_url":null})");
}

void TestOrviaApi::requests()
{
    QFETCH(Call, call);
    QFETCH(std::optional<QString>, token);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);

    FixtureHttpServer server;
    server.setHandler(successFor);
    QNetworkAccessManager http;
    OrviaApi api(&http, server.baseUrl(), testLimit);
    api.setToken(token);

    const std::exception_ptr error = failureOf(call(api));
    QVERIFY2(!error, qPrintable(describe(error)));
    // Exactly one request: a silent retry or an extra preliminary call would fail here even when
    // the last request looks right.
    QCOMPARE(server.requestCount(), 1);
    const RecordedRequest request = server.lastRequest();
    QCOMPARE(request.method, method);
    QCOMPARE(request.path, path);
    QCOMPARE(request.query, QByteArray());
    QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    // Expected on every operation, including GET and DELETE, whose bodies are empty.
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    // Without a token the header must be absent altogether, not present with an empty value.
    QCOMPARE(request.hasHeader("Authorization"), token.has_value());
    if (token)
        QCOMPARE(request.header("Authorization"), "Bearer " + token->toUtf8());
    QCOMPARE(request.body, body);
}

// status() hands back the decoded object, which makes it the simplest way to see how a successful
// answer is normalised: an object stays as it is, any other JSON value is put under "data", and no
// body at all becomes {}.
void TestOrviaApi::successEnvelope_data()
{
    QTest::addColumn<ScriptedResponse>("response");
    QTest::addColumn<QJsonObject>("expected");

    QTest::addRow("object as it is") << ScriptedResponse::json(
        200, R"({"device_code":"A1B2","device_key":"K9"})")
                                     << object(R"({"device_code":"A1B2","device_key":"K9"})");
    QTest::addRow("204 is an empty object") << ScriptedResponse { .status = 204 } << QJsonObject();
    // Only a body of zero bytes counts as empty. One made of whitespace is a FormatError, as
    // malformedAnswers_data shows.
    QTest::addRow("200 with an empty body") << ScriptedResponse::json(200, "") << QJsonObject();
    QTest::addRow("array wrapped as data")
        << ScriptedResponse::json(201, R"([1,"a"])") << object(R"({"data":[1,"a"]})");
    QTest::addRow("number wrapped as data") << ScriptedResponse::json(200, "42") << object(R"({"data":42})");
    QTest::addRow("text wrapped as data")
        << ScriptedResponse::json(200, R"("ok")") << object(R"({"data":"ok"})");
    QTest::addRow("null wrapped as data")
        << ScriptedResponse::json(200, " null ") << object(R"({"data":null})");
    // qCompress puts a 4-byte length in front of the zlib stream; mid(4) removes it and leaves
    // what HTTP calls deflate. The stream is longer than the 2 decoded bytes of "{}", so a
    // completeness check that compared the decoded size with Content-Length would wrongly take
    // this answer for a truncated one.
    QTest::addRow("compressed answer, longer on the wire than decoded") << ScriptedResponse {
        .headers = { { "Content-Encoding", "deflate" } }, .body = qCompress("{}").mid(4)
    } << QJsonObject();
    QTest::addRow("non-ASCII text survives") << ScriptedResponse::json(200, R"({"name":"Çocuk Kanalları"})")
                                             << object(R"({"name":"Çocuk Kanalları"})");
}

void TestOrviaApi::successEnvelope()
{
    QFETCH(ScriptedResponse, response);
    QFETCH(QJsonObject, expected);

    FixtureHttpServer server;
    server.on("GET", statusPath, response);
    QNetworkAccessManager http;
    OrviaApi api(&http, server.baseUrl(), testLimit);
    QCOMPARE(awaitTask(api.status()), expected);
}

// The message is chosen in this order: the first text of the first field in "errors", then the
// fixed sentence for playlist_limit, then "message", then "Sunucu hatası" with the status. The
// code is chosen separately: "error" if it is text, otherwise http_ and the status.
void TestOrviaApi::errorEnvelope_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");

    // In the body "url" comes before "name". QJsonObject would sort "name" first and give "Ad
    // gerekli", so the client has to take the field order from the raw text.
    QTest::addRow("422: first message of the first field, in the service's order")
        << 422
        << QByteArray(
               R"({"message":"Geçersiz veri","errors":{"url":["Adres geçersiz","Adres çok uzun"],"name":["Ad gerekli"]}})")
        << u"http_422"_s << u"Adres geçersiz"_s;
    // The brackets and the escaped quote inside strings would mislead a scan that merely counts
    // brackets. The field names are also in reverse alphabetical order, so a sorted lookup would
    // return "A sonra".
    QTest::addRow("first field found past nested values and escapes")
        << 422
        << QByteArray(
               R"({"meta":{"a":["}",{"b":"\"]"}]},"errors":{"z_field":["Z önce"],"a_field":["A sonra"]}})")
        << u"http_422"_s << u"Z önce"_s;
    QTest::addRow("422 with an error code")
        << 422 << QByteArray(R"({"error":"validation","errors":{"name":["Ad gerekli"]}})") << u"validation"_s
        << u"Ad gerekli"_s;
    QTest::addRow("429 playlist_limit") << 429 << QByteArray(R"({"error":"playlist_limit"})")
                                        << u"playlist_limit"_s << u"Playlist limitine ulaşıldı"_s;
    QTest::addRow("playlist_limit wins over message")
        << 429 << QByteArray(R"({"error":"playlist_limit","message":"Limit doldu"})") << u"playlist_limit"_s
        << u"Playlist limitine ulaşıldı"_s;
    // Code and message come from different members here: the code remains playlist_limit while the
    // sentence is taken from "errors".
    QTest::addRow("validation wins over playlist_limit")
        << 429 << QByteArray(R"({"error":"playlist_limit","errors":{"plan":["Plan yükselt"]}})")
        << u"playlist_limit"_s << u"Plan yükselt"_s;
    QTest::addRow("401 with message")
        << 401 << QByteArray(R"({"error":"unauthorized","message":"Oturum geçersiz"})") << u"unauthorized"_s
        << u"Oturum geçersiz"_s;
    QTest::addRow("empty errors object falls to message")
        << 400 << QByteArray(R"({"errors":{},"message":"Hatalı istek"})") << u"http_400"_s
        << u"Hatalı istek"_s;
    QTest::addRow("field without messages falls to message")
        << 400 << QByteArray(R"({"errors":{"url":[]},"message":"Hatalı istek"})") << u"http_400"_s
        << u"Hatalı istek"_s;
    // A field must hold a list of messages. The bare text "kötü" is ignored, and as there is no
    // "message" either, the sentence with the status is used.
    QTest::addRow("field holding a bare text falls through")
        << 400 << QByteArray(R"({"errors":{"url":"kötü"}})") << u"http_400"_s << u"Sunucu hatası (400)"_s;
    QTest::addRow("null error is http_ status")
        << 400 << QByteArray(R"({"error":null,"message":"Hatalı"})") << u"http_400"_s << u"Hatalı"_s;
    QTest::addRow("error that is not text is http_ status")
        << 409 << QByteArray(R"({"error":17})") << u"http_409"_s << u"Sunucu hatası (409)"_s;
    QTest::addRow("503 with an empty body")
        << 503 << QByteArray() << u"http_503"_s << u"Sunucu hatası (503)"_s;
    // An array is valid JSON, so this stays an ApiException carrying the status; only a body that
    // does not parse becomes a FormatError.
    QTest::addRow("404 with an array body")
        << 404 << QByteArray(R"(["nope"])") << u"http_404"_s << u"Sunucu hatası (404)"_s;
    QTest::addRow("500 with a JSON message")
        << 500 << QByteArray(R"({"message":"Bakım çalışması"})") << u"http_500"_s << u"Bakım çalışması"_s;
}

void TestOrviaApi::errorEnvelope()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, code);
    QFETCH(QString, message);

    FixtureHttpServer server;
    server.on("GET", statusPath, ScriptedResponse::json(status, body));
    QNetworkAccessManager http;
    OrviaApi api(&http, server.baseUrl(), testLimit);

    const std::exception_ptr error = failureOf(api.status());
    const std::optional<ApiException> apiError = errorAs<ApiException>(error);
    QVERIFY2(apiError, qPrintable(describe(error)));
    QCOMPARE(apiError->status(), status);
    QCOMPARE(apiError->code(), code);
    QCOMPARE(apiError->message(), message);
    // The user must see the very message stored in the exception, without the fallback taking its
    // place.
    QCOMPARE(friendlyError(error, fallback), message);
}

// A body that cannot be parsed gives a FormatError whatever the status: the 500 and 422 rows must
// not turn into an ApiException with http_500 or http_422.
void TestOrviaApi::malformedAnswers_data()
{
    QTest::addColumn<ScriptedResponse>("response");

    QTest::addRow("500 with an HTML page")
        << ScriptedResponse::html(500, "<html><body><h1>Internal Server Error</h1></body></html>");
    QTest::addRow("200 cut off mid-object") << ScriptedResponse::json(200, R"({"device_code":"A1)");
    QTest::addRow("200 with invalid UTF-8") << ScriptedResponse::json(200, "{\"device_code\":\"A\xff\"}");
    // These three bytes encode the surrogate U+D800, which UTF-8 does not allow. A lenient decoder
    // would put replacement characters in its place and let the answer through.
    QTest::addRow("200 with an encoded surrogate") << ScriptedResponse::json(200, "{\"a\":\"\xed\xa0\x80\"}");
    // The first value is complete and valid, so a parser that stops after it would accept the
    // answer; the rest of the body has to be checked as well.
    QTest::addRow("200 with two values") << ScriptedResponse::json(200, "{} {}");
    QTest::addRow("200 with only whitespace") << ScriptedResponse::json(200, "  \n");
    QTest::addRow("422 with garbage") << ScriptedResponse::json(422, "errors: name");
}

void TestOrviaApi::malformedAnswers()
{
    QFETCH(ScriptedResponse, response);

    FixtureHttpServer server;
    server.on("GET", statusPath, response);
    QNetworkAccessManager http;
    OrviaApi api(&http, server.baseUrl(), testLimit);

    const std::exception_ptr error = failureOf(api.status());
    QVERIFY2(errorAs<FormatError>(error), qPrintable(describe(error)));
    QCOMPARE(friendlyError(error, fallback), formatSentence);
}

// Here the JSON itself is valid and the status reports success, but a member is missing or has the
// wrong type. The operation must fail with FormatError instead of returning a half-filled result.
void TestOrviaApi::missingMembers_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<ScriptedResponse>("response");

    const Call registerCall
        = [](OrviaApi& api) -> QCoro::Task<> { co_await api.registerDevice(u"hw"_s, u"12"_s); };
    const Call playlistsCall = [](OrviaApi& api) -> QCoro::Task<> { co_await api.playlists(); };
    const Call addCall = [](OrviaApi& api) -> QCoro::Task<> {
        co_await api.addPlaylist(
            u"Ev"_s, std::nullopt, SourceType::m3u, u"http://h.example/tv.m3u"_s, std::nullopt);
    };
    const Call updateCall = [](OrviaApi& api) -> QCoro::Task<> {
        co_await api.updatePlaylist(7, std::nullopt, u"Ev"_s, std::nullopt, SourceType::m3u,
            u"http://h.example/tv.m3u"_s, std::nullopt);
    };

    QTest::addRow("register without device_key")
        << registerCall << ScriptedResponse::json(201, R"({"token":"t","device_code":"A1B2"})");
    QTest::addRow("register with a numeric token")
        << registerCall
        << ScriptedResponse::json(201, R"({"token":5,"device_code":"A1B2","device_key":"K"})");
    QTest::addRow("register with an empty answer") << registerCall << ScriptedResponse { .status = 204 };
    // A 204 becomes {}, which has no "data". That must be an error and not an empty list, or the
    // user's playlists would seem to have vanished.
    QTest::addRow("playlists answered 204") << playlistsCall << ScriptedResponse { .status = 204 };
    QTest::addRow("playlists with an empty body") << playlistsCall << ScriptedResponse::json(200, "");
    QTest::addRow("playlists data is an object")
        << playlistsCall << ScriptedResponse::json(200, R"({"data":{}})");
    // One bad entry fails the whole list, even though the entry before it is complete.
    QTest::addRow("playlists data entry is not an object")
        << playlistsCall << ScriptedResponse::json(200, R"({"data":[)" + playlistJson + R"(,"x"]})");
    // The id is the text "7", and it must not be converted to a number.
    QTest::addRow("playlist id is not an integer")
        << playlistsCall
        << ScriptedResponse::json(
               200, R"({"data":[{"id":"7","name":"Ev","type":"m3u","url":"http://h.example"}]})");
    QTest::addRow("add without data") << addCall << ScriptedResponse::json(201, R"({"id":7})");
    QTest::addRow("add with data as an array")
        << addCall << ScriptedResponse::json(201, R"({"data":[)" + playlistJson + "]}");
    QTest::addRow("update with null data") << updateCall << ScriptedResponse::json(200, R"({"data":null})");
}

void TestOrviaApi::missingMembers()
{
    QFETCH(Call, call);
    QFETCH(ScriptedResponse, response);

    FixtureHttpServer server;
    // Gives the same answer to any method and path, since the rows call different operations. The
    // response is captured by value, so the handler holds its own copy.
    server.setHandler([response](const RecordedRequest&) { return response; });
    QNetworkAccessManager http;
    OrviaApi api(&http, server.baseUrl(), testLimit);

    const std::exception_ptr error = failureOf(call(api));
    QVERIFY2(errorAs<FormatError>(error), qPrintable(describe(error)));
    QCOMPARE(friendlyError(error, fallback), formatSentence);
}

// The ids 9, 2, 5 are in no sorted order, so sorting by id or name would show. The third entry
// also covers leniency: the unknown type "stalker" is read as m3u, and its absent credentials and
// guide address count as empty, just like the nulls in the second entry. The extra "meta" is
// ignored.
void TestOrviaApi::playlistsInServiceOrder()
{
    FixtureHttpServer server;
    server.on("GET", "/api/v1/playlists",
        ScriptedResponse::json(200,
            R"({"data":[)"
            R"({"id":9,"name":"Spor","type":"xtream","url":"http://x.example:8080","username":"bob","password":"pw","epg_url":"http://x.example/epg.xml"},)"
            R"({"id":2,"name":"Aile","type":"m3u","url":"http://h.example/aile.m3u","username":null,"password":null,"epg_url":null},)"
            R"({"id":5,"name":"Eski","type":"stalker","url":"http://h.example/eski.m3u"})"
            R"(],"meta":{"count":3}})"));
    QNetworkAccessManager http;
    OrviaApi api(&http, server.baseUrl(), testLimit);

    const QList<PlaylistSource> expected {
        playlist(9, u"Spor"_s, SourceType::xtream, u"http://x.example:8080"_s, u"bob"_s, u"pw"_s,
            u"http://x.example/epg.xml"_s),
        playlist(2, u"Aile"_s, SourceType::m3u, u"http://h.example/aile.m3u"_s),
        playlist(5, u"Eski"_s, SourceType::m3u, u"http://h.example/eski.m3u"_s),
    };
    QCOMPARE(awaitTask(api.playlists()), expected);
}

void TestOrviaApi::writesReturnTheServicePlaylist()
{
    FixtureHttpServer server;
    server.setHandler(successFor);
    QNetworkAccessManager http;
    OrviaApi api(&http, server.baseUrl(), testLimit);

    const PlaylistSource expected
        = playlist(7, u"Ev"_s, SourceType::xtream, u"http://h.example:8080"_s, u"bob"_s, u"pw"_s);
    // The arguments deliberately differ from the answer, "x" against "Ev" for example. A client
    // that returned what it had sent, instead of what the service stored, would fail.
    QCOMPARE(awaitTask(api.addPlaylist(u"x"_s, u"y"_s, SourceType::xtream, u"http://z"_s, u"w"_s)), expected);
    QCOMPARE(awaitTask(api.updatePlaylist(
                 7, std::nullopt, u"x"_s, u"y"_s, SourceType::xtream, u"http://z"_s, u"w"_s)),
        expected);
}

void TestOrviaApi::registerKeepsTheNewToken()
{
    FixtureHttpServer server;
    server.setHandler(successFor);
    QNetworkAccessManager http;
    OrviaApi api(&http, server.baseUrl(), testLimit);
    api.setToken(u"rejected-token"_s);

    const RegisterResult result = awaitTask(api.registerDevice(u"hw-1"_s, u"12.6"_s));
    QCOMPARE(result.token, u"new-token"_s);
    QCOMPARE(result.deviceCode, u"A1B2"_s);
    QCOMPARE(result.deviceKey, u"K9"_s);
    // Registration both returns the token and stores it in the client. The status call below shows
    // that the stored one replaces "rejected-token" in the header of the next request.
    QCOMPARE(api.token(), std::optional<QString>(u"new-token"_s));

    awaitTask(api.status());
    QCOMPARE(server.lastRequest().header("Authorization"), QByteArray("Bearer new-token"));
}

void TestOrviaApi::failedRegisterKeepsTheOldToken_data()
{
    QTest::addColumn<ScriptedResponse>("response");
    QTest::addRow("refused") << ScriptedResponse::json(422, R"({"errors":{"hardware_id":["Geçersiz"]}})");
    // The answer is a 201 with a usable token but lacks device_key. The client must check all
    // members before it stores anything, otherwise "half-token" would replace the old one although
    // the call failed.
    QTest::addRow("answer without device_key")
        << ScriptedResponse::json(201, R"({"token":"half-token","device_code":"A1B2"})");
}

void TestOrviaApi::failedRegisterKeepsTheOldToken()
{
    QFETCH(ScriptedResponse, response);

    FixtureHttpServer server;
    server.on("POST", "/api/v1/device/register", response);
    QNetworkAccessManager http;
    OrviaApi api(&http, server.baseUrl(), testLimit);
    api.setToken(u"old-token"_s);

    QVERIFY(failureOf(api.registerDevice(u"hw-1"_s, u"12.6"_s)));
    QCOMPARE(api.token(), std::optional<QString>(u"old-token"_s));
}

// Whatever goes wrong on the wire ends as an ApiException with status 0 and code "network"; only
// the sentence distinguishes a failed connection from a time limit that ran out.
void TestOrviaApi::noAnswer_data()
{
    // What the server does (with serverRuns false: nobody listens on the port).
    QTest::addColumn<ScriptedResponse>("response");
    QTest::addColumn<bool>("serverRuns");
    QTest::addColumn<QString>("message");
    // Qt reports a connection closed mid-body either as an error or, when the
    // close and the data meet in its HTTP thread, as a finished reply; which one
    // depends on timing, so those rows repeat to meet both.
    QTest::addColumn<int>("attempts");

    QTest::addRow("closed port") << ScriptedResponse::closeAtOnce() << false << unreachable << 1;
    QTest::addRow("connection closed without an answer")
        << ScriptedResponse::closeAtOnce() << true << unreachable << 1;
    // Only 1000 of 4000 bytes arrive. When Qt reports the reply as finished, the client has to
    // notice the shortfall itself; otherwise the blanks would be judged as a malformed answer and
    // give a FormatError.
    QTest::addRow("connection dropped mid-body")
        << ScriptedResponse { .body = QByteArray(4000, ' '), .dropAfter = 1000 } << true << unreachable << 30;
    // The status line with 500 did arrive, yet status 0 is expected: a truncated answer counts as
    // no answer, and its status is not reported.
    QTest::addRow("error answer dropped mid-body")
        << ScriptedResponse { .status = 500, .body = QByteArray(4000, ' '), .dropAfter = 10 } << true
        << unreachable << 30;
    QTest::addRow("not HTTP") << ScriptedResponse::raw("SSH-2.0-OpenSSH_9.2\r\n\r\n") << true << unreachable
                              << 1;
    QTest::addRow("silent server") << ScriptedResponse::silent() << true << timedOut << 1;
    // One byte goes out every 100 ms (600 / 6), so 12 bytes need about 1.2 s against a limit of
    // 600 ms. No single gap comes near the limit, so a timeout that restarts with every byte would
    // not fire; the limit has to cover the whole exchange.
    QTest::addRow("answer trickling past the limit")
        << ScriptedResponse { .body = QByteArray(12, ' '), .chunkSize = 1, .chunkDelay = testLimit / 6 }
        << true << timedOut << 1;
}

void TestOrviaApi::noAnswer()
{
    QFETCH(ScriptedResponse, response);
    QFETCH(bool, serverRuns);
    QFETCH(QString, message);
    QFETCH(int, attempts);

    FixtureHttpServer server;
    server.on("GET", statusPath, response);
    // With serverRuns false the client is pointed at a port where nobody listens, and the scripted
    // response of that row is not used.
    const QString base = serverRuns ? server.baseUrl() : u"http://127.0.0.1:%1"_s.arg(unusedLocalPort());

    for (int attempt = 0; attempt < attempts; ++attempt) {
        // A new manager for each attempt starts with an empty connection pool, so no attempt can
        // reuse a connection the previous one left behind.
        QNetworkAccessManager http;
        OrviaApi api(&http, base, testLimit);
        QElapsedTimer clock;
        clock.start();
        const std::exception_ptr error = failureOf(api.status());
        const std::optional<ApiException> apiError = errorAs<ApiException>(error);
        QVERIFY2(apiError, qPrintable(describe(error)));
        QCOMPARE(apiError->status(), 0);
        QCOMPARE(apiError->code(), u"network"_s);
        QCOMPARE(apiError->message(), message);
        QCOMPARE(friendlyError(error, fallback), message);
        // The right sentence given too early would still be wrong. With the 600 ms limit at least
        // 550 ms must have passed; the 50 ms leave room for a timer that fires slightly early.
        if (message == timedOut)
            QVERIFY2(clock.elapsed() >= testLimit.count() - 50, "gave up before the limit");
    }
}

void TestOrviaApi::certificate_data()
{
    QTest::addColumn<bool>("trusted");
    QTest::addRow("self-signed certificate is refused") << false;
    QTest::addRow("the same server, trusted, answers") << true;
}

// Certificate errors are never ignored: the only difference between the two
// rows is whether the client trusts the server's certificate.
void TestOrviaApi::certificate()
{
    QFETCH(bool, trusted);
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS backend");

    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    // The default configuration belongs to the whole process. QVERIFY2 and QCOMPARE leave the
    // function on failure, so the restore has to run from a guard, or the trusted certificate
    // would leak into the next row and later tests.
    const auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(original); });
    if (trusted) {
        QSslConfiguration configuration = original;
        configuration.addCaCertificate(FixtureHttpServer::certificate());
        // Has to happen before the request is made, because requests without a configuration of
        // their own take the default one.
        QSslConfiguration::setDefaultConfiguration(configuration);
    }

    FixtureHttpServer server(FixtureHttpServer::Transport::Tls);
    server.on("GET", statusPath, ScriptedResponse::json(200, R"({"device_code":"A1B2"})"));
    QNetworkAccessManager http;
    // More generous than testLimit, as the TLS handshake adds to the time. A timeout would produce
    // a different sentence from the one expected below.
    OrviaApi api(&http, server.baseUrl(), 5s);

    const std::exception_ptr error = failureOf(api.status());
    if (trusted) {
        QVERIFY2(!error, qPrintable(describe(error)));
        QCOMPARE(server.requestCount(), 1);
        return;
    }
    const std::optional<ApiException> apiError = errorAs<ApiException>(error);
    QVERIFY2(apiError, qPrintable(describe(error)));
    QCOMPARE(apiError->status(), 0);
    QCOMPARE(apiError->code(), u"network"_s);
    QCOMPARE(apiError->message(), unreachable);
    // The connection must fail during the handshake, before any request, and with it any token,
    // has been sent.
    QCOMPARE(server.requestCount(), 0);
}

void TestOrviaApi::redirects_data()
{
    QTest::addColumn<bool>("sameOrigin");
    QTest::addRow("within the service is followed") << true;
    QTest::addRow("to another origin is refused, the token stays home") << false;
}

void TestOrviaApi::redirects()
{
    QFETCH(bool, sameOrigin);

    FixtureHttpServer service;
    FixtureHttpServer elsewhere;
    const RequestHandler answer
        = [](const RecordedRequest&) { return ScriptedResponse::json(200, R"({"ok":1})"); };
    service.setHandler(answer);
    elsewhere.setHandler(answer);
    const FixtureHttpServer& target = sameOrigin ? service : elsewhere;
    // The status path answers with the redirect, while the general handler set above serves
    // /api/v1/moved on either server. If the redirect is followed the call therefore succeeds, and
    // the request count tells where it went.
    service.on("GET", statusPath,
        { .status = 302, .headers = { { "Location", target.url(u"/api/v1/moved").toEncoded() } } });
    QNetworkAccessManager http;
    OrviaApi api(&http, service.baseUrl(), testLimit);
    api.setToken(u"x"_s);

    const std::exception_ptr error = failureOf(api.status());
    if (sameOrigin) {
        QVERIFY2(!error, qPrintable(describe(error)));
        QCOMPARE(service.lastRequest().path, QByteArray("/api/v1/moved"));
        // A redirect inside the service must keep the token, or the second request would arrive
        // unauthenticated.
        QCOMPARE(service.lastRequest().header("Authorization"), QByteArray("Bearer x"));
        return;
    }
    const std::optional<ApiException> apiError = errorAs<ApiException>(error);
    QVERIFY2(apiError, qPrintable(describe(error)));
    // A refused redirect is reported as an ordinary error answer with its real status, not as a
    // network failure with status 0. The body is empty, so the sentence is the one built from the
    // status.
    QCOMPARE(apiError->status(), 302);
    QCOMPARE(apiError->code(), u"http_302"_s);
    QCOMPARE(apiError->message(), u"Sunucu hatası (302)"_s);
    // The decisive check: no request at all reached the other server, so the token cannot have
    // travelled there.
    QCOMPARE(elsewhere.requestCount(), 0);
}

// A slow answer that still ends within the limit arrives whole, and the event
// loop keeps running while the client waits for it.
void TestOrviaApi::slowAnswerWithinTheLimit()
{
    FixtureHttpServer server;
    // The body has 40 bytes, so it goes out in 5 pieces of 8. With 100 ms before the headers and
    // 40 ms between pieces the answer takes roughly 300 ms, well inside the 2 s limit.
    server.on("GET", statusPath,
        ScriptedResponse { .headers = { { "Content-Type", "application/json" } },
            .body = R"({"device_code":"A1B2","device_key":"K9"})",
            .headerDelay = 100ms,
            .chunkSize = 8,
            .chunkDelay = 40ms });
    QNetworkAccessManager http;
    OrviaApi api(&http, server.baseUrl(), 2s);

    // Declared before the timer whose handler refers to it, so it is still alive whenever that
    // handler can run.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start(20ms);
    const QJsonObject answer = awaitTask(api.status());
    ticker.stop();

    QCOMPARE(answer, object(R"({"device_code":"A1B2","device_key":"K9"})"));
    // At 20 ms per tick about 13 or more are possible in the time the answer takes. Asking for 5
    // tolerates a busy machine, while a client that blocked the thread would leave the count near
    // zero.
    QVERIFY2(ticks >= 5, qPrintable(u"the event loop ticked %1 times"_s.arg(ticks)));
}

// Walks the client through refused, malformed, timed-out, successful and unreachable calls,
// gathers every error text and log line, and searches them for secrets. The word SECRET is part of
// both tokens and of the password, so one search finds any of them.
void TestOrviaApi::secretsStayOutOfLogsAndErrors()
{
    const QString token = u"tok-SECRET-1"_s;
    const QString password = u"pw-SECRET-2"_s;

    FixtureHttpServer server;
    server.on("POST", "/api/v1/playlists",
        ScriptedResponse::json(422, R"({"errors":{"url":["Adres geçersiz"]},"message":"Geçersiz"})"));
    server.on("PUT", "/api/v1/playlists/7", ScriptedResponse::html(500, "<html>oops</html>"));
    // The token in this answer is a secret the client receives rather than sends. Once registered
    // it is also the one used for the DELETE that follows, which covers logging of both the answer
    // and the later request.
    server.on("POST", "/api/v1/device/register",
        ScriptedResponse::json(201, R"({"token":"tok-SECRET-3","device_code":"A1B2","device_key":"K9"})"));
    server.on("GET", "/api/v1/playlists", ScriptedResponse::silent());
    server.on("DELETE", "/api/v1/playlists/7", ScriptedResponse::json(200, R"({"ok":true})"));

    QStringList texts;
    {
        // Created before the client, so messages from its construction are captured too.
        LogCapture capture;
        QNetworkAccessManager http;
        OrviaApi api(&http, server.baseUrl(), testLimit);
        api.setToken(token);
        texts << describe(failureOf(
            api.addPlaylist(u"Ev"_s, password, SourceType::xtream, u"http://h.example"_s, u"bob"_s)));
        texts << describe(failureOf(api.updatePlaylist(
            7, std::nullopt, u"Ev"_s, password, SourceType::xtream, u"http://h.example"_s, u"bob"_s)));
        texts << describe(failureOf(api.playlists()));
        QVERIFY(!failureOf(api.registerDevice(u"hw"_s, u"12"_s)));
        QVERIFY(!failureOf(api.deletePlaylist(7)));

        OrviaApi unreachableApi(&http, u"http://127.0.0.1:%1"_s.arg(unusedLocalPort()), testLimit);
        unreachableApi.setToken(token);
        texts << describe(failureOf(unreachableApi.status()));
        // Error texts and log lines go into one list, so the loop at the end applies the same
        // check to both.
        texts << LogCapture::lines();
    }

    // Six operations ran, so at least six matching lines are required. Without this, the search
    // below would pass trivially if the client stopped logging or the capture did not work.
    QVERIFY2(texts.filter(u"companion:"_s).size() >= 6, qPrintable(texts.join(u'\n')));
    for (const QString& text : std::as_const(texts)) {
        QVERIFY2(!text.contains(u"SECRET"_s), qPrintable(text));
    }
}

// Runs the tests under a QCoreApplication, which supplies the event loop the network code needs
// without a display. The include after it brings in the moc output, needed because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestOrviaApi)
#include "test_orvia_api.moc"
