/*
 * Checks the connection test of AppState, the summary line made from its result, and the address
 * texts of PlaylistActions. A fake companion hands AppState two playlists, an M3U list with id 1
 * and an Xtream account with id 9, both served from loopback servers whose answers are scripted
 * case by case. The AppState booted in initTestCase is shared by the tests that contact a
 * provider, so these reset the scripted account and select their playlist before they start. The
 * log check comes after them and searches what they logged. main runs the two test classes one
 * after the other and joins their results.
 */
#include "await_task.h"
#include "manual_clock.h"
#include "services/key_value.h"
#include "services/storage.h"
#include "state/app_state.h"
#include "state/connection_test.h"
#include "state/lifecycle.h"
#include "state/playlist_actions.h"
#include "state_fixtures.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace orvia;
using namespace state_test;
using orvia::testing::awaitTask;
using orvia::testing::runTask;

namespace {

// The time-out text names the limit in force: the tests run with 0.4 s.
const QString timeoutMessage = u"Sağlayıcı 0,4 saniyede yanıt vermedi"_s;
// Expected when the connection ends without an HTTP answer, as opposed to the texts that carry a
// status code.
const QString unreachableMessage
    = u"Sunucuya ulaşılamıyor. İnternet bağlantını ve liste adresini kontrol et."_s;
const QString refusedAccountMessage
    = u"Liste sağlayıcısı erişime izin vermiyor. Hesabının süresi dolmuş olabilir; liste sağlayıcınla görüş."_s;
// Given to the Xtream playlist and later searched for in the captured log.
const QString xtreamPassword = u"pass-secret-9"_s;
// Short, so the time-out cases stay quick; the servers below wait longer.
constexpr std::chrono::milliseconds testLimit = 400ms;

// Selects the playlist under test: activate() maps m3u to id 1 and xtream to id 9.
enum class Provider { m3u, xtream };

// What the provider does with the connection test's request.
enum class Setup {
    answers200,
    redirectsTo200,
    answers401,
    answers403,
    answers404,
    answers500,
    answersLate,
    closes,
    slowBody,
    // From here on the cases change the fake Xtream account; those above fill m_probe for the M3U
    // server.
    accountActive,
    accountExpired,
    accountRefused,
    accountLate,
};

} // namespace

// Lets these types travel through the columns of QTest data tables. The macro has to stand at
// global scope, hence after the unnamed namespace.
Q_DECLARE_METATYPE(Provider)
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(orvia::ConnectionResult)

// AppState.testConnection against loopback providers, and the texts of the
// test row.
class TestConnectionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs the slots in the order of their declaration. credentialsStayOutOfTheLog has to
    // stay behind the tests that produce failures, or it would have less log to search.
    void initTestCase();
    void withoutActivePlaylist();
    void providerAnswers_data();
    void providerAnswers();
    void answerForAPlaylistNoLongerActive();
    void credentialsStayOutOfTheLog();
    void summary_data();
    void summary();

private:
    AppState& state() { return *m_state; }
    void activate(Provider provider);
    ScriptedResponse probeAnswer(const RecordedRequest& request) const;

    FakeCompanion m_companion;
    FakeXtream m_xtream;
    FixtureHttpServer m_lists;
    QTemporaryDir m_dir;
    ApplicationLifecycle m_lifecycle { Qt::ApplicationActive };
    // Declared after the servers, the directory and m_lifecycle, so it is destroyed before them;
    // it is handed a pointer to m_lifecycle.
    std::unique_ptr<AppState> m_state;
    // The M3U server's answer to the connection test. It is read when the request arrives, so a
    // row sets it before starting the test.
    ScriptedResponse m_probe;
};

// Serves both the catalogue loader and the connection test from one address, telling them apart by
// the user agent. The redirect target is matched first: a followed request that still carried the
// test's user agent would otherwise get the 302 again.
ScriptedResponse TestConnectionTest::probeAnswer(const RecordedRequest& request) const
{
    if (request.path == "/target.m3u")
        return { .body = "#EXTM3U\n" };
    // The catalogue loader sends no user agent; only the connection test does.
    if (request.header("User-Agent") == "Orvia/1.0.6")
        return m_probe;
    return { .body = m3u({ u"Trt 1"_s, u"Show Tv"_s }) };
}

