/*
 * Runs the companion service as a real child process and checks its HTTP API, storage, start-up
 * settings and TLS from outside. Most tests share one server, started before the first test with a
 * low playlist limit, and stay apart by registering their own hardware ids. Expected outcomes go
 * through OrviaApi: awaitTask yields a result, while runTask exposes the error for apiErrorOf to
 * unpack. Requests the client would not build itself go through raw(). Tests that kill the
 * service, vary its settings or use HTTPS start their own process on a separate database in the
 * same temporary directory.
 */
#include "core/errors.h"
#include "services/orvia_api.h"

#include "await_task.h"
#include "companion_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

using namespace orvia;
using namespace orvia::testing;
using namespace Qt::StringLiterals;

namespace {

// The build has to define the macro as a string literal, because QStringLiteral needs one at
// compile time.
QString companionBinary()
{
    return QStringLiteral(ORVIA_COMPANION_BINARY);
}

// Holds an answer in parsed and raw form. The bytes serve failure messages and exact comparison of
// two answers. A status of 0 means no HTTP status arrived, for instance after a timeout or a lost
// connection.
struct RawAnswer {
    int status = 0;
    QJsonObject body;
    QByteArray bytes;
};

// Rethrowing is how the exception's type is recovered from the pointer. Success and a foreign
// exception both give nullopt, so a test must verify the result before dereferencing it, and that
// check fails in either case.
std::optional<ApiException> apiErrorOf(const std::exception_ptr& error)
{
    try {
        // Rethrowing a null pointer is undefined, and null is what a successful task leaves here.
        if (error)
            std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

// Applies to each device on the shared server. Tests there must stay within three playlists per
// device unless they mean to be refused; the round-trip test, for example, holds two at most.
constexpr int playlistLimit = 3;
const QStringList limitArguments { u"--playlist-limit"_s, QString::number(playlistLimit) };

} // namespace

// Qt Test runs the private slots as tests, except that initTestCase and cleanupTestCase frame the
// whole run and a slot ending in _data supplies the rows for the test of the same name. A failed
// QVERIFY or QCOMPARE returns from the current function at once, which matters wherever something
// must be restored afterwards.
class TestCompanion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void registrationKeepsIdentityAndRotatesToken();
    void playlistsRoundTripThroughTheClient();
    void rejectedRequests_data();
    void rejectedRequests();
    void limitStopsAddingUntilOneIsDeleted();
    void anotherDevicesPlaylistIsUntouchable();
    void textIsStoredLiterally_data();
    void textIsStoredLiterally();
    void acknowledgedWritesSurviveKill();
    void badSettingsStopTheStart_data();
    void badSettingsStopTheStart();
    void environmentSetsTheLimit();
    void servesHttpsWithTheGivenCertificate();

private:
    // A newly registered client of the shared server.
    std::unique_ptr<OrviaApi> registeredClient(const QString& hardwareId);
    // Sends one request without the client's own encoding or error handling. The path starts with
    // a slash and is appended to the API prefix; a token of nullopt leaves out the Authorization
    // header altogether.
    RawAnswer raw(const QByteArray& method, const QString& path, const QByteArray& body,
        const std::optional<QString>& token);

    // Declared before m_server so that it is destroyed after it: the directory holds the database
    // the running service uses.
    QTemporaryDir m_dir;
    std::unique_ptr<CompanionProcess> m_server;
    QNetworkAccessManager m_http;
    std::vector<std::unique_ptr<OrviaApi>> m_clients;
    // Raised for each data row to form a new hardware id, so a row starts with a device that has
    // no playlists.
    int m_hardwareSerial = 0;
};

// If this fails, Qt Test runs none of the test functions, so they can rely on m_server being
// started.
void TestCompanion::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_server = std::make_unique<CompanionProcess>(companionBinary(), m_dir.filePath(u"shared.sqlite"_s));
    m_server->setExtraArguments(limitArguments);
    QVERIFY2(m_server->start(), qPrintable(m_server->failure()));
}

