#include "await_task.h"
#include "fixture_http_server.h"
#include "services/key_value.h"
#include "services/orvia_api.h"
#include "services/storage.h"
#include "state/app_state.h"
#include "state/lifecycle.h"
#include "state_fixtures.h"
#include "support/companion_process.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace orvia;
using orvia::testing::awaitTask;
using orvia::testing::CompanionProcess;
using orvia::testing::FixtureHttpServer;
using orvia::testing::runTask;
using orvia::testing::ScriptedResponse;
using Phase = AppState::Phase;

namespace {

const QString statusRejected = u"GET /api/v1/device/status 401"_s;
const QString registered = u"POST /api/v1/device/register 200"_s;
const QString statusAnswered = u"GET /api/v1/device/status 200"_s;
const QString playlistsAnswered = u"GET /api/v1/playlists 200"_s;

std::optional<int> apiStatusOf(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.status();
    } catch (...) {
    }
    return std::nullopt;
}

// Deletes every token of the device with that code, as an operator would in
// the service's database while the service is stopped. The number of tokens
// removed; -1 when the database could not be changed.
int revokeTokens(const QString& databasePath, const QString& deviceCode)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databasePath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_stmt* remove = nullptr;
    int removed = -1;
    if (sqlite3_prepare_v2(db,
            "DELETE FROM tokens WHERE device_id IN (SELECT id FROM devices WHERE device_code = ?1)", -1,
            &remove, nullptr)
        == SQLITE_OK) {
        const QByteArray code = deviceCode.toUtf8();
        sqlite3_bind_text(remove, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(remove) == SQLITE_DONE)
            removed = sqlite3_changes(db);
    }
    sqlite3_finalize(remove);
    sqlite3_close(db);
    return removed;
}

// One installation of the application against the real companion service on
// loopback, and an M3U provider in this process. The keychain's items and the
// preferences file outlive every launch, as they outlive an application that
// quits; each launch makes a new application state from them.
struct Installation {
    Installation()
    {
        provider.on("GET", "/haber.m3u",
            ScriptedResponse { .body = state_test::m3u({ u"Trt Haber"_s, u"Ntv"_s, u"Cnn Türk"_s }) });
        provider.on(
            "GET", "/spor.m3u", ScriptedResponse { .body = state_test::m3u({ u"Trt Spor"_s, u"A Spor"_s }) });
    }

    // The application ends and its connections close. A service stopped
    // while a client holds an idle keep-alive connection waits for it up to
    // five seconds before it exits.
    void quit()
    {
        state.reset();
        http.clearConnectionCache();
    }

    AppState& launch(std::chrono::milliseconds serviceTimeLimit = 5s)
    {
        quit();
        AppState::Dependencies dependencies;
        dependencies.serviceUrl = companion->baseUrl();
        dependencies.serviceTimeLimit = serviceTimeLimit;
        dependencies.secureBackend = keychain;
        dependencies.prefsPath = dir.filePath(u"prefs.ini"_s);
        dependencies.lifecycle = &lifecycle;
        dependencies.osVersion = u"14.2"_s;
        state = std::make_unique<AppState>(std::move(dependencies), nullptr);
        return *state;
    }

    AppState& launchAndBoot(std::chrono::milliseconds serviceTimeLimit = 5s)
    {
        launch(serviceTimeLimit);
        awaitTask(state->runBoot());
        return *state;
    }

    QString stored(const QString& key) const { return keychain->values().value(key); }
    QList<PlaylistSource> cachedPlaylists() const
    {
        return SecureStore::decodePlaylists(stored(SecureStore::PlaylistsKey));
    }

    // A client of the service holding this token, as a second device of the
    // user's would reach the device's playlists.
    std::unique_ptr<OrviaApi> clientWithToken(const QString& token)
    {
        auto api = std::make_unique<OrviaApi>(&http, companion->baseUrl());
        api->setToken(token);
        return api;
    }

    QString m3uUrl(const QString& path) const { return provider.url(path).toString(); }

