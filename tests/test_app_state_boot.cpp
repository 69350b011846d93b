#include "await_task.h"
#include "dribbling_server.h"
#include "manual_clock.h"
#include "services/key_value.h"
#include "services/storage.h"
#include "state/app_state.h"
#include "state/lifecycle.h"
#include "state/playlist_list_model.h"
#include "state_fixtures.h"
#include "state_harness.h"

#include <QAbstractItemModelTester>
#include <QLoggingCategory>
#include <QSignalSpy>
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
using Phase = AppState::Phase;

namespace {

const QString formatMessage = u"Sunucudan beklenmeyen bir yanıt geldi."_s;
const QString offlineMessage
    = u"İnternet bağlantısı yok ve bu cihazda kayıtlı bilgi bulunmuyor. Bağlantını kontrol edip tekrar dene."_s;

const QString statusCall = u"GET /device/status"_s;
const QString registerCall = u"POST /device/register"_s;
const QString playlistsCall = u"GET /playlists"_s;

QStringList channelIds(const AppState& state)
{
    QStringList ids;
    for (const Channel& channel : state.catalog().items())
        ids.append(channel.id());
    return ids;
}

QList<qint64> idsOf(const QList<PlaylistSource>& playlists)
{
    QList<qint64> ids;
    for (const PlaylistSource& playlist : playlists)
        ids.append(playlist.id);
    return ids;
}

// A bounded window for proving that something does NOT happen (no request,
// no late change): answers that are not expected must have had their chance
// to arrive. Conditions that are expected to come true are waited for with
// QTRY_* and waitForRequests instead.
void allowUnexpectedAnswers(std::chrono::milliseconds window = 200ms)
{
    QTest::qWait(int(window.count()));
}

} // namespace

// The application state against a loopback companion service and loopback
// providers: boot, synchronisation, the phases, the playlists and the
// catalogue loads.
class TestAppStateBoot : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void firstStart_data();
    void firstStart();
    void registeredDeviceKeepsItsToken();
    void rejectedTokenRegistersAgain();
    void offlineStart_data();
    void offlineStart();
    void offlineFailureThenRetryThroughRegistration();
    void bootFailures_data();
    void bootFailures();
    void laterBootFollowsTheServiceList_data();
    void laterBootFollowsTheServiceList();

    void heartbeat_data();
    void heartbeat();
    void resume_data();
    void resume();

    void quickPlaylistSwitches_data();
    void quickPlaylistSwitches();
    void newerLoadAbortsTheOlderDownload();
    void catalogueOutcomes_data();
    void catalogueOutcomes();
    void deletedPlaylistsLoadIsDropped();

    void addPlaylist();
    void addPlaylistRefused();
    void updatePlaylist_data();
    void updatePlaylist();
    void deletePlaylist_data();
    void deletePlaylist();
    void checkRemotePlaylists_data();
    void checkRemotePlaylists();
    void pollAndAddBringThePlaylistOnce();
    void oneRemoteCheckAtATime();

    void rememberedChannelIsReadAtTheNextBoot();
    void globalSettersStoreAndNotify();
    void epgForActivePlaylist();

    void noCredentialInLogsOrErrors();
};

void TestAppStateBoot::initTestCase()
{
    LogCapture::install();
}

// ---- Boot -------------------------------------------------------------------

void TestAppStateBoot::firstStart_data()
{
    QTest::addColumn<int>("playlists");
    QTest::addColumn<QString>("storedActive");
    QTest::addColumn<Phase>("phase");
    QTest::addColumn<qint64>("active");
    QTest::addColumn<int>("channels");

    QTest::addRow("no playlist on the service") << 0 << QString() << Phase::NeedsPlaylist << qint64(0) << 0;
    QTest::addRow("the first playlist becomes active") << 3 << QString() << Phase::Ready << qint64(1) << 3;
    QTest::addRow("the stored active playlist is chosen") << 3 << u"3"_s << Phase::Ready << qint64(3) << 4;
    QTest::addRow("a stored id of no playlist") << 3 << u"77"_s << Phase::Ready << qint64(1) << 3;
    QTest::addRow("a stored id that is no number") << 3 << u"drei"_s << Phase::Ready << qint64(1) << 3;
}

void TestAppStateBoot::firstStart()
{
    QFETCH(int, playlists);
    QFETCH(QString, storedActive);
    QFETCH(Phase, phase);
    QFETCH(qint64, active);
    QFETCH(int, channels);

    Harness h;
    if (playlists)
        h.threePlaylists();
    if (!storedActive.isEmpty())
        h.secure->setValue(SecureStore::ActivePlaylistKey, storedActive);
    AppState& state = h.make();
    QList<Phase> phases;
    connect(&state, &AppState::phaseChanged, this, [&] { phases.append(state.phase()); });
    QSignalSpy device(&state, &AppState::deviceChanged);

    h.boot();

    QCOMPARE(state.phase(), phase);
    QCOMPARE(phases, QList<Phase> { phase });
    QCOMPARE(h.companion.calls(), (QStringList { registerCall, statusCall, playlistsCall }));
    const QHash<QString, QString>& stored = h.secure->values();
    QCOMPARE(stored.value(SecureStore::ApiTokenKey), u"tok-secret-1"_s);
    QCOMPARE(stored.value(SecureStore::DeviceCodeKey), u"CODE1"_s);
    QCOMPARE(stored.value(SecureStore::DeviceKeyKey), u"KEY1"_s);
    QCOMPARE(state.deviceCode(), u"CODE1"_s);
    QCOMPARE(state.deviceKey(), u"KEY1"_s);
    QVERIFY(!device.isEmpty());
    const QJsonObject registration = QJsonDocument::fromJson(h.companion.last(registerCall)->body).object();
    QCOMPARE(registration.value(u"hardware_id"_s).toString(), stored.value(SecureStore::HardwareIdKey));
    QCOMPARE(stored.value(SecureStore::HardwareIdKey).size(), 36);
    QCOMPARE(registration.value(u"os_version"_s).toString(), u"test-os"_s);
    QCOMPARE(h.companion.last(statusCall)->header("Authorization"), QByteArray("Bearer tok-secret-1"));
    QCOMPARE(idsOf(h.cached()), idsOf(state.playlists()));
    QCOMPARE(state.playlists().size(), playlists);
    QCOMPARE(state.playlistModel()->rowCount(), playlists);
    QVERIFY(!state.offline());
    QVERIFY(state.fatalMessage().isEmpty());
    QVERIFY(state.lastSync() == h.clock->now());

    QCOMPARE(state.activeIdOrZero(), active);
    QCOMPARE(state.channelCount(), channels);
    QVERIFY(!state.catalogLoading());
    QVERIFY(state.catalogError().isEmpty());
    QVERIFY(!state.account());
    QCOMPARE(state.readyPlaylistId(), active ? std::optional<qint64>(active) : std::nullopt);
    QCOMPARE(state.categoryId(), u"__all"_s);
    QCOMPARE(h.secure->values().value(SecureStore::ActivePlaylistKey), storedActive); // not written back
    if (active) {
        const QModelIndex row = state.playlistModel()->index(int(idsOf(state.playlists()).indexOf(active)));
        QVERIFY(row.data(PlaylistListModel::ActiveRole).toBool());
    }
}