void TestCompanion::cleanupTestCase()
{
    m_server.reset();
}

// Registration leaves the token inside the returned client, ready for further calls. Passing an id
// that is already registered would give the same device a new token and invalidate the one held by
// an earlier client. The client uses m_http and must not outlive it.
std::unique_ptr<OrviaApi> TestCompanion::registeredClient(const QString& hardwareId)
{
    auto api = std::make_unique<OrviaApi>(&m_http, m_server->baseUrl());
    awaitTask(api->registerDevice(hardwareId, u"14.2"_s));
    return api;
}

RawAnswer TestCompanion::raw(const QByteArray& method, const QString& path, const QByteArray& body,
    const std::optional<QString>& token)
{
    QNetworkRequest request(QUrl(m_server->baseUrl() + u"/api/v1"_s + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    if (token)
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    QNetworkReply* reply = m_http.sendCustomRequest(request, method, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The signal is not repeated, so waiting on a reply that has already finished would waste the
    // full ten seconds.
    if (!reply->isFinished())
        finished.wait(10000);
    RawAnswer answer;
    // Without a response the attribute is an invalid variant, which converts to 0 and so fails any
    // comparison with an expected status.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.bytes = reply->readAll();
    // Anything other than a JSON object becomes an empty object here, so lookups yield empty
    // values instead of failing.
    answer.body = QJsonDocument::fromJson(answer.bytes).object();
    reply->deleteLater();
    return answer;
}

// Registers one hardware id twice through the same client. The device code and key must stay the
// same, while the token must change and the earlier one must stop working.
void TestCompanion::registrationKeepsIdentityAndRotatesToken()
{
    OrviaApi api(&m_http, m_server->baseUrl());
    const RegisterResult first = awaitTask(api.registerDevice(u"hw-rotate"_s, u"14.2"_s));
    // The alphabet leaves out I, L, O, 0 and 1, which are easily confused when a code is read off
    // a screen.
    QVERIFY(QRegularExpression(u"^[A-HJKMNP-Z2-9]{8}$"_s).match(first.deviceCode).hasMatch());
    QVERIFY(QRegularExpression(u"^\\d{6}$"_s).match(first.deviceKey).hasMatch());
    QVERIFY(first.token.size() >= 64);

    const QJsonObject status = awaitTask(api.status());
    QCOMPARE(status.value(u"device_code"_s).toString(), first.deviceCode);
    QCOMPARE(status.value(u"device_key"_s).toString(), first.deviceKey);

    const RegisterResult second = awaitTask(api.registerDevice(u"hw-rotate"_s, u"14.3"_s));
    QCOMPARE(second.deviceCode, first.deviceCode);
    QCOMPARE(second.deviceKey, first.deviceKey);
    QVERIFY(second.token != first.token);
    // The client now holds the second token, so this shows that the new token is accepted and
    // still leads to the same device.
    QCOMPARE(awaitTask(api.status()).value(u"device_code"_s).toString(), first.deviceCode);

    // Puts the replaced token back by hand to show that registering again revoked it.
    api.setToken(first.token);
    const std::optional<ApiException> stale = apiErrorOf(runTask(api.status()).error);
    QVERIFY(stale);
    QCOMPARE(stale->status(), 401);

    const RegisterResult other = awaitTask(api.registerDevice(u"hw-rotate-other"_s, u"14.2"_s));
    QVERIFY(other.deviceCode != first.deviceCode);
}

// Takes two playlists through add, list, update and delete, comparing what each call returns with
// what a later listing reports. The second argument of addPlaylist is the password and the last is
// the username, which is easy to mix up as both are optional strings.
void TestCompanion::playlistsRoundTripThroughTheClient()
{
    const auto api = registeredClient(u"hw-crud"_s);
    QVERIFY(awaitTask(api->playlists()).isEmpty());

    const PlaylistSource m3u = awaitTask(api->addPlaylist(
        u"Ev listesi"_s, std::nullopt, SourceType::m3u, u"http://h.example/list.m3u"_s, std::nullopt));
    QVERIFY(m3u.id > 0);
    QCOMPARE(m3u.name, u"Ev listesi"_s);
    QCOMPARE(m3u.type, SourceType::m3u);
    QVERIFY(!m3u.username && !m3u.password && !m3u.epgUrl);

    const PlaylistSource xtream = awaitTask(api->addPlaylist(
        u"Sağlayıcı"_s, u"gizli-şifre"_s, SourceType::xtream, u"http://x.example:8080"_s, u"ali"_s));
    QCOMPARE(xtream.password, std::optional<QString>(u"gizli-şifre"_s));
    QCOMPARE(xtream.username, std::optional<QString>(u"ali"_s));
    // List comparison includes order, so playlists must come back in the order they were added.
    QCOMPARE(awaitTask(api->playlists()), (QList<PlaylistSource> { m3u, xtream }));

    const PlaylistSource updated = awaitTask(api->updatePlaylist(xtream.id, u"http://x.example/epg.xml"_s,
        u"Yeni ad"_s, u"pw2"_s, SourceType::xtream, u"http://x.example:8081"_s, u"veli"_s));
    QCOMPARE(updated.id, xtream.id);
    QCOMPARE(updated.epgUrl, std::optional<QString>(u"http://x.example/epg.xml"_s));
    QCOMPARE(updated.name, u"Yeni ad"_s);
    // The updated entry must keep its place at the end as well as its id.
    QCOMPARE(awaitTask(api->playlists()), (QList<PlaylistSource> { m3u, updated }));

    // An empty guide address is sent as null and clears the stored one.
    const PlaylistSource cleared = awaitTask(api->updatePlaylist(
        xtream.id, u""_s, u"Yeni ad"_s, u"pw2"_s, SourceType::xtream, u"http://x.example:8081"_s, u"veli"_s));
    QVERIFY(!cleared.epgUrl);

    awaitTask(api->deletePlaylist(m3u.id));
    QCOMPARE(awaitTask(api->playlists()), (QList<PlaylistSource> { cleared }));
    // Deleting is not silently repeatable: a second attempt on the same id must report that
    // nothing is there.
    const std::optional<ApiException> again = apiErrorOf(runTask(api->deletePlaylist(m3u.id)).error);
    QVERIFY(again);
    QCOMPARE(again->status(), 404);
}

// Each row is a request with the answer it must get. An empty field means that no per-field
// messages are checked, as with authentication, parsing and lookup errors.
void TestCompanion::rejectedRequests_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("auth"); // "none", "unknown" or "valid"
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("field"); // the member expected in "errors"

    // Both bodies are complete except for one credential, so the error can only concern that
    // member. They cover two ways of being absent: null here, and only spaces in the next one.
    const QByteArray xtreamNoPassword
        = R"({"name":"X","type":"xtream","url":"http://x","username":"u","password":null})";
    const QByteArray xtreamNoUser
        = R"({"name":"X","type":"xtream","url":"http://x","username":"  ","password":"p"})";
    QTest::newRow("status without token") << "GET"_ba << u"/device/status"_s << QByteArray() << u"none"_s
                                          << 401 << u"unauthenticated"_s << QString();
    QTest::newRow("status with unknown token") << "GET"_ba << u"/device/status"_s << QByteArray()
                                               << u"unknown"_s << 401 << u"unauthenticated"_s << QString();
    QTest::newRow("add without token")
        << "POST"_ba << u"/playlists"_s << R"({"name":"a","type":"m3u","url":"u"})"_ba << u"none"_s << 401
        << u"unauthenticated"_s << QString();
    QTest::newRow("delete with unknown token") << "DELETE"_ba << u"/playlists/1"_s << QByteArray()
                                               << u"unknown"_s << 401 << u"unauthenticated"_s << QString();
    QTest::newRow("missing name") << "POST"_ba << u"/playlists"_s << R"({"type":"m3u","url":"http://x"})"_ba
                                  << u"valid"_s << 422 << u"validation_failed"_s << u"name"_s;
    QTest::newRow("blank name") << "POST"_ba << u"/playlists"_s
                                << R"({"name":"  ","type":"m3u","url":"http://x"})"_ba << u"valid"_s << 422
                                << u"validation_failed"_s << u"name"_s;
    QTest::newRow("name not text") << "POST"_ba << u"/playlists"_s
                                   << R"({"name":5,"type":"m3u","url":"http://x"})"_ba << u"valid"_s << 422
                                   << u"validation_failed"_s << u"name"_s;
    QTest::newRow("missing url") << "POST"_ba << u"/playlists"_s << R"({"name":"a","type":"m3u"})"_ba
                                 << u"valid"_s << 422 << u"validation_failed"_s << u"url"_s;
    QTest::newRow("unknown type") << "POST"_ba << u"/playlists"_s
                                  << R"({"name":"a","type":"rtsp","url":"u"})"_ba << u"valid"_s << 422
                                  << u"validation_failed"_s << u"type"_s;
    QTest::newRow("xtream without password") << "POST"_ba << u"/playlists"_s << xtreamNoPassword << u"valid"_s
                                             << 422 << u"validation_failed"_s << u"password"_s;
    QTest::newRow("xtream with blank username") << "POST"_ba << u"/playlists"_s << xtreamNoUser << u"valid"_s
                                                << 422 << u"validation_failed"_s << u"username"_s;
    QTest::newRow("register without hardware id")
        << "POST"_ba << u"/device/register"_s << R"({"platform":"macos"})"_ba << u"none"_s << 422
        << u"validation_failed"_s << u"hardware_id"_s;
    QTest::newRow("malformed json") << "POST"_ba << u"/playlists"_s << R"({"name":"a",)"_ba << u"valid"_s
                                    << 400 << u"invalid_json"_s << QString();
    // This is well-formed JSON but not an object. It must count as a bad body with 400, not as
    // missing fields with 422.
    QTest::newRow("json array body") << "POST"_ba << u"/playlists"_s << R"([1,2])"_ba << u"valid"_s << 400
                                     << u"invalid_json"_s << QString();
    // The bytes 0xff and 0xfe never occur in UTF-8. An ordinary literal is needed here because a
    // raw one would keep the escapes as plain text.
    QTest::newRow("invalid utf-8") << "POST"_ba << u"/playlists"_s
                                   << "{\"name\":\"a\xff\xfe\",\"type\":\"m3u\",\"url\":\"u\"}"_ba
                                   << u"valid"_s << 400 << u"invalid_json"_s << QString();
    QTest::newRow("malformed register") << "POST"_ba << u"/device/register"_s << "hardware_id=x"_ba
                                        << u"none"_s << 400 << u"invalid_json"_s << QString();
    // The name alone is 1,048,576 bytes, so the JSON around it takes the body just past 1 MB.
    QTest::newRow("body over 1 MB") << "POST"_ba << u"/playlists"_s
                                    << (R"({"name":")"_ba + QByteArray(1024 * 1024, 'a')
                                           + R"(","type":"m3u","url":"u"})")
                                    << u"valid"_s << 413 << u"payload_too_large"_s << QString();
    // The body is valid on purpose, leaving the unknown id as the only reason to refuse.
    QTest::newRow("update of no playlist")
        << "PUT"_ba << u"/playlists/999999"_s << R"({"name":"a","type":"m3u","url":"u"})"_ba << u"valid"_s
        << 404 << u"not_found"_s << QString();
    // The device of this row is new and owns no playlist, yet 422 is expected and not 404: the
    // body is validated before the playlist is looked up.
    QTest::newRow("invalid update") << "PUT"_ba << u"/playlists/1"_s << R"({"name":"a","type":"m3u"})"_ba
                                    << u"valid"_s << 422 << u"validation_failed"_s << u"url"_s;
}