    QTemporaryDir dir;
    std::unique_ptr<CompanionProcess> companion = std::make_unique<CompanionProcess>(
        QStringLiteral(ORVIA_COMPANION_BINARY), dir.filePath(u"companion.sqlite"_s));
    FixtureHttpServer provider;
    std::shared_ptr<MemoryKeyValue> keychain = std::make_shared<MemoryKeyValue>();
    ApplicationLifecycle lifecycle { Qt::ApplicationActive };
    QNetworkAccessManager http;
    std::unique_ptr<AppState> state;
};

// What a paired device keeps across launches.
struct Pairing {
    QList<PlaylistSource> playlists;
    QString code;
    QString key;
    QString token;
};

QStringList channelNames(const AppState& state)
{
    QStringList names;
    for (const Channel& channel : state.catalog().items())
        names.append(channel.displayName().toQString());
    return names;
}

} // namespace

// The application state's boot against the real orvia-companion program: the
// first start pairs the device and keeps its list, a start without the
// service runs from the keychain's copy, and a token the service no longer
// knows makes the device register again.
class TestCompanionE2e : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstStartPairsAndKeepsTheList();
    void secondServiceCannotTakeThePort();
    void unknownTokenRegistersAgain_data();
    void unknownTokenRegistersAgain();
    void startWithoutServiceUsesTheCache_data();
    void startWithoutServiceUsesTheCache();

private:
    // The first start, a playlist added through the service while the
    // device waits for one, and a second one added in the application; then
    // the application quits, and paired holds what the device kept.
    void pair(Installation& installation, Pairing& paired);
};

void TestCompanionE2e::pair(Installation& installation, Pairing& paired)
{
    QVERIFY2(installation.companion->start(), qPrintable(installation.companion->failure()));
    AppState& state = installation.launchAndBoot();
    QCOMPARE(state.phase(), Phase::NeedsPlaylist);

    const auto otherDevice = installation.clientWithToken(installation.stored(SecureStore::ApiTokenKey));
    awaitTask(otherDevice->addPlaylist(
        u"Haber"_s, std::nullopt, SourceType::m3u, installation.m3uUrl(u"/haber.m3u"_s), std::nullopt));
    awaitTask(state.checkRemotePlaylists());
    QCOMPARE(state.phase(), Phase::Ready);

    awaitTask(state.addPlaylist(
        u"Spor"_s, std::nullopt, SourceType::m3u, installation.m3uUrl(u"/spor.m3u"_s), std::nullopt));
    QCOMPARE(state.activeName(), u"Spor"_s);
    paired = { state.playlists(), state.deviceCode(), state.deviceKey(),
        installation.stored(SecureStore::ApiTokenKey) };
    installation.quit();
}