void TestAppStateBoot::registeredDeviceKeepsItsToken()
{
    Harness h;
    h.companion.acceptToken(u"tok-secret-pre"_s, u"CODE9"_s, u"KEY9"_s);
    h.secure->setValue(SecureStore::ApiTokenKey, u"tok-secret-pre"_s);
    h.secure->setValue(SecureStore::DeviceCodeKey, u"OLD"_s);
    h.secure->setValue(SecureStore::DeviceKeyKey, u"OLDKEY"_s);
    h.secure->setValue(SecureStore::LastChannelKey, u"m2"_s);
    h.companion.setPlaylists({ h.playlist(1, u"/a.m3u"_s) });
    AppState& state = h.make();

    h.boot();

    QCOMPARE(h.companion.calls(), (QStringList { statusCall, playlistsCall }));
    QCOMPARE(h.companion.last(statusCall)->header("Authorization"), QByteArray("Bearer tok-secret-pre"));
    QCOMPARE(state.deviceCode(), u"CODE9"_s);
    QCOMPARE(h.secure->values().value(SecureStore::DeviceCodeKey), u"CODE9"_s);
    QCOMPARE(h.secure->values().value(SecureStore::DeviceKeyKey), u"KEY9"_s);
    QCOMPARE(state.lastChannelId(), std::optional<QString>(u"m2"_s));
    QCOMPARE(state.phase(), Phase::Ready);
    QCOMPARE(channelIds(state), (QStringList { u"m1"_s, u"m2"_s, u"m3"_s }));
}

void TestAppStateBoot::rejectedTokenRegistersAgain()
{
    Harness h;
    h.secure->setValue(SecureStore::ApiTokenKey, u"tok-secret-stale"_s);
    h.secure->setValue(SecureStore::DeviceCodeKey, u"OLD"_s);
    AppState& state = h.make();

    h.boot();

    QCOMPARE(h.companion.calls(), (QStringList { statusCall, registerCall, statusCall, playlistsCall }));
    QCOMPARE(h.companion.last(statusCall)->header("Authorization"), QByteArray("Bearer tok-secret-1"));
    QCOMPARE(h.secure->values().value(SecureStore::ApiTokenKey), u"tok-secret-1"_s);
    QCOMPARE(h.secure->values().value(SecureStore::DeviceCodeKey), u"CODE1"_s);
    QCOMPARE(h.secure->values().value(SecureStore::DeviceKeyKey), u"KEY1"_s);
    QCOMPARE(state.deviceKey(), u"KEY1"_s);
    QCOMPARE(state.phase(), Phase::NeedsPlaylist);
}

void TestAppStateBoot::offlineStart_data()
{
    QTest::addColumn<bool>("cachedPlaylists");
    QTest::addColumn<Phase>("phase");

    QTest::addRow("cached playlists") << true << Phase::Ready;
    QTest::addRow("empty cache") << false << Phase::NeedsPlaylist;
}

void TestAppStateBoot::offlineStart()
{
    QFETCH(bool, cachedPlaylists);
    QFETCH(Phase, phase);

    Harness h;
    h.registered();
    QList<PlaylistSource> cache;
    if (cachedPlaylists)
        cache = { PlaylistSource::fromJson(h.playlist(1, u"/a.m3u"_s)),
            PlaylistSource::fromJson(h.playlist(2, u"/b.m3u"_s)) };
    h.secure->setValue(SecureStore::PlaylistsKey, QString::fromUtf8(SecureStore::encodePlaylists(cache)));
    h.companion.setUnreachable(true);
    AppState& state = h.make();
    QSignalSpy offline(&state, &AppState::offlineChanged);

    h.boot();

    QCOMPARE(state.phase(), phase);
    QVERIFY(state.offline());
    QCOMPARE(offline.size(), 1);
    QCOMPARE(state.playlists(), cache);
    QCOMPARE(state.deviceCode(), u"CODE7"_s);
    QVERIFY(state.lastSync() == h.clock->now());
    QCOMPARE(state.channelCount(), cachedPlaylists ? 3 : 0);

    // Back online: the next boot clears the flag and takes the service's list.
    h.companion.setUnreachable(false);
    h.companion.setPlaylists({ h.playlist(3, u"/c.m3u"_s) });
    h.clock->suspend(1h);
    h.boot();
    QVERIFY(!state.offline());
    QCOMPARE(offline.size(), 2);
    QCOMPARE(state.phase(), Phase::Ready);
    QCOMPARE(idsOf(state.playlists()), QList<qint64> { 3 });
    QCOMPARE(idsOf(h.cached()), QList<qint64> { 3 });
    QVERIFY(state.lastSync() == h.clock->now());
}