void TestCompanion::rejectedRequests()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, auth);
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(QString, field);

    // A device is registered even for rows that send no valid token, because the final check needs
    // a client that can list playlists.
    const auto api = registeredClient(u"hw-rejected-%1"_s.arg(++m_hardwareSerial));
    // Stays empty for "none". For "unknown" it becomes 64 letters, a plausible length for a token
    // but one that was never issued.
    std::optional<QString> token;
    if (auth == u"valid"_s)
        token = api->token();
    else if (auth == u"unknown"_s)
        token = QString(64, u'a');

    const RawAnswer answer = raw(method, path, body, token);
    QCOMPARE(answer.status, status);
    QCOMPARE(answer.body.value(u"error"_s).toString(), error);
    // Required for every row, whatever the kind of error.
    QVERIFY2(!answer.body.value(u"message"_s).toString().isEmpty(), answer.bytes.constData());
    if (!field.isEmpty()) {
        const QJsonArray messages = answer.body.value(u"errors"_s).toObject().value(field).toArray();
        QVERIFY2(!messages.isEmpty() && !messages.first().toString().isEmpty(), answer.bytes.constData());
    }
    // A rejected write leaves nothing behind.
    QVERIFY(awaitTask(api->playlists()).isEmpty());
}

// With a limit of 3, L0 to L2 are accepted and the fourth add is refused with 429. Deleting one
// leaves two, so the next add succeeds and brings the count back to three.
void TestCompanion::limitStopsAddingUntilOneIsDeleted()
{
    const auto api = registeredClient(u"hw-limit"_s);
    QList<PlaylistSource> added;
    for (int i = 0; i < playlistLimit; ++i)
        added.append(awaitTask(
            api->addPlaylist(u"L%1"_s.arg(i), std::nullopt, SourceType::m3u, u"http://l"_s, std::nullopt)));

    const std::optional<ApiException> refused = apiErrorOf(
        runTask(api->addPlaylist(u"fazla"_s, std::nullopt, SourceType::m3u, u"http://l"_s, std::nullopt))
            .error);
    QVERIFY(refused);
    QCOMPARE(refused->status(), 429);
    QCOMPARE(refused->code(), u"playlist_limit"_s);
    QCOMPARE(refused->message(), u"Playlist limitine ulaşıldı"_s);
    // The refused playlist must not have been stored, and the existing ones must be unchanged.
    QCOMPARE(awaitTask(api->playlists()), added);

    // The limit is per device: another one still adds.
    const auto other = registeredClient(u"hw-limit-other"_s);
    awaitTask(other->addPlaylist(u"B"_s, std::nullopt, SourceType::m3u, u"http://b"_s, std::nullopt));

    awaitTask(api->deletePlaylist(added.first().id));
    awaitTask(api->addPlaylist(u"yeniden"_s, std::nullopt, SourceType::m3u, u"http://l"_s, std::nullopt));
    QCOMPARE(awaitTask(api->playlists()).size(), playlistLimit);
}

