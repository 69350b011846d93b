#include "await_task.h"
#include "state/playlist_list_model.h"
#include "state_doubles.h"
#include "state_fixtures.h"
#include "state_harness.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace orvia;
using namespace state_test;
using orvia::testing::awaitTask;
using orvia::testing::runTask;
using orvia::testing::TaskOutcome;
using Phase = AppState::Phase;

namespace {

QList<qint64> idsOf(const QList<PlaylistSource>& playlists)
{
    QList<qint64> ids;
    for (const PlaylistSource& playlist : playlists)
        ids.append(playlist.id);
    return ids;
}

} // namespace

// The application state when its secure store misbehaves: reads that finish
// after the state is gone, and local writes that fail after the companion
// service accepted a change.
class TestAppStateStorage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { LogCapture::install(); }

    void destroyedWhileReading_data();
    void destroyedWhileReading();
    void failedLocalWrite_data();
    void failedLocalWrite();
};

// Reads of a boot in order, for a device that registered before and one
// without a token; the last rows start without the service.
void TestAppStateStorage::destroyedWhileReading_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("key");

    for (const QString& key : { SecureStore::DeviceCodeKey, SecureStore::DeviceKeyKey,
             SecureStore::ApiTokenKey, SecureStore::LastChannelKey, SecureStore::ActivePlaylistKey })
        QTest::addRow("registered, reading %s", qPrintable(key)) << u"registered"_s << key;
    QTest::addRow("new device, reading the hardware id") << u"new"_s << SecureStore::HardwareIdKey;
    QTest::addRow("offline, reading the cached playlists") << u"offline"_s << SecureStore::PlaylistsKey;
}

void TestAppStateStorage::destroyedWhileReading()
{
    QFETCH(QString, device);
    QFETCH(QString, key);

    Harness h;
    const auto gated = std::make_shared<GatedKeyValue>();
    h.secure = gated;
    if (device != u"new")
        h.registered();
    h.companion.setPlaylists({ h.playlist(1, u"/a.m3u"_s) });
    if (device == u"offline")
        h.companion.setUnreachable(true);
    h.make();
    h.state->boot();

    // Let the reads before the one under test go, one at a time.
    for (int step = 0; step < 20; ++step) {
        QTRY_VERIFY(!gated->waitingKeys().isEmpty());
        if (gated->waitingKeys().contains(key))
            break;
        gated->releaseAll();
    }
    QVERIFY2(gated->waitingKeys().contains(key), qPrintable(gated->waitingKeys().join(u", "_s)));

    QPointer<AppState> watched(h.state.get());
    h.state.reset();
    QVERIFY(!watched);
    // The waiting read now completes into nothing: the boot must notice that
    // its state is gone before it stores anything (AddressSanitizer watches).
    gated->releaseAll();
    QTRY_VERIFY(gated->waitingKeys().isEmpty());
    QCoreApplication::processEvents();
}

void TestAppStateStorage::failedLocalWrite_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("failingKey");
    // Expected afterwards.
    QTest::addColumn<bool>("raises");
    QTest::addColumn<QList<qint64>>("playlists");
    QTest::addColumn<qint64>("active");

    const QString cache = SecureStore::PlaylistsKey;
    const QString active = SecureStore::ActivePlaylistKey;
    QTest::addRow("select, active id not stored")
        << u"select"_s << active << true << QList<qint64> { 1, 2 } << qint64(1);
    QTest::addRow("add, copy not stored")
        << u"add"_s << cache << false << QList<qint64> { 1, 2, 501 } << qint64(501);
    QTest::addRow("add, active id not stored")
        << u"add"_s << active << false << QList<qint64> { 1, 2, 501 } << qint64(1);
    QTest::addRow("update, copy not stored")
        << u"update"_s << cache << false << QList<qint64> { 1, 2 } << qint64(1);
    QTest::addRow("update of the active one, active id not stored")
        << u"updateActive"_s << active << false << QList<qint64> { 1, 2 } << qint64(1);
    QTest::addRow("delete, copy not stored")
        << u"delete"_s << cache << false << QList<qint64> { 1 } << qint64(1);
}

// What the service accepted stays applied and announced; a copy that could
// not be stored is logged and written again with the next change; the active
// playlist changes only once its identifier is stored.
void TestAppStateStorage::failedLocalWrite()
{
    QFETCH(QString, operation);
    QFETCH(QString, failingKey);
    QFETCH(bool, raises);
    QFETCH(QList<qint64>, playlists);
    QFETCH(qint64, active);

    Harness h;
    const auto failing = std::make_shared<FailingKeyValue>();
    h.secure = failing;
    h.registered();
    h.companion.setPlaylists({ h.playlist(1, u"/a.m3u"_s), h.playlist(2, u"/b.m3u"_s) });
    AppState& state = h.make();
    h.boot();
    QCOMPARE(state.activeIdOrZero(), qint64(1));
    QCOMPARE(state.channelCount(), 3);
    QSignalSpy listSpy(state.playlistModel(), &QAbstractItemModel::modelReset);
    QSignalSpy rowsSpy(state.playlistModel(), &QAbstractItemModel::dataChanged);
    QSignalSpy activeSpy(&state, &AppState::activeChanged);
    failing->failWritesOf(failingKey);

    TaskOutcome<void> outcome;
    if (operation == u"select") {
        outcome = runTask(state.selectPlaylist(h.source(2)));
    } else if (operation == u"add") {
        outcome = runTask(state.addPlaylist(
            u"Yeni"_s, std::nullopt, SourceType::m3u, h.lists.url(u"/c.m3u").toString(), std::nullopt));
    } else if (operation == u"update" || operation == u"updateActive") {
        const qint64 id = operation == u"update" ? 2 : 1;
        outcome = runTask(state.updatePlaylist(h.source(id), u"Yeni ad"_s, std::nullopt, SourceType::m3u,
            h.lists.url(u"/c.m3u").toString(), std::nullopt));
    } else {
        outcome = runTask(state.deletePlaylist(h.source(2)));
    }

    QVERIFY(outcome.finished);
    QCOMPARE(bool(outcome.error), raises);
    QVERIFY(failing->failedWrites() > 0);
    QCOMPARE(idsOf(state.playlists()), playlists);
    QCOMPARE(h.companion.playlists().size(), playlists.size());
    QCOMPARE(state.activeIdOrZero(), active);
    QCOMPARE(state.playlistModel()->rowCount(), int(playlists.size()));
    QCOMPARE(state.phase(), Phase::Ready);
    if (operation == u"select") {
        QVERIFY2(activeSpy.isEmpty(), "nothing changed");
        QCOMPARE(state.channelCount(), 3);
    } else {
        QVERIFY2(!listSpy.isEmpty() || !rowsSpy.isEmpty(), "the list change was announced");
    }
    if (operation == u"update" || operation == u"updateActive")
        QCOMPARE(state.playlists().at(operation == u"update" ? 1 : 0).name, u"Yeni ad"_s);
    if (operation == u"updateActive") {
        QCOMPARE(state.active()->name, u"Yeni ad"_s);
        QCOMPARE(state.channelCount(), 4); // reloaded from its new address
    }

    // The next change writes the whole list again.
    failing->allowWritesOf(failingKey);
    awaitTask(state.updatePlaylist(h.source(1), u"Son"_s, std::nullopt, SourceType::m3u,
        h.lists.url(u"/a.m3u").toString(), std::nullopt));
    QCOMPARE(h.cached(), state.playlists());
}

QTEST_GUILESS_MAIN(TestAppStateStorage)
#include "test_app_state_storage.moc"