void TestAppStateBoot::offlineFailureThenRetryThroughRegistration()
{
    Harness h;
    h.secure->setValue(SecureStore::ApiTokenKey, u"tok-secret-stale"_s);
    h.companion.setUnreachable(true);
    AppState& state = h.make();

    h.boot();
    QCOMPARE(state.phase(), Phase::Fatal);
    QCOMPARE(state.fatalMessage(), offlineMessage);
    QVERIFY(state.offline());
    QVERIFY(!state.lastSync());

    h.companion.setUnreachable(false);
    h.boot();
    QCOMPARE(state.phase(), Phase::NeedsPlaylist);
    QVERIFY(state.fatalMessage().isEmpty());
    QVERIFY(!state.offline());
    QCOMPARE(h.secure->values().value(SecureStore::ApiTokenKey), u"tok-secret-1"_s);
}

void TestAppStateBoot::bootFailures_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");

    QTest::addRow("an HTML page with status 500") << u"html500"_s << formatMessage;
    QTest::addRow("204 on the playlist list") << u"playlists204"_s << formatMessage;
    QTest::addRow("503 without a body") << u"status503"_s << u"Sunucu hatası (503)"_s;
    QTest::addRow("the service's own message") << u"maintenance"_s << u"Bakım çalışması var"_s;
    QTest::addRow("a status without the device key") << u"noKey"_s << formatMessage;
    QTest::addRow("a device code that is no text") << u"numericCode"_s << formatMessage;
    QTest::addRow("no network, never registered") << u"unreachable"_s << offlineMessage;
    QTest::addRow("no network, damaged playlist cache") << u"damagedCache"_s << formatMessage;
    QTest::addRow("a build without a service address")
        << u"placeholder"_s << u"Uygulama sunucu adresi olmadan derlenmiş."_s;
}

void TestAppStateBoot::bootFailures()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);

    Harness h;
    FixtureHttpServer& service = h.companion.server();
    QString serviceUrl;
    if (setup == u"html500") {
        service.on(
            "POST", "/api/v1/device/register", ScriptedResponse::html(500, "<html><b>Oops</b></html>"));
    } else if (setup == u"playlists204") {
        h.registered();
        service.on("GET", "/api/v1/playlists", { .status = 204 });
    } else if (setup == u"status503") {
        h.registered();
        service.on("GET", "/api/v1/device/status", { .status = 503 });
    } else if (setup == u"maintenance") {
        service.on("POST", "/api/v1/device/register",
            ScriptedResponse::json(500, R"({"error":"maintenance","message":"Bakım çalışması var"})"));
    } else if (setup == u"noKey") {
        h.registered();
        service.on("GET", "/api/v1/device/status", ScriptedResponse::json(200, R"({"device_code":"C1"})"));
    } else if (setup == u"numericCode") {
        h.registered();
        service.on("GET", "/api/v1/device/status",
            ScriptedResponse::json(200, R"({"device_code":5,"device_key":"K"})"));
    } else if (setup == u"unreachable") {
        h.companion.setUnreachable(true);
    } else if (setup == u"damagedCache") {
        h.registered();
        h.secure->setValue(SecureStore::PlaylistsKey, u"{\"id\": 1"_s);
        h.companion.setUnreachable(true);
    } else if (setup == u"placeholder") {
        serviceUrl = u"https://orvia-companion.test"_s;
    }
    AppState& state = h.make(serviceUrl);
    const qsizetype linesBefore = LogCapture::linesContaining(u"boot: ").size();

    h.boot();

    QCOMPARE(state.phase(), Phase::Fatal);
    QCOMPARE(state.fatalMessage(), message);
    QVERIFY(!state.lastSync());
    QVERIFY(state.observing());
    if (setup == u"placeholder") {
        QCOMPARE(service.requestCount(), 0);
    } else {
        QVERIFY2(
            LogCapture::linesContaining(u"boot: ").size() > linesBefore, "the error is written to the log");
    }
}

// ---- Heartbeat and resume -----------------------------------------------------

namespace {

// Boots h into the named phase: "needsPlaylist", "ready", "fatal" or
// "disposed" (ready, then disposed).
void bootInto(Harness& h, const QString& phase)
{
    h.registered();
    if (phase == u"fatal")
        h.companion.server().on("GET", "/api/v1/device/status", ScriptedResponse::html(500, "<p>"));
    if (phase == u"ready" || phase == u"disposed")
        h.companion.setPlaylists({ h.playlist(1, u"/a.m3u"_s) });
    h.make();
    h.boot();
    if (phase == u"disposed")
        h.state->dispose();
    h.companion.server().clearRequests();
}

} // namespace

void TestAppStateBoot::laterBootFollowsTheServiceList_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<qint64>("active");
    QTest::addColumn<QString>("activeName");
    QTest::addColumn<int>("channels");

    QTest::addRow("active playlist deleted on the service") << u"deleted"_s << qint64(2) << u"Liste 2"_s << 2;
    QTest::addRow("active playlist renamed on the service") << u"renamed"_s << qint64(1) << u"Yeni ad"_s << 3;
    QTest::addRow("nothing changed") << u"none"_s << qint64(1) << u"Liste 1"_s << 3;
}

// "Tekrar dene" or any later boot on the same state: the active playlist
// follows what the service now holds.
void TestAppStateBoot::laterBootFollowsTheServiceList()
{
    QFETCH(QString, change);
    QFETCH(qint64, active);
    QFETCH(QString, activeName);
    QFETCH(int, channels);

    Harness h;
    h.registered();
    h.companion.setPlaylists({ h.playlist(1, u"/a.m3u"_s), h.playlist(2, u"/b.m3u"_s) });
    AppState& state = h.make();
    h.boot();
    QCOMPARE(state.activeIdOrZero(), qint64(1));
    if (change == u"deleted") {
        h.companion.setPlaylists({ h.playlist(2, u"/b.m3u"_s) });
    } else if (change == u"renamed") {
        QJsonObject renamed = h.playlist(1, u"/a.m3u"_s);
        renamed.insert(u"name"_s, u"Yeni ad"_s);
        h.companion.setPlaylists({ renamed, h.playlist(2, u"/b.m3u"_s) });
    }

    h.boot();

    QCOMPARE(state.phase(), Phase::Ready);
    QCOMPARE(state.activeIdOrZero(), active);
    QCOMPARE(state.activeName(), activeName);
    QCOMPARE(state.channelCount(), channels);
}