void TestConnectionTest::initTestCase()
{
    // Installed before boot, so that boot's own messages are searched for credentials too.
    LogCapture::install();
    m_lists.setHandler([this](const RecordedRequest& request) { return probeAnswer(request); });
    m_xtream.account(u"/x"_s);
    // The same token goes into the secure store below, so boot finds one that the fake companion
    // accepts.
    m_companion.acceptToken(u"tok-secret-1"_s, u"CODE1"_s, u"KEY1"_s);
    // The M3U address carries its password in the query, while the Xtream playlist has it as a
    // separate field. The log check looks for both.
    m_companion.setPlaylists(
        { playlistJson(1, u"Ev"_s, m_lists.url(u"/get.php?username=ali&password=m3u-secret-1").toString()),
            playlistJson(9, u"Xtream"_s, m_xtream.url(u"/x"_s), u"xtream"_s, u"user9"_s, xtreamPassword) });

    const auto secure = std::make_shared<MemoryKeyValue>();
    secure->setValue(SecureStore::ApiTokenKey, u"tok-secret-1"_s);
    AppState::Dependencies dependencies;
    dependencies.serviceUrl = m_companion.baseUrl();
    dependencies.secureBackend = secure;
    dependencies.prefsPath = m_dir.filePath(u"prefs.ini"_s);
    dependencies.clock = std::make_shared<ManualClock>();
    dependencies.lifecycle = &m_lifecycle;
    // timeoutMessage names this limit as 0,4 seconds, so the two have to change together.
    dependencies.connectionTestTimeLimit = testLimit;
    m_state = std::make_unique<AppState>(std::move(dependencies), nullptr);
    // Later tests dereference active(), so boot must end in Ready with a playlist selected.
    awaitTask(m_state->runBoot());
    QCOMPARE(state().phase(), AppState::Phase::Ready);
    QVERIFY(state().active());
}

// Makes the wanted playlist the active one and loads nothing new when it already is. Call it
// before scripting the answer meant for the connection test.
void TestConnectionTest::activate(Provider provider)
{
    const qint64 id = provider == Provider::m3u ? 1 : 9;
    if (state().active()->id != id) {
        for (const PlaylistSource& source : state().playlists())
            if (source.id == id)
                awaitTask(state().selectPlaylist(source));
    }
    QCOMPARE(state().active()->id, id);
    // The account request of the catalogue load goes before the test's own.
    if (provider == Provider::xtream)
        QTRY_VERIFY(state().account().has_value());
}

void TestConnectionTest::withoutActivePlaylist()
{
    // A separate AppState that is never booted and has an empty secure store and its own
    // preferences file, so it has no active playlist and the shared one stays untouched.
    AppState::Dependencies dependencies;
    dependencies.serviceUrl = m_companion.baseUrl();
    dependencies.secureBackend = std::make_shared<MemoryKeyValue>();
    dependencies.prefsPath = m_dir.filePath(u"other.ini"_s);
    AppState fresh(std::move(dependencies), nullptr);
    const ConnectionResult result = awaitTask(fresh.testConnection());
    // The extra parentheses keep the commas of the initializer from splitting the macro's
    // arguments.
    QCOMPARE(
        result, (ConnectionResult { .ok = false, .ms = std::nullopt, .message = u"Seçili liste yok"_s }));
}

// "timed" says whether the result carries an elapsed time. For M3U any status line gives one, even
// a 404; a time-out or a closed connection gives none. An empty message stands for no message at
// all.
void TestConnectionTest::providerAnswers_data()
{
    QTest::addColumn<Provider>("provider");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("timed");
    QTest::addColumn<QString>("message");

    const QString none;
    QTest::addRow("m3u 200") << Provider::m3u << Setup::answers200 << true << true << none;
    QTest::addRow("m3u redirect to 200") << Provider::m3u << Setup::redirectsTo200 << true << true << none;
    // 401 and 403 share a text about refused access, while 404 and 500 get the general error text.
    // Both end with the status code.
    QTest::addRow("m3u 401") << Provider::m3u << Setup::answers401 << false << true
                             << u"Sağlayıcı erişime izin vermiyor (401)"_s;
    QTest::addRow("m3u 403") << Provider::m3u << Setup::answers403 << false << true
                             << u"Sağlayıcı erişime izin vermiyor (403)"_s;
    QTest::addRow("m3u 404") << Provider::m3u << Setup::answers404 << false << true
                             << u"Sağlayıcı hata verdi (404)"_s;
    QTest::addRow("m3u 500") << Provider::m3u << Setup::answers500 << false << true
                             << u"Sağlayıcı hata verdi (500)"_s;
    QTest::addRow("m3u headers after the limit")
        << Provider::m3u << Setup::answersLate << false << false << timeoutMessage;
    QTest::addRow("m3u connection closed")
        << Provider::m3u << Setup::closes << false << false << unreachableMessage;
    QTest::addRow("m3u body never read") << Provider::m3u << Setup::slowBody << true << true << none;
    QTest::addRow("xtream active") << Provider::xtream << Setup::accountActive << true << true << none;
    QTest::addRow("xtream expired") << Provider::xtream << Setup::accountExpired << false << true
                                    << u"Liste hesabının süresi dolmuş"_s;
    // Unlike the M3U row with 401, a refused Xtream account has no elapsed time and gets the
    // longer text without a code.
    QTest::addRow("xtream refused") << Provider::xtream << Setup::accountRefused << false << false
                                    << refusedAccountMessage;
    QTest::addRow("xtream answers after the limit")
        << Provider::xtream << Setup::accountLate << false << false << timeoutMessage;
}