void TestCompanionE2e::firstStartPairsAndKeepsTheList()
{
    Installation installation;
    QVERIFY2(installation.companion->start(), qPrintable(installation.companion->failure()));

    AppState& first = installation.launchAndBoot();
    QCOMPARE(first.phase(), Phase::NeedsPlaylist);
    QVERIFY(first.fatalMessage().isEmpty());
    QVERIFY(!first.offline());
    QVERIFY2(QRegularExpression(u"^[A-HJKMNP-Z2-9]{8}$"_s).match(first.deviceCode()).hasMatch(),
        qPrintable(first.deviceCode()));
    QVERIFY2(
        QRegularExpression(u"^\\d{6}$"_s).match(first.deviceKey()).hasMatch(), qPrintable(first.deviceKey()));
    QCOMPARE(installation.stored(SecureStore::DeviceCodeKey), first.deviceCode());
    QCOMPARE(installation.stored(SecureStore::DeviceKeyKey), first.deviceKey());
    const QString token = installation.stored(SecureStore::ApiTokenKey);
    QVERIFY(!token.isEmpty());
    QVERIFY(installation.cachedPlaylists().isEmpty());
    // The service logs a request after it has answered it: its last line may
    // reach the pipe a moment after the answer reached the application.
    QTRY_COMPARE(installation.companion->requestLog(),
        (QStringList { registered, statusAnswered, playlistsAnswered }));

    // A playlist that arrives on the service while the device waits for one.
    const auto otherDevice = installation.clientWithToken(token);
    QCOMPARE(awaitTask(otherDevice->status()).value(u"device_code"_s).toString(), first.deviceCode());
    const PlaylistSource haber = awaitTask(otherDevice->addPlaylist(
        u"Haber"_s, std::nullopt, SourceType::m3u, installation.m3uUrl(u"/haber.m3u"_s), std::nullopt));
    awaitTask(first.checkRemotePlaylists());
    QCOMPARE(first.phase(), Phase::Ready);
    QCOMPARE(first.playlists(), QList<PlaylistSource> { haber });
    QCOMPARE(first.activeName(), u"Haber"_s);
    QCOMPARE(channelNames(first), (QStringList { u"Trt Haber"_s, u"Ntv"_s, u"Cnn Türk"_s }));

    // One added in the application goes to the service and becomes active.
    awaitTask(first.addPlaylist(
        u"Spor"_s, std::nullopt, SourceType::m3u, installation.m3uUrl(u"/spor.m3u"_s), std::nullopt));
    const QList<PlaylistSource> onService = awaitTask(otherDevice->playlists());
    QCOMPARE(onService.size(), 2);
    QCOMPARE(first.playlists(), onService);
    QCOMPARE(installation.cachedPlaylists(), onService);
    QCOMPARE(first.activeName(), u"Spor"_s);
    QCOMPARE(channelNames(first), (QStringList { u"Trt Spor"_s, u"A Spor"_s }));

    // The next start keeps the token and the identity and opens the playlist
    // that was active.
    const QString code = first.deviceCode();
    const QString key = first.deviceKey();
    AppState& second = installation.launchAndBoot();
    QCOMPARE(second.phase(), Phase::Ready);
    QVERIFY(!second.offline());
    QCOMPARE(installation.stored(SecureStore::ApiTokenKey), token);
    QCOMPARE(second.deviceCode(), code);
    QCOMPARE(second.deviceKey(), key);
    QCOMPARE(second.playlists(), onService);
    QCOMPARE(second.activeName(), u"Spor"_s);
    QCOMPARE(second.channelCount(), 2);
}

void TestCompanionE2e::startWithoutServiceUsesTheCache_data()
{
    QTest::addColumn<bool>("paused");
    QTest::addRow("service stopped") << false;
    QTest::addRow("service not answering") << true;
}

void TestCompanionE2e::startWithoutServiceUsesTheCache()
{
    QFETCH(bool, paused);

    Installation installation;
    Pairing paired;
    pair(installation, paired);
    if (QTest::currentTestFailed())
        return;
    const auto& [playlists, code, key, token] = paired;

    if (paused)
        installation.companion->pause();
    else
        installation.companion->stop();
    AppState& offline = installation.launchAndBoot(1s);
    QCOMPARE(offline.phase(), Phase::Ready);
    QVERIFY(offline.offline());
    QVERIFY(offline.fatalMessage().isEmpty());
    QCOMPARE(offline.playlists(), playlists);
    QCOMPARE(offline.deviceCode(), code);
    QCOMPARE(offline.deviceKey(), key);
    // The provider is still there: the active playlist's channels load.
    QCOMPARE(offline.activeName(), u"Spor"_s);
    QCOMPARE(channelNames(offline), (QStringList { u"Trt Spor"_s, u"A Spor"_s }));
    QCOMPARE(installation.stored(SecureStore::ApiTokenKey), token);

    // With the service back, the next start is online again with the same token.
    if (paused) {
        installation.companion->resume();
    } else {
        QVERIFY2(installation.companion->start(), qPrintable(installation.companion->failure()));
    }
    AppState& online = installation.launchAndBoot();
    QCOMPARE(online.phase(), Phase::Ready);
    QVERIFY(!online.offline());
    QCOMPARE(online.playlists(), playlists);
    QCOMPARE(installation.stored(SecureStore::ApiTokenKey), token);
}