void TestAppStateBoot::heartbeat_data()
{
    QTest::addColumn<QString>("phase");
    QTest::addColumn<int>("callsPerTick");

    QTest::addRow("waiting for a playlist") << u"needsPlaylist"_s << 1;
    QTest::addRow("ready") << u"ready"_s << 1;
    QTest::addRow("fatal") << u"fatal"_s << 0;
    QTest::addRow("disposed") << u"disposed"_s << 0;
}

void TestAppStateBoot::heartbeat()
{
    QFETCH(QString, phase);
    QFETCH(int, callsPerTick);

    Harness h;
    bootInto(h, phase);
    AppState& state = *h.state;
    const Phase before = state.phase();
    QSignalSpy changed(&state, &AppState::changed);

    h.clock->advance(179s);
    allowUnexpectedAnswers();
    QCOMPARE(h.companion.count(statusCall), 0);

    h.clock->advance(1s);
    if (callsPerTick)
        QVERIFY(h.companion.server().waitForRequests(1));
    allowUnexpectedAnswers();
    QCOMPARE(h.companion.count(statusCall), callsPerTick);
    if (callsPerTick)
        QTRY_VERIFY(state.lastSync() == h.clock->now());

    h.clock->advance(180s);
    if (callsPerTick)
        QVERIFY(h.companion.server().waitForRequests(2));
    allowUnexpectedAnswers();
    QCOMPARE(h.companion.count(statusCall), 2 * callsPerTick);
    QCOMPARE(h.companion.server().requestCount(), 2 * callsPerTick);
    QCOMPARE(state.phase(), before);
    QVERIFY2(changed.isEmpty(), "a quiet synchronisation shows nothing");
}

void TestAppStateBoot::resume_data()
{
    QTest::addColumn<QString>("phase");
    QTest::addColumn<qint64>("awayMicroseconds");
    QTest::addColumn<bool>("leftFirst");
    QTest::addColumn<bool>("serviceDown");
    QTest::addColumn<int>("calls");

    const qint64 minute = 60'000'000;
    QTest::addRow("10 minutes") << u"ready"_s << 10 * minute << true << false << 0;
    QTest::addRow("exactly 15 minutes") << u"ready"_s << 15 * minute << true << false << 0;
    QTest::addRow("a microsecond past 15 minutes") << u"ready"_s << 15 * minute + 1 << true << false << 1;
    QTest::addRow("16 minutes") << u"ready"_s << 16 * minute << true << false << 1;
    QTest::addRow("16 minutes, waiting for a playlist")
        << u"needsPlaylist"_s << 16 * minute << true << false << 1;
    QTest::addRow("16 minutes, service down") << u"ready"_s << 16 * minute << true << true << 1;
    QTest::addRow("16 minutes while fatal") << u"fatal"_s << 16 * minute << true << false << 0;
    QTest::addRow("16 minutes after dispose") << u"disposed"_s << 16 * minute << true << false << 0;
    QTest::addRow("active without having left") << u"ready"_s << 16 * minute << false << false << 0;
}

void TestAppStateBoot::resume()
{
    QFETCH(QString, phase);
    QFETCH(qint64, awayMicroseconds);
    QFETCH(bool, leftFirst);
    QFETCH(bool, serviceDown);
    QFETCH(int, calls);

    Harness h;
    bootInto(h, phase);
    AppState& state = *h.state;
    const Phase before = state.phase();
    const std::optional<Clock::TimePoint> bootSync = state.lastSync();
    if (serviceDown)
        h.companion.server().on("GET", "/api/v1/device/status", ScriptedResponse::json(500, "{}"));

    if (leftFirst)
        h.lifecycle.setState(Qt::ApplicationInactive);
    h.clock->suspend(std::chrono::microseconds(awayMicroseconds));
    h.lifecycle.setState(Qt::ApplicationActive);
    if (calls)
        QVERIFY(h.companion.server().waitForRequests(calls));
    allowUnexpectedAnswers();

    QCOMPARE(h.companion.count(statusCall), calls);
    QCOMPARE(h.companion.server().requestCount(), calls);
    QCOMPARE(state.phase(), before);
    if (calls && !serviceDown)
        QTRY_VERIFY(state.lastSync() == h.clock->now());
    else
        QVERIFY(state.lastSync() == bootSync);
}

// ---- Catalogue loads ----------------------------------------------------------

void TestAppStateBoot::quickPlaylistSwitches_data()
{
    QTest::addColumn<QString>("slow");
    QTest::addColumn<bool>("awaitFirst");

    QTest::addRow("first provider slow") << u"firstLive"_s << false;
    QTest::addRow("second provider slow") << u"secondLive"_s << false;
    QTest::addRow("first account answer late") << u"firstAccount"_s << true;
}