// Has a second device try to list, update and delete the first one's playlist. The answer must be
// 404 and not a permission error, so that it does not reveal that the id exists.
void TestCompanion::anotherDevicesPlaylistIsUntouchable()
{
    const auto owner = registeredClient(u"hw-owner"_s);
    const auto intruder = registeredClient(u"hw-intruder"_s);
    const PlaylistSource mine
        = awaitTask(owner->addPlaylist(u"Benim"_s, u"pw"_s, SourceType::xtream, u"http://o"_s, u"sahip"_s));

    QVERIFY(awaitTask(intruder->playlists()).isEmpty());
    const std::optional<ApiException> update
        = apiErrorOf(runTask(intruder->updatePlaylist(mine.id, std::nullopt, u"Ele geçti"_s, u"x"_s,
                                 SourceType::xtream, u"http://evil"_s, u"x"_s))
                         .error);
    QVERIFY(update);
    QCOMPARE(update->status(), 404);
    const std::optional<ApiException> removal = apiErrorOf(runTask(intruder->deletePlaylist(mine.id)).error);
    QVERIFY(removal);
    QCOMPARE(removal->status(), 404);

    // The answer is the very one for an id that never existed.
    const QByteArray body = R"({"name":"a","type":"m3u","url":"u"})";
    // Both requests carry the same valid body and token and differ only in the id. Comparing bytes
    // also rules out a message that names the id or hints at an owner.
    const RawAnswer foreign = raw("PUT", u"/playlists/%1"_s.arg(mine.id), body, intruder->token());
    const RawAnswer missing = raw("PUT", u"/playlists/987654"_s, body, intruder->token());
    QCOMPARE(foreign.status, missing.status);
    QCOMPARE(foreign.bytes, missing.bytes);

    // Checked last, through the owner, to show that neither attempt changed the playlist despite
    // the refusals.
    QCOMPARE(awaitTask(owner->playlists()), QList<PlaylistSource> { mine });
}