void TestConnectionTest::providerAnswers()
{
    QFETCH(Provider, provider);
    QFETCH(Setup, setup);
    QFETCH(bool, ok);
    QFETCH(bool, timed);
    QFETCH(QString, message);

    // Assigning through the reference resets the server's account, so no expiry, refusal or delay
    // of an earlier row remains. This comes before activate(), whose catalogue load asks for the
    // same account.
    FakeXtream::Account& account = m_xtream.account(u"/x"_s);
    account = FakeXtream::Account {};
    activate(provider);

    switch (setup) {
    case Setup::answers200:
        m_probe = { .body = "#EXTM3U\n" };
        break;
    // Expects success, so the test has to follow the redirect and judge the status of the target,
    // not the 302.
    case Setup::redirectsTo200:
        m_probe = { .status = 302, .headers = { { "Location", m_lists.url(u"/target.m3u").toEncoded() } } };
        break;
    case Setup::answers401:
        m_probe = { .status = 401 };
        break;
    case Setup::answers403:
        m_probe = { .status = 403 };
        break;
    case Setup::answers404:
        m_probe = { .status = 404 };
        break;
    case Setup::answers500:
        m_probe = { .status = 500 };
        break;
    // 400 ms * 5 = 2 s: well past the limit, yet within the 5 s that runTask allows below.
    case Setup::answersLate:
        // A provider that answers long after the test gave up.
        m_probe = { .headerDelay = testLimit * 5 };
        break;
    case Setup::closes:
        m_probe = ScriptedResponse::closeAtOnce();
        break;
    // 4 MiB in chunks of 64 KiB makes 64 chunks, sent one second apart. Reading the body would
    // overrun the 5 s below, so the row passes only if the result comes from the headers.
    case Setup::slowBody:
        // All of it would take about a minute.
        m_probe = { .body = QByteArray(4 * 1024 * 1024, 'x'), .chunkSize = 64 * 1024, .chunkDelay = 1000ms };
        break;
    // The account reset above is already an active one.
    case Setup::accountActive:
        break;
    case Setup::accountExpired:
        account.expiresAt = 1000000000; // 2001
        break;
    case Setup::accountRefused:
        account.refuseStatus = 401;
        break;
    case Setup::accountLate:
        // In milliseconds, 400 * 5 = 2000, so the account answer misses the limit just as
        // answersLate does.
        account.accountDelays = { int(testLimit.count()) * 5 };
        break;
    }

    const auto outcome = runTask(state().testConnection(), 5s);
    QVERIFY2(outcome.finished, "the test waits for the status line only, never for the body");
    QVERIFY(!outcome.error);
    // The value may be dereferenced only now that the task is known to have finished without an
    // error.
    const ConnectionResult& result = *outcome.value;
    QCOMPARE(result.ok, ok);
    QCOMPARE(result.message.value_or(QString()), message);
    // The comparison before treats a missing and an empty message alike; this one insists that
    // success carries none.
    QCOMPARE(result.message.has_value(), !message.isEmpty());
    QCOMPARE(result.ms.has_value(), timed);
    // The elapsed time must lie from 0 to 799 ms, twice the limit of 400 ms being the bound.
    if (timed)
        QVERIFY2(
            *result.ms >= 0 && *result.ms < testLimit.count() * 2, qPrintable(QString::number(*result.ms)));

    // activate() saw the account before its expiry was scripted, so an expired account in the
    // state can only come from the connection test's own answer.
    if (setup == Setup::accountExpired) {
        QVERIFY2(state().account() && state().account()->expired(), "the test's answer becomes the account");
        QVERIFY(state().listAccountExpired());
    }
    // The redirect row is left out because its last request is the one for the target, not the
    // first one of the test.
    if (provider == Provider::m3u && setup != Setup::redirectsTo200) {
        const RecordedRequest probe = m_lists.lastRequest();
        QCOMPARE(probe.method, QByteArray("GET"));
        QCOMPARE(probe.header("User-Agent"), QByteArray("Orvia/1.0.6"));
    }
}