void TestAppStateBoot::quickPlaylistSwitches()
{
    QFETCH(QString, slow);
    QFETCH(bool, awaitFirst);

    Harness h;
    h.registered();
    FakeXtream::Account& first = h.xtream.account(u"/a"_s);
    first.maxConnections = 1;
    first.channels = { u"A Bir"_s, u"A Iki"_s };
    FakeXtream::Account& second = h.xtream.account(u"/b"_s);
    second.maxConnections = 2;
    second.channels = { u"B Bir"_s, u"B Iki"_s, u"B Uc"_s };
    second.firstStreamId = 201;
    h.companion.setPlaylists({ h.xtreamPlaylist(1, u"/a"_s), h.xtreamPlaylist(2, u"/b"_s) });
    AppState& state = h.make();
    h.boot();
    QCOMPARE(channelIds(state), (QStringList { u"x101"_s, u"x102"_s }));
    QTRY_VERIFY(state.account() && state.account()->maxConnections == 1);

    if (slow == u"firstLive")
        first.liveDelay = 500;
    else if (slow == u"secondLive")
        second.liveDelay = 500;
    else
        first.accountDelays = { 0, 500 }; // the account check of the load is quick
    const QStringList secondIds { u"x201"_s, u"x202"_s, u"x203"_s };

    struct Seen {
        bool loading;
        QStringList ids;
        std::optional<int> connections;
    };
    QList<Seen> seen;
    const auto record = [&] {
        seen.append({ state.catalogLoading(), channelIds(state),
            state.account() ? state.account()->maxConnections : std::nullopt });
    };
    const quint64 generation = state.loadGeneration();

    std::optional<QCoro::Task<>> firstSelection;
    if (awaitFirst) {
        awaitTask(state.selectPlaylist(h.source(1)));
        connect(&state, &AppState::changed, this, record);
    } else {
        connect(&state, &AppState::changed, this, record);
        firstSelection.emplace(state.selectPlaylist(h.source(1)));
    }
    awaitTask(state.selectPlaylist(h.source(2)));
    if (firstSelection)
        awaitTask(std::move(*firstSelection));
    allowUnexpectedAnswers(800ms); // the late answers of the first playlist arrive and are dropped

    QCOMPARE(state.loadGeneration(), generation + 2);
    QCOMPARE(state.activeIdOrZero(), qint64(2));
    QCOMPARE(channelIds(state), secondIds);
    QVERIFY(!state.catalogLoading());
    QVERIFY(state.catalogError().isEmpty());
    QVERIFY(state.account());
    QCOMPARE(state.account()->maxConnections, std::optional<int>(2));
    QVERIFY(!seen.isEmpty());
    for (const Seen& s : std::as_const(seen)) {
        QVERIFY2(s.loading || s.ids == secondIds, "loading ends only with the second playlist's catalogue");
        QVERIFY2(s.connections != 1, "the first playlist's account is never shown");
        QVERIFY2(!s.ids.contains(u"x101"_s), "the first playlist's catalogue is never shown");
    }
    QCOMPARE(seen.last().connections, std::optional<int>(2));
    QCOMPARE(h.secure->values().value(SecureStore::ActivePlaylistKey), u"2"_s);
}

// A second playlist chosen while the first one's large list still arrives:
// the first download stops at once instead of running on to its time limit.
void TestAppStateBoot::newerLoadAbortsTheOlderDownload()
{
    orvia::testing::DribblingServer slow("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n#EXTM3U\n",
        "#EXTINF:-1,Kanal\nhttp://s/1.ts\n", 20ms);
    Harness h;
    h.registered();
    h.companion.setPlaylists(
        { h.playlist(1, u"/a.m3u"_s), playlistJson(2, u"Büyük"_s, slow.url(u"/big.m3u"_s)) });
    AppState& state = h.make();
    h.boot();
    QCOMPARE(state.channelCount(), 3);

    QCoro::Task<> big = state.selectPlaylist(h.source(2));
    QTRY_COMPARE(slow.requests(), 1);
    QVERIFY(state.catalogLoading());
    awaitTask(state.selectPlaylist(h.source(1)));

    QTRY_COMPARE(slow.closedByClient(), 1);
    awaitTask(std::move(big));
    QCOMPARE(state.activeIdOrZero(), qint64(1));
    QCOMPARE(state.channelCount(), 3);
    QVERIFY(!state.catalogLoading());
    QVERIFY(state.catalogError().isEmpty());
}

void TestAppStateBoot::catalogueOutcomes_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("listExpired");
    QTest::addColumn<bool>("accountExpired");
    QTest::addColumn<std::optional<int>>("connections");
    QTest::addColumn<int>("channels");

    const QString refused
        = u"Liste sağlayıcısı erişime izin vermiyor. Hesabının süresi dolmuş olabilir; liste sağlayıcınla görüş."_s;
    QTest::addRow("a playlist without live channels")
        << u"emptyM3u"_s << u"Bu listede canlı kanal bulunamadı."_s << false << false << std::optional<int>()
        << 0;
    QTest::addRow("an M3U address that answers 404")
        << u"missingM3u"_s << u"Liste indirilemedi (404)"_s << false << false << std::optional<int>() << 0;
    QTest::addRow("Xtream refuses with 403")
        << u"xtream403"_s << refused << true << true << std::optional<int>() << 0;
    QTest::addRow("Xtream account expired")
        << u"xtreamExpired"_s
        << u"Liste hesabının süresi 02.01.2020 tarihinde dolmuş. Yenilemek için liste sağlayıcınla görüş."_s
        << true << true << std::optional<int>(3) << 0;
    QTest::addRow("Xtream live streams fail")
        << u"xtream500"_s << u"Liste sunucusu şu an yanıt vermiyor. Biraz sonra tekrar dene."_s << false
        << false << std::optional<int>(3) << 0;
    QTest::addRow("Xtream loads") << u"xtream"_s << QString() << false << false << std::optional<int>(3) << 2;
}

void TestAppStateBoot::catalogueOutcomes()
{
    QFETCH(QString, provider);
    QFETCH(QString, error);
    QFETCH(bool, listExpired);
    QFETCH(bool, accountExpired);
    QFETCH(std::optional<int>, connections);
    QFETCH(int, channels);

    Harness h;
    h.registered();
    FakeXtream::Account& account = h.xtream.account(u"/x"_s);
    account.maxConnections = 3;
    if (provider == u"emptyM3u")
        h.companion.setPlaylists({ h.playlist(1, u"/empty.m3u"_s) });
    else if (provider == u"missingM3u")
        h.companion.setPlaylists({ h.playlist(1, u"/missing.m3u"_s) });
    else
        h.companion.setPlaylists({ h.xtreamPlaylist(1, u"/x"_s) });
    if (provider == u"xtream403")
        account.refuseStatus = 403;
    if (provider == u"xtreamExpired")
        account.expiresAt = QDateTime(QDate(2020, 1, 2), QTime(12, 0)).toSecsSinceEpoch();
    if (provider == u"xtream500")
        account.liveStatus = 500;
    AppState& state = h.make();

    h.boot();

    QCOMPARE(state.phase(), Phase::Ready);
    QCOMPARE(state.catalogError(), error);
    QCOMPARE(state.listExpired(), listExpired);
    QVERIFY(!state.catalogLoading());
    QCOMPARE(state.channelCount(), channels);
    if (connections)
        QTRY_VERIFY(state.account().has_value());
    else
        allowUnexpectedAnswers();
    QCOMPARE(state.account() ? state.account()->maxConnections : std::nullopt, connections);
    QCOMPARE(state.listAccountExpired(), accountExpired);
    QCOMPARE(state.accountView().valid, connections.has_value());
}