// These texts would change if they were pasted into SQL, escaped for HTML, unescaped or mistaken
// for a null value.
void TestCompanion::textIsStoredLiterally_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("sql quote and comment") << u"x'); DROP TABLE playlists; --"_s;
    QTest::newRow("sql wildcards and backslash") << u"100% _ \\ \" ' ;"_s;
    QTest::newRow("script tag") << u"<script>alert('x')</script>&amp;"_s;
    QTest::newRow("turkish letters") << u"Çocuk Kanalları ğüşöİı"_s;
    QTest::newRow("word null") << u"NULL"_s;
}

// Puts the same text into the name, password and username and at the end of the URL, so one row
// covers four stored values. The listing is checked too, since the answer to the add could merely
// echo the input.
void TestCompanion::textIsStoredLiterally()
{
    QFETCH(QString, text);
    const auto api = registeredClient(u"hw-literal-%1"_s.arg(++m_hardwareSerial));
    const PlaylistSource added
        = awaitTask(api->addPlaylist(text, text, SourceType::xtream, u"http://t.example/"_s + text, text));
    QCOMPARE(added.name, text);
    const QList<PlaylistSource> listed = awaitTask(api->playlists());
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().name, text);
    QCOMPARE(listed.first().username, std::optional<QString>(text));
    QCOMPARE(listed.first().password, std::optional<QString>(text));
    QCOMPARE(listed.first().url, u"http://t.example/"_s + text);
}