// The answer of a test started for one playlist arrives after another one
// became active: the account shown stays the new playlist's.
void TestConnectionTest::answerForAPlaylistNoLongerActive()
{
    FakeXtream::Account& account = m_xtream.account(u"/x"_s);
    account = FakeXtream::Account {};
    // Run while the account is still unexpired. The expiry and the delay set afterwards are meant
    // for the connection test alone.
    activate(Provider::xtream);
    account.expiresAt = 1000000000;
    // 300 ms is below the 400 ms limit, so the late answer still counts as an answer and not as a
    // time-out.
    account.accountDelays = { 300 };

    // Kept without awaiting it, so that the playlist can change while the answer is still due.
    auto test = state().testConnection();
    for (const PlaylistSource& source : state().playlists())
        if (source.id == 1)
            awaitTask(state().selectPlaylist(source));
    // The caller still gets the result for the old playlist; the state must not take over the
    // account that came with it.
    const ConnectionResult result = awaitTask(std::move(test));
    QCOMPARE(result.message.value_or(QString()), u"Liste hesabının süresi dolmuş"_s);
    QCOMPARE(state().active()->id, 1);
    QVERIFY2(!state().account(), "an M3U playlist has no account");
    QVERIFY(!state().listAccountExpired());
}

void TestConnectionTest::credentialsStayOutOfTheLog()
{
    // An empty capture would let the three searches below pass without proving anything.
    QVERIFY2(!LogCapture::lines().isEmpty(), "the failures above were logged");
    QCOMPARE(LogCapture::linesContaining(xtreamPassword), QStringList());
    QCOMPARE(LogCapture::linesContaining(u"m3u-secret"_s), QStringList());
    QCOMPARE(LogCapture::linesContaining(u"tok-secret"_s), QStringList());
}

void TestConnectionTest::summary_data()
{
    QTest::addColumn<ConnectionResult>("result");
    QTest::addColumn<QString>("text");
    QTest::addColumn<ConnectionSummary::Tone>("tone");

    // These build the results of a reached and a failed provider; a failed one has no elapsed
    // time.
    const auto reached = [](std::optional<qint64> ms) {
        return ConnectionResult { .ok = true, .ms = ms, .message = std::nullopt };
    };
    const auto failed = [](std::optional<QString> message) {
        return ConnectionResult { .ok = false, .ms = std::nullopt, .message = std::move(message) };
    };
    using Tone = ConnectionSummary::Tone;
    // The rows sit on both sides of the limits: up to 799 ms reads as fast, 800 to 2499 as normal,
    // 2500 and above as slow. The tone changes at 2500 only. A missing time is shown as 0 ms, and
    // a failure without a message gets a fixed text.
    QTest::addRow("0 ms") << reached(0) << u"Ulaşılabilir · 0 ms (hızlı) · 09:05"_s << Tone::Reachable;
    QTest::addRow("799 ms") << reached(799) << u"Ulaşılabilir · 799 ms (hızlı) · 09:05"_s << Tone::Reachable;
    QTest::addRow("800 ms") << reached(800) << u"Ulaşılabilir · 800 ms (normal) · 09:05"_s << Tone::Reachable;
    QTest::addRow("2499 ms") << reached(2499) << u"Ulaşılabilir · 2499 ms (normal) · 09:05"_s
                             << Tone::Reachable;
    QTest::addRow("2500 ms") << reached(2500) << u"Ulaşılabilir · 2500 ms (yavaş) · 09:05"_s << Tone::Slow;
    QTest::addRow("no elapsed time") << reached(std::nullopt) << u"Ulaşılabilir · 0 ms (hızlı) · 09:05"_s
                                     << Tone::Reachable;
    QTest::addRow("failed with a message")
        << failed(u"Sağlayıcı hata verdi (404)"_s) << u"Sağlayıcı hata verdi (404) · 09:05"_s << Tone::Failed;
    QTest::addRow("failed without a message")
        << failed(std::nullopt) << u"Ulaşılamadı · 09:05"_s << Tone::Failed;
}