void TestAppStateBoot::deletedPlaylistsLoadIsDropped()
{
    Harness h;
    h.registered();
    h.companion.setPlaylists({ h.playlist(1, u"/a.m3u"_s) });
    AppState& state = h.make();
    h.boot();
    h.lists.on("GET", "/a.m3u", ScriptedResponse { .body = m3u({ u"Yeni"_s }), .headerDelay = 400ms });

    std::optional<QCoro::Task<>> reload;
    reload.emplace(state.reloadCatalog());
    QVERIFY(state.catalogLoading());
    awaitTask(state.deletePlaylist(h.source(1)));
    QCOMPARE(state.phase(), Phase::NeedsPlaylist);
    awaitTask(std::move(*reload));

    QCOMPARE(state.channelCount(), 0);
    QVERIFY(!state.catalogLoading());
    QVERIFY(!state.hasActive());
}

// ---- Playlists ------------------------------------------------------------------

void TestAppStateBoot::addPlaylist()
{
    Harness h;
    h.registered();
    AppState& state = h.make();
    h.boot();
    QCOMPARE(state.phase(), Phase::NeedsPlaylist);
    QAbstractItemModelTester tester(state.playlistModel());
    QSignalSpy phase(&state, &AppState::phaseChanged);

    awaitTask(state.addPlaylist(
        u"Yeni liste"_s, std::nullopt, SourceType::m3u, h.lists.url(u"/c.m3u").toString(), std::nullopt));

    QCOMPARE(state.phase(), Phase::Ready);
    QCOMPARE(phase.size(), 1);
    QCOMPARE(state.playlists().size(), 1);
    const PlaylistSource& created = state.playlists().first();
    QCOMPARE(created.name, u"Yeni liste"_s);
    QCOMPARE(state.activeIdOrZero(), created.id);
    QCOMPARE(h.secure->values().value(SecureStore::ActivePlaylistKey), QString::number(created.id));
    QCOMPARE(h.cached(), state.playlists());
    QCOMPARE(state.channelCount(), 4);
    QCOMPARE(state.playlistModel()->rowCount(), 1);
    QCOMPARE(state.playlistModel()->index(0).data(PlaylistListModel::NameRole).toString(), u"Yeni liste"_s);
}

void TestAppStateBoot::addPlaylistRefused()
{
    Harness h;
    h.registered();
    h.companion.setPlaylists({ h.playlist(1, u"/a.m3u"_s) });
    AppState& state = h.make();
    h.boot();
    const QString cacheBefore = h.secure->values().value(SecureStore::PlaylistsKey);
    h.companion.server().on("POST", "/api/v1/playlists",
        ScriptedResponse::json(422, R"({"message":"Geçersiz","errors":{"url":["Adres geçersiz"]}})"));

    const auto outcome = runTask(
        state.addPlaylist(u"Bozuk"_s, std::nullopt, SourceType::m3u, u"ftp://nowhere"_s, std::nullopt));

    QVERIFY(outcome.finished);
    QVERIFY(outcome.error);
    QCOMPARE(friendlyError(outcome.error, u"Playlist eklenemedi"_s), u"Adres geçersiz"_s);
    QCOMPARE(idsOf(state.playlists()), QList<qint64> { 1 });
    QCOMPARE(h.secure->values().value(SecureStore::PlaylistsKey), cacheBefore);
    QCOMPARE(state.activeIdOrZero(), qint64(1));
    QCOMPARE(state.channelCount(), 3);
}

void TestAppStateBoot::updatePlaylist_data()
{
    QTest::addColumn<qint64>("edited");
    QTest::addColumn<bool>("reloads");

    QTest::addRow("the active playlist") << qint64(1) << true;
    QTest::addRow("another playlist") << qint64(2) << false;
}