// Kills the service in the middle of a burst of writes and restarts it on the same database. Every
// write answered with 201 must still be there. It uses its own process because killing the shared
// one would break the other tests.
void TestCompanion::acknowledgedWritesSurviveKill()
{
    const QString databasePath = m_dir.filePath(u"burst.sqlite"_s);
    // Well above the 200 adds of the burst, so that a refusal for the limit cannot be mistaken for
    // a lost write.
    const QStringList roomyLimit { u"--playlist-limit"_s, u"10000"_s };
    auto server = std::make_unique<CompanionProcess>(companionBinary(), databasePath);
    server->setExtraArguments(roomyLimit);
    QVERIFY2(server->start(), qPrintable(server->failure()));
    OrviaApi api(&m_http, server->baseUrl());
    awaitTask(api.registerDevice(u"hw-burst"_s, u"14.2"_s));

    // The wide gap between the two numbers makes it likely that writes are still in progress when
    // the process dies.
    constexpr int burst = 200;
    constexpr int killAfter = 40;
    QHash<qint64, QString> acknowledged;
    QList<QNetworkReply*> replies;
    bool killed = false;
    for (int i = 0; i < burst; ++i) {
        QNetworkRequest request(QUrl(server->baseUrl() + u"/api/v1/playlists"_s));
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        request.setRawHeader("Authorization", "Bearer " + api.token()->toUtf8());
        const QString name = u"burst-%1"_s.arg(i);
        const QByteArray body = QJsonDocument(QJsonObject { { u"name"_s, name }, { u"type"_s, u"m3u"_s },
                                                  { u"url"_s, u"http://b/%1"_s.arg(i) } })
                                    .toJson();
        QNetworkReply* reply = m_http.post(request, body);
        replies.append(reply);
        // The handlers run only once the event loop turns in the wait below, after the whole burst
        // has been posted. The reply and name are copied because they belong to one pass of the
        // loop, while the counters and the server are shared by reference.
        connect(reply, &QNetworkReply::finished, this, [&, reply, name] {
            // Requests cut off by the kill end here with status 0. They promise nothing, so they
            // are not recorded.
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 201)
                return;
            const QJsonObject data
                = QJsonDocument::fromJson(reply->readAll()).object().value(u"data"_s).toObject();
            acknowledged.insert(data.value(u"id"_s).toInteger(), name);
            // Answers already received may still be handled after the kill, so the count can
            // exceed 40. The flag keeps the kill from being repeated.
            if (acknowledged.size() >= killAfter && !killed) {
                killed = true;
                server->kill();
            }
        });
    }
    // Waits for failed replies as well as successful ones, so that none is deleted while still
    // running.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(replies.cbegin(), replies.cend(), [](auto* r) { return r->isFinished(); }), 30000);
    qDeleteAll(replies);
    QVERIFY(killed);
    QVERIFY(acknowledged.size() >= killAfter);
    // If all 200 had been acknowledged, the kill would have interrupted nothing and the test would
    // prove little.
    QVERIFY2(acknowledged.size() < burst, "the burst finished before the kill");

    server = std::make_unique<CompanionProcess>(companionBinary(), databasePath);
    server->setExtraArguments(roomyLimit);
    QVERIFY2(server->start(), qPrintable(server->failure()));
    // The new process has its own base URL, so a new client is needed. Reusing the old token also
    // shows that the registration survived the kill.
    OrviaApi restarted(&m_http, server->baseUrl());
    restarted.setToken(api.token());
    QHash<qint64, QString> stored;
    for (const PlaylistSource& playlist : awaitTask(restarted.playlists()))
        stored.insert(playlist.id, playlist.name);
    // Checks one direction only: a write stored just before its answer was lost may appear as an
    // extra row. A missing id yields an empty string, which never equals a burst name.
    for (auto it = acknowledged.cbegin(); it != acknowledged.cend(); ++it)
        QCOMPARE(stored.value(it.key()), it.value());
    // Idle keep-alive connections would hold up the service's clean stop.
    m_http.clearConnectionCache();
    // Ends the service first, so that the file is examined with no other process writing to it.
    server.reset();

    sqlite3* db = nullptr;
    // Opened read-only so that the check cannot alter the database it judges.
    QCOMPARE(
        sqlite3_open_v2(databasePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(check), SQLITE_ROW);
    // Copied into a QByteArray before the statement is finalized, because SQLite's text pointer
    // becomes invalid then.
    const QByteArray verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    sqlite3_finalize(check);
    sqlite3_close(db);
    // SQLite reports a single row "ok" when it finds no damage; otherwise the first row describes
    // a problem.
    QCOMPARE(verdict, "ok"_ba);
}