// The address is built into the application, so one port is one service: a
// second one started on it must fail rather than take some of the
// connections to a database of its own.
void TestCompanionE2e::secondServiceCannotTakeThePort()
{
    Installation installation;
    QVERIFY2(installation.companion->start(), qPrintable(installation.companion->failure()));
    installation.launchAndBoot();
    const QString token = installation.stored(SecureStore::ApiTokenKey);

    CompanionProcess second(QStringLiteral(ORVIA_COMPANION_BINARY),
        installation.dir.filePath(u"second.sqlite"_s), installation.companion->port());
    QVERIFY(!second.start());
    QVERIFY(installation.companion->isRunning());

    // Every new connection still reaches the one service that knows the device.
    for (int i = 0; i < 20; ++i) {
        installation.http.clearConnectionCache();
        const auto client = installation.clientWithToken(token);
        QCOMPARE(
            awaitTask(client->status()).value(u"device_code"_s).toString(), installation.state->deviceCode());
    }
}

void TestCompanionE2e::unknownTokenRegistersAgain_data()
{
    QTest::addColumn<bool>("databaseReplaced");
    QTest::addRow("token revoked") << false;
    QTest::addRow("service database replaced") << true;
}

void TestCompanionE2e::unknownTokenRegistersAgain()
{
    QFETCH(bool, databaseReplaced);

    Installation installation;
    Pairing paired;
    pair(installation, paired);
    if (QTest::currentTestFailed())
        return;
    const auto& [playlists, code, key, oldToken] = paired;

    installation.companion->stop();
    if (databaseReplaced) {
        installation.companion = std::make_unique<CompanionProcess>(QStringLiteral(ORVIA_COMPANION_BINARY),
            installation.dir.filePath(u"fresh.sqlite"_s), installation.companion->port());
    } else {
        QCOMPARE(revokeTokens(installation.companion->databasePath(), code), 1);
    }
    QVERIFY2(installation.companion->start(), qPrintable(installation.companion->failure()));

    AppState& state = installation.launchAndBoot();
    QTRY_COMPARE(installation.companion->requestLog(),
        (QStringList { statusRejected, registered, statusAnswered, playlistsAnswered }));
    QVERIFY(!state.offline());
    QVERIFY(state.fatalMessage().isEmpty());
    const QString newToken = installation.stored(SecureStore::ApiTokenKey);
    QVERIFY(!newToken.isEmpty());
    QVERIFY(newToken != oldToken);
    QCOMPARE(installation.stored(SecureStore::DeviceCodeKey), state.deviceCode());
    QCOMPARE(installation.stored(SecureStore::DeviceKeyKey), state.deviceKey());
    QCOMPARE(installation.cachedPlaylists(), state.playlists());

    if (databaseReplaced) {
        // A service that never saw the device: a new identity and no playlists.
        QVERIFY(state.deviceCode() != code);
        QCOMPARE(state.phase(), Phase::NeedsPlaylist);
        QVERIFY(state.playlists().isEmpty());
        QVERIFY(!state.hasActive());
    } else {
        // The same hardware id: the same device with its playlists.
        QCOMPARE(state.deviceCode(), code);
        QCOMPARE(state.deviceKey(), key);
        QCOMPARE(state.phase(), Phase::Ready);
        QCOMPARE(state.playlists(), playlists);
        QCOMPARE(state.activeName(), u"Spor"_s);
        QCOMPARE(state.channelCount(), 2);
    }

    const auto withNew = installation.clientWithToken(newToken);
    QCOMPARE(awaitTask(withNew->status()).value(u"device_code"_s).toString(), state.deviceCode());
    const auto withOld = installation.clientWithToken(oldToken);
    QCOMPARE(apiStatusOf(runTask(withOld->status()).error), std::optional<int>(401));
}

QTEST_GUILESS_MAIN(TestCompanionE2e)
#include "test_companion_e2e.moc"