void TestConnectionTest::summary()
{
    QFETCH(ConnectionResult, result);
    QFETCH(QString, text);
    QFETCH(ConnectionSummary::Tone, tone);
    // The test runs with TZ=UTC.
    const QDateTime at(QDate(2026, 3, 4), QTime(9, 5, 59), Qt::UTC);
    // The time is 09:05:59 and the expected text says 09:05, so seconds are cut off, not rounded.
    const ConnectionSummary summary = summarizeConnection(result, at.toMSecsSinceEpoch());
    QCOMPARE(summary.text, text);
    QCOMPARE(summary.tone, tone);
}

// The texts the playlist screens derive from addresses and device codes.
class TestPlaylistTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void normalizedAddress_data();
    void normalizedAddress();
    void hostOf_data();
    void hostOf();
    void webPanelAddress_data();
    void webPanelAddress();
};

void TestPlaylistTexts::normalizedAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addRow("host and port") << u"prov.example:8080"_s << u"http://prov.example:8080"_s;
    QTest::addRow("http kept") << u"http://prov.example/get.php"_s << u"http://prov.example/get.php"_s;
    QTest::addRow("https kept") << u"https://prov.example"_s << u"https://prov.example"_s;
    QTest::addRow("upper-case scheme") << u"HTTPS://prov.example"_s << u"http://HTTPS://prov.example"_s;
    QTest::addRow("surrounding spaces") << u"  https://prov.example \t"_s << u"https://prov.example"_s;
    // Only the ends are trimmed; a space inside the address is kept as typed.
    QTest::addRow("inner space kept") << u"http://prov example/a b"_s << u"http://prov example/a b"_s;
}

void TestPlaylistTexts::normalizedAddress()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(PlaylistActions::normalizedAddress(typed), stored);
}

// The host comes without scheme, port, path or query. An address that cannot be parsed, such as
// one with a space in its host, gives an empty string.
void TestPlaylistTexts::hostOf_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    QTest::addRow("with port and query")
        << u"http://prov.example:8080/get.php?username=u"_s << u"prov.example"_s;
    QTest::addRow("https") << u"https://list.example.com/tv.m3u"_s << u"list.example.com"_s;
    QTest::addRow("space in the host") << u"http://prov example/tv.m3u"_s << QString();
    QTest::addRow("not an address") << u"%%%"_s << QString();
}

void TestPlaylistTexts::hostOf()
{
    QFETCH(QString, address);
    QFETCH(QString, host);
    QCOMPARE(PlaylistActions::hostOf(address), host);
}

void TestPlaylistTexts::webPanelAddress_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("query");
    QTest::addRow("plain code") << u"AB12CD"_s << u"AB12CD"_s;
    // Unencoded, the '&' and '=' would split the code into further query parameters.
    QTest::addRow("code needing encoding") << u"A B&C=1"_s << u"A%20B%26C%3D1"_s;
    // %E2%80%94 is the UTF-8 form of a long dash, which takes the place of a missing code.
    QTest::addRow("missing code") << QString() << u"%E2%80%94"_s;
}

void TestPlaylistTexts::webPanelAddress()
{
    QFETCH(QString, code);
    QFETCH(QString, query);
    const QString address = PlaylistActions::webPanelAddress(code);
    // Expected values are built from baseUrl(), so the test holds whichever address is configured.
    QCOMPARE(address, AppConfig::baseUrl() + u"/aktivasyon?code="_s + query);
    QString host = AppConfig::baseUrl();
    host.remove(QRegularExpression(u"^https?://"_s));
    // The short form drops both the scheme and the query, so the device code does not appear in
    // it.
    QCOMPARE(PlaylistActions::shortAddress(address), host + u"/aktivasyon"_s);
}

// Written out because one program runs two test classes. The application object comes first, as
// the servers and tasks need its event loop. qExec returns non-zero on failure, and joining with
// |= keeps a failure of the first class when the second one passes.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        // The block destroys this object, with its servers and its AppState, before the second
        // class starts.
        TestConnectionTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        TestPlaylistTexts test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "test_connection_test.moc"