// Each row has one setting that must prevent the start. Port 70000, for example, is a number but
// lies above the highest port, 65535.
void TestCompanion::badSettingsStopTheStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("port not a number") << QStringList { u"--port=abc"_s };
    QTest::newRow("port out of range") << QStringList { u"--port"_s, u"70000"_s };
    QTest::newRow("negative limit") << QStringList { u"--playlist-limit"_s, u"-1"_s };
    QTest::newRow("certificate without key") << QStringList { u"--tls-cert"_s, u"cert.pem"_s };
    QTest::newRow("unreadable certificate")
        << QStringList { u"--tls-cert"_s, u"missing.pem"_s, u"--tls-key"_s, u"missing.key"_s };
    QTest::newRow("unknown flag") << QStringList { u"--verbose"_s };
    QTest::newRow("flag without value") << QStringList { u"--listen"_s };
}

// Uses runToExit instead of start, since the process is expected to end by itself. Only a positive
// exit code passes.
void TestCompanion::badSettingsStopTheStart()
{
    QFETCH(QStringList, arguments);
    CompanionProcess server(companionBinary(), m_dir.filePath(u"settings.sqlite"_s));
    server.setExtraArguments(arguments);
    const CompanionProcess::Exit exit = server.runToExit();
    QVERIFY2(exit.code > 0, qPrintable(server.failure() + u'\n' + QString::fromUtf8(exit.output)));
    // The refusal says why.
    QVERIFY2(exit.output.contains("orvia-companion: "), exit.output.constData());
}