void TestAppStateBoot::updatePlaylist()
{
    QFETCH(qint64, edited);
    QFETCH(bool, reloads);

    Harness h;
    h.registered();
    h.threePlaylists();
    AppState& state = h.make();
    h.boot();
    QAbstractItemModelTester tester(state.playlistModel());
    QSignalSpy rowsChanged(state.playlistModel(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(state.playlistModel(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(&state, &AppState::changed);
    h.lists.clearRequests();
    const quint64 generation = state.loadGeneration();

    awaitTask(state.updatePlaylist(h.source(edited), u"Düzenlendi"_s, std::nullopt, SourceType::m3u,
        h.lists.url(u"/c.m3u").toString(), std::nullopt));

    QCOMPARE(idsOf(state.playlists()), (QList<qint64> { 1, 2, 3 }));
    QCOMPARE(h.source(edited).name, u"Düzenlendi"_s);
    QCOMPARE(h.cached(), state.playlists());
    QVERIFY(!changed.isEmpty());
    QCOMPARE(state.activeIdOrZero(), qint64(1));
    QCOMPARE(state.loadGeneration(), generation + (reloads ? 1 : 0));
    QCOMPARE(h.lists.requestCount(), reloads ? 1 : 0);
    QCOMPARE(state.channelCount(), reloads ? 4 : 3);
    QCOMPARE(state.activeName(), reloads ? u"Düzenlendi"_s : u"Liste 1"_s);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(rowsChanged.size(), 1);
    QCOMPARE(rowsChanged.first().at(0).toModelIndex().row(), int(edited - 1));
    const QJsonObject sent
        = QJsonDocument::fromJson(h.companion.last(u"PUT /playlists/%1"_s.arg(edited))->body).object();
    QCOMPARE(sent.value(u"name"_s).toString(), u"Düzenlendi"_s);
}

void TestAppStateBoot::deletePlaylist_data()
{
    QTest::addColumn<int>("playlists");
    QTest::addColumn<qint64>("deleted");
    QTest::addColumn<QString>("storedActive");
    QTest::addColumn<Phase>("phase");
    QTest::addColumn<qint64>("active");
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("refused");

    QTest::addRow("the active one: the first remaining follows")
        << 3 << qint64(1) << QString() << Phase::Ready << qint64(2) << 2 << false;
    QTest::addRow("the active one: the stored remaining one follows")
        << 3 << qint64(1) << u"3"_s << Phase::Ready << qint64(3) << 4 << false;
    QTest::addRow("another one") << 3 << qint64(2) << QString() << Phase::Ready << qint64(1) << 3 << false;
    QTest::addRow("the last one") << 1 << qint64(1) << QString() << Phase::NeedsPlaylist << qint64(0) << 0
                                  << false;
    QTest::addRow("refused by the service")
        << 3 << qint64(1) << QString() << Phase::Ready << qint64(1) << 3 << true;
}

void TestAppStateBoot::deletePlaylist()
{
    QFETCH(int, playlists);
    QFETCH(qint64, deleted);
    QFETCH(QString, storedActive);
    QFETCH(Phase, phase);
    QFETCH(qint64, active);
    QFETCH(int, channels);
    QFETCH(bool, refused);

    Harness h;
    h.registered();
    h.threePlaylists();
    if (playlists == 1)
        h.companion.setPlaylists({ h.companion.playlists().first() });
    AppState& state = h.make();
    h.boot();
    QCOMPARE(state.activeIdOrZero(), qint64(1));
    if (!storedActive.isEmpty())
        h.secure->setValue(SecureStore::ActivePlaylistKey, storedActive);
    if (refused)
        h.companion.server().on(
            "DELETE", "/api/v1/playlists/1", ScriptedResponse::json(500, R"({"message":"Silinemedi"})"));
    QAbstractItemModelTester tester(state.playlistModel());
    const QList<qint64> before = idsOf(state.playlists());

    const auto outcome = runTask(state.deletePlaylist(h.source(deleted)));

    QVERIFY(outcome.finished);
    QCOMPARE(bool(outcome.error), refused);
    QList<qint64> remaining = before;
    if (!refused)
        remaining.removeAll(deleted);
    QCOMPARE(idsOf(state.playlists()), remaining);
    QCOMPARE(idsOf(h.cached()), remaining);
    QCOMPARE(state.playlistModel()->rowCount(), int(remaining.size()));
    QCOMPARE(state.phase(), phase);
    QCOMPARE(state.activeIdOrZero(), active);
    QCOMPARE(state.channelCount(), channels);
    QVERIFY(!state.catalogLoading());
    if (playlists == 1)
        QCOMPARE(h.secure->values().value(SecureStore::PlaylistsKey), u"[]"_s);
}

void TestAppStateBoot::checkRemotePlaylists_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<Phase>("phase");
    QTest::addColumn<int>("requests");

    QTest::addRow("a playlist arrived") << u"arrived"_s << Phase::Ready << 1;
    QTest::addRow("still none") << u"none"_s << Phase::NeedsPlaylist << 1;
    QTest::addRow("the service fails") << u"fails"_s << Phase::NeedsPlaylist << 1;
    QTest::addRow("not waiting for a playlist") << u"ready"_s << Phase::Ready << 0;
}

void TestAppStateBoot::checkRemotePlaylists()
{
    QFETCH(QString, service);
    QFETCH(Phase, phase);
    QFETCH(int, requests);

    Harness h;
    h.registered();
    if (service == u"ready")
        h.companion.setPlaylists({ h.playlist(1, u"/b.m3u"_s) });
    AppState& state = h.make();
    h.boot();
    h.companion.server().clearRequests();
    if (service == u"arrived")
        h.companion.addPlaylist(h.playlist(5, u"/c.m3u"_s));
    if (service == u"fails")
        h.companion.server().on(
            "GET", "/api/v1/playlists", ScriptedResponse::html(502, "<p>bad gateway</p>"));

    const auto outcome = runTask(state.checkRemotePlaylists());

    QVERIFY(outcome.finished);
    QVERIFY(!outcome.error);
    QCOMPARE(h.companion.count(playlistsCall), requests);
    QCOMPARE(state.phase(), phase);
    if (service == u"arrived") {
        QCOMPARE(idsOf(state.playlists()), QList<qint64> { 5 });
        QCOMPARE(idsOf(h.cached()), QList<qint64> { 5 });
        QCOMPARE(state.activeIdOrZero(), qint64(5));
        QCOMPARE(state.channelCount(), 4);
    } else if (service != u"ready") {
        QVERIFY(state.playlists().isEmpty());
        QCOMPARE(h.secure->values().value(SecureStore::PlaylistsKey), u"[]"_s);
    }
}

// The form's add is answered late; meanwhile the first-run check finds the
// new playlist on the service. The list must hold it once.
void TestAppStateBoot::pollAndAddBringThePlaylistOnce()
{
    Harness h;
    h.registered();
    AppState& state = h.make();
    h.boot();
    QCOMPARE(state.phase(), Phase::NeedsPlaylist);
    h.companion.delayAnswers(u"POST /playlists"_s, 600ms);

    QCoro::Task<> add = state.addPlaylist(
        u"Yeni"_s, std::nullopt, SourceType::m3u, h.lists.url(u"/c.m3u").toString(), std::nullopt);
    QTRY_COMPARE(h.companion.playlists().size(), 1);
    awaitTask(state.checkRemotePlaylists());
    QCOMPARE(state.phase(), Phase::Ready);
    awaitTask(std::move(add));

    QCOMPARE(idsOf(state.playlists()), QList<qint64> { 501 });
    QCOMPARE(idsOf(h.cached()), QList<qint64> { 501 });
    QCOMPARE(state.playlistModel()->rowCount(), 1);
    QCOMPARE(state.activeIdOrZero(), qint64(501));
    QCOMPARE(state.channelCount(), 4);
}

void TestAppStateBoot::oneRemoteCheckAtATime()
{
    Harness h;
    h.registered();
    AppState& state = h.make();
    h.boot();
    h.companion.server().clearRequests();
    h.companion.addPlaylist(h.playlist(5, u"/c.m3u"_s));
    h.companion.delayAnswers(u"GET /playlists"_s, 300ms);

    QCoro::Task<> first = state.checkRemotePlaylists();
    const auto second = runTask(state.checkRemotePlaylists());
    QVERIFY2(second.finished && !second.error, "a check while one runs returns at once");
    awaitTask(std::move(first));

    QCOMPARE(h.companion.count(playlistsCall), 1);
    QCOMPARE(idsOf(state.playlists()), QList<qint64> { 5 });
    QCOMPARE(state.phase(), Phase::Ready);
}

// ---- Live half through the state ------------------------------------------------

void TestAppStateBoot::rememberedChannelIsReadAtTheNextBoot()
{
    Harness h;
    h.registered();
    h.companion.setPlaylists({ h.playlist(1, u"/a.m3u"_s) });
    AppState& state = h.make();
    h.boot();
    QSignalSpy changed(&state, &AppState::changed);
    QSignalSpy live(&state, &AppState::liveChanged);

    state.rememberChannel(u"m2"_s);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(live.size(), 1);
    QCOMPARE(state.lastChannelId(), std::optional<QString>(u"m2"_s));
    QCOMPARE(state.live().recentChannelIds(), QStringList { u"m2"_s });
    QTRY_COMPARE(h.secure->values().value(SecureStore::LastChannelKey), u"m2"_s);

    state.selectCategory(LiveCatalog::RecentId);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(state.live().visibleChannels().ids(), QStringList { u"m2"_s });

    AppState& next = h.make();
    h.boot();
    QCOMPARE(next.lastChannelId(), std::optional<QString>(u"m2"_s));
    QCOMPARE(next.live().recentChannelIds(), QStringList { u"m2"_s });
}

void TestAppStateBoot::globalSettersStoreAndNotify()
{
    Harness h;
    h.registered();
    h.companion.setPlaylists({ h.playlist(1, u"/a.m3u"_s) });
    AppState& state = h.make();

    // Before the preferences are loaded: the defaults, and nothing stored.
    QCOMPARE(state.liveSort(), u"default"_s);
    QCOMPARE(state.subtitleLang(), u"auto"_s);
    QVERIFY(!awaitTask(state.checkPin(u"1234"_s)));

    h.boot();
    QSignalSpy prefs(&state, &AppState::prefsChanged);
    awaitTask(state.setLiveSort(u"az"_s));
    QCOMPARE(prefs.size(), 1);
    QCOMPARE(state.liveSort(), u"az"_s);
    QCOMPARE(state.live().visibleChannels().ids(), (QStringList { u"m2"_s, u"m3"_s, u"m1"_s }));
    awaitTask(state.setAudioLang(u"tr"_s));
    QCOMPARE(state.audioLang(), u"tr"_s);

    awaitTask(state.setPin(u"1234"_s));
    QVERIFY(state.hasPin());
    QVERIFY(awaitTask(state.checkPin(u"1234"_s)));
    QVERIFY(!awaitTask(state.checkPin(u"4321"_s)));
    awaitTask(state.setPin(std::nullopt));
    QVERIFY(!state.hasPin());
    QVERIFY(!awaitTask(state.checkPin(u"1234"_s)));
    QCOMPARE(prefs.size(), 4);

    // A later boot of another state reads them back.
    AppState& next = h.make();
    h.boot();
    QCOMPARE(next.liveSort(), u"az"_s);
    QCOMPARE(next.audioLang(), u"tr"_s);
    QVERIFY(next.live().sortedAz());
}

void TestAppStateBoot::epgForActivePlaylist()
{
    Harness h;
    h.registered();
    h.xtream.account(u"/x"_s);
    h.companion.setPlaylists({ h.xtreamPlaylist(1, u"/x"_s) });
    AppState& state = h.make();

    const Channel detached;
    QVERIFY(awaitTask(state.epgFor(detached)).isEmpty()); // no active playlist yet
    QCOMPARE(h.xtream.server().requestCount(), 0);

    h.boot();
    const Channel* channel = state.live().channelById(u"x101");
    QVERIFY(channel);
    const QList<EpgEntry> guide = awaitTask(state.epgFor(*channel));
    QCOMPARE(guide.size(), 1);
    QCOMPARE(guide.first().title, u"Ana Haber"_s);
    QCOMPARE(guide.first().start, qint64(1700000000) * 1000);
    QCOMPARE(h.xtream.count(u"/x"_s, u"get_short_epg"_s), 1);
}

// ---- Credentials ------------------------------------------------------------------

void TestAppStateBoot::noCredentialInLogsOrErrors()
{
    QLoggingCategory::setFilterRules(u"orvia.*.debug=true"_s);
    {
        Harness h;
        h.secure->setValue(SecureStore::ApiTokenKey, u"tok-secret-stale"_s);
        h.xtream.account(u"/x"_s).refuseStatus = 403;
        h.companion.setPlaylists({ h.xtreamPlaylist(1, u"/x"_s),
            playlistJson(
                2, u"Sorgulu"_s, h.lists.url(u"/missing.m3u?username=u&password=pass-secret-q").toString()),
            playlistJson(
                3, u"Kimlikli"_s, u"http://u:pass-secret-u@127.0.0.1:%1/none.m3u"_s.arg(h.lists.port())) });
        AppState& state = h.make();
        h.boot();
        QVERIFY(!state.catalogError().isEmpty());
        QVERIFY(!state.catalogError().contains(u"secret"));
        awaitTask(state.selectPlaylist(h.source(2)));
        QVERIFY(!state.catalogError().contains(u"secret"));
        awaitTask(state.selectPlaylist(h.source(3)));
        QVERIFY(!state.catalogError().contains(u"secret"));
        allowUnexpectedAnswers();

        // A boot that fails after the token was sent.
        h.companion.server().on(
            "GET", "/api/v1/device/status", ScriptedResponse::json(500, R"({"message":"Sunucu arızası"})"));
        h.boot();
        QCOMPARE(state.phase(), Phase::Fatal);
        QVERIFY(!state.fatalMessage().contains(u"secret"));
    }
    QLoggingCategory::setFilterRules(QString());

    QVERIFY2(!LogCapture::lines().isEmpty(), "log lines were captured");
    const QStringList leaks = LogCapture::linesContaining(u"secret");
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestAppStateBoot)
#include "test_app_state_boot.moc"