// Sets the limit through the environment alone, with no command-line argument. A limit of 1 lets
// the first add through and refuses the second, which shows the value is really applied.
void TestCompanion::environmentSetsTheLimit()
{
    CompanionProcess server(companionBinary(), m_dir.filePath(u"environment.sqlite"_s));
    server.setEnvironmentVariable(u"ORVIA_COMPANION_PLAYLIST_LIMIT"_s, u"1"_s);
    QVERIFY2(server.start(), qPrintable(server.failure()));
    OrviaApi api(&m_http, server.baseUrl());
    awaitTask(api.registerDevice(u"hw-environment"_s, u"14.2"_s));
    awaitTask(api.addPlaylist(u"tek"_s, std::nullopt, SourceType::m3u, u"http://e"_s, std::nullopt));
    const std::optional<ApiException> refused = apiErrorOf(
        runTask(api.addPlaylist(u"iki"_s, std::nullopt, SourceType::m3u, u"http://e"_s, std::nullopt)).error);
    QVERIFY(refused);
    QCOMPARE(refused->status(), 429);
    // Idle keep-alive connections would hold up the service's clean stop.
    m_http.clearConnectionCache();
}

// Creates a short-lived certificate, starts the service with it and registers a device over HTTPS.
// It needs the openssl command to be available on the machine.
void TestCompanion::servesHttpsWithTheGivenCertificate()
{
    const QString certificate = m_dir.filePath(u"cert.pem"_s);
    const QString key = m_dir.filePath(u"key.pem"_s);
    QProcess openssl;
    openssl.start(u"openssl"_s,
        { u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s,
            u"-nodes"_s, u"-keyout"_s, key, u"-out"_s, certificate, u"-days"_s, u"1"_s, u"-subj"_s,
            u"/CN=127.0.0.1"_s, u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s });
    QVERIFY(openssl.waitForFinished(20000));
    QCOMPARE(openssl.exitCode(), 0);

    CompanionProcess server(companionBinary(), m_dir.filePath(u"tls.sqlite"_s));
    server.setExtraArguments({ u"--tls-cert"_s, certificate, u"--tls-key"_s, key });
    QVERIFY2(server.start(), qPrintable(server.failure()));
    QVERIFY(server.baseUrl().startsWith(u"https://"_s));

    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    // A self-signed certificate is rejected unless it is added as an authority. The default
    // configuration applies to the whole process, so the previous one is kept for restoring.
    QSslConfiguration trusting = original;
    trusting.addCaCertificates(certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    // A separate manager keeps this connection apart from the shared one. Being declared after the
    // server, it is destroyed first and closes its connections before the service is stopped.
    QNetworkAccessManager http;
    OrviaApi api(&http, server.baseUrl());
    // The error is stored rather than checked at once: a failing check would return before the
    // default configuration is restored and leave it changed for later code.
    const std::exception_ptr error = runTask(api.registerDevice(u"hw-tls"_s, u"14.2"_s)).error;
    QSslConfiguration::setDefaultConfiguration(original);
    QVERIFY(!error);
    QVERIFY(api.token());
}

// Sets up an application without a display, which still provides the event loop that networking
// and child processes rely on.
QTEST_GUILESS_MAIN(TestCompanion)
#include "test_companion.moc"
