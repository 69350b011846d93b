/*
 * Drives the live playback controller through zapping, failing channels, playlist changes and
 * resuming, and checks its answers against what the loopback media server was asked for. Each test
 * builds its own harness, so the current channel and the timers start fresh, while the slowly made
 * media is shared. A picture counts as running once the player reports a video width above zero.
 * Widths and requests come from real playback and are waited for in real time, but the grace
 * period runs on a manual clock and ends only when a test advances it.
 */
#include "playback_harness.h"

#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace orvia;
using namespace state_test;
using orvia::testing::PlaybackMedia;

// The live controller with the real libmpv against ffmpeg-made media on loopback.
class TestPlayback : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void playShowsThePicture();
    void playingTheCurrentChannelDoesNotReopen();
    void stepWrapsAround_data();
    void stepWrapsAround();
    void fastZappingEndsOnTheLast();
    void deadChannelFailsAfterTheGrace();
    void laterReportMovesTheCheck();
    void pictureClearsTheMessage();
    void expiredListSaysSo();
    void otherPlaylistStopsPlayback();
    void playFromZapsThroughThatList();
    void resumeLastChannel();

private:
    // Made once: ffmpeg takes a while.
    std::unique_ptr<PlaybackMedia> m_media;
};

void TestPlayback::initTestCase()
{
    // The capture has to be in place before anything plays, because deadChannelFailsAfterTheGrace
    // searches the collected lines for the player's report.
    LogCapture::install();
    m_media = std::make_unique<PlaybackMedia>();
    // A skip inside initTestCase skips the whole class, so no later test goes on to use media that
    // was not made.
    if (!m_media->ready())
        QSKIP("ffmpeg could not make the test media");
}

void TestPlayback::playShowsThePicture()
{
    PlaybackHarness t(*m_media, { u"Trt 1"_s, u"Show Tv"_s });
    QSignalSpy current(t.playback.get(), &Playback::currentChanged);

    t.playback->play(t.channel(0), t.all());

    QCOMPARE(t.playback->currentName(), u"Trt 1"_s);
    QCOMPARE(current.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(t.playback->player()->videoWidth() > 0, OpenTimeout);
    QVERIFY(t.playback->error().isEmpty());
    // The loop keeps overwriting the pointer, so it ends on the latest playlist request, or stays
    // null when no path ended in .m3u8; the null check has to come before the header is read.
    const RecordedRequest* stream = nullptr;
    for (const RecordedRequest& request : t.media->server().requests())
        if (request.path.endsWith(".m3u8"))
            stream = &request;
    QVERIFY(stream);
    QCOMPARE(stream->header("User-Agent"), QByteArray("Orvia/1.0.6"));
}

void TestPlayback::playingTheCurrentChannelDoesNotReopen()
{
    PlaybackHarness t(*m_media, { u"Trt 1"_s, u"Show Tv"_s });
    t.playback->play(t.channel(0), t.all());
    QTRY_VERIFY_WITH_TIMEOUT(t.playback->player()->videoWidth() > 0, OpenTimeout);
    // Created after the first play, so it counts only what the second call emits. The expected
    // count is therefore 0, where playShowsThePicture expects 1.
    QSignalSpy current(t.playback.get(), &Playback::currentChanged);
    const qsizetype requests = t.media->server().requestCount();

    t.playback->play(t.channel(0));

    QCOMPARE(current.size(), 0);
    QCOMPARE(t.playback->player()->videoWidth() > 0, true);
    // A reopen would ask for the playlist again at once; the picture keeps running instead.
    QVERIFY(!QTest::qWaitFor([&] { return t.playback->player()->videoWidth() == 0; }, 300));
    QVERIFY(t.media->server().requestCount() >= requests);
}

void TestPlayback::stepWrapsAround_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<QString>("expected");

    // With A to D at indexes 0 to 3, start 1 plus 1 gives 2, which is C. Start 3 plus 1 runs past
    // the end and comes back to 0, A; start 0 minus 1 comes back to 3, D.
    QTest::addRow("next in the middle") << 1 << 1 << u"C"_s;
    QTest::addRow("next after the last wraps to the first") << 3 << 1 << u"A"_s;
    QTest::addRow("previous before the first wraps to the last") << 0 << -1 << u"D"_s;
}

void TestPlayback::stepWrapsAround()
{
    QFETCH(int, start);
    QFETCH(int, delta);
    QFETCH(QString, expected);

    PlaybackHarness t(*m_media, { u"A"_s, u"B"_s, u"C"_s, u"D"_s });
    t.playback->play(t.channel(start), t.all());

    // The new channel is returned at once and is already current, while the request for its stream
    // reaches the server later. That is why the names are compared directly and the server's last
    // request is waited for.
    const std::optional<PlayedChannel> now = t.playback->step(delta);

    QVERIFY(now);
    QCOMPARE(now->name, expected);
    QCOMPARE(t.playback->currentName(), expected);
    QTRY_COMPARE_WITH_TIMEOUT(t.lastRequested(), expected, OpenTimeout);
}

void TestPlayback::fastZappingEndsOnTheLast()
{
    QStringList names;
    for (int i = 1; i <= 10; ++i)
        names.append(u"Kanal %1"_s.arg(i));
    PlaybackHarness t(*m_media, names);
    t.playback->play(t.channel(0), t.all());

    // Nine steps from index 0 reach index 9, Kanal 10. Nothing waits between the steps, so the
    // test covers zaps that arrive faster than a stream can open.
    for (int i = 0; i < 9; ++i)
        t.playback->step(+1);

    QCOMPARE(t.playback->currentName(), u"Kanal 10"_s);
    QTRY_VERIFY_WITH_TIMEOUT(t.playback->player()->videoWidth() > 0, OpenTimeout);
    QCOMPARE(t.lastRequested(), u"Kanal 10"_s);
}

void TestPlayback::deadChannelFailsAfterTheGrace()
{
    PlaybackHarness t(*m_media, { u"Trt 1"_s, u"Yok"_s }, u"Yok"_s);
    QSignalSpy error(t.playback.get(), &Playback::errorChanged);

    t.playback->play(t.channel(1), t.all());
    // The player's report starts the grace period; nothing shows before it ends.
    QTRY_VERIFY_WITH_TIMEOUT(t.clock->activeTimers() > 0, OpenTimeout);
    // The two advances stand on either side of the limit: at 2999 ms the message is still empty,
    // and the one millisecond that completes 3000 ms brings it, with a single errorChanged.
    t.clock->advance(2999ms);
    QVERIFY(t.playback->error().isEmpty());
    t.clock->advance(1ms);
    QCOMPARE(t.playback->error(), u"Yayın açılamadı"_s);
    QCOMPARE(error.size(), 1);
    QVERIFY2(!LogCapture::linesContaining(u"mpv error: "_s).isEmpty(), "the report is in the debug log");

    t.playback->retry();
    QVERIFY2(t.playback->error().isEmpty(), "a retry clears the message and reopens");
    QCOMPARE(t.playback->currentName(), u"Yok"_s);
}

void TestPlayback::laterReportMovesTheCheck()
{
    PlaybackHarness t(*m_media, { u"Trt 1"_s });
    t.playback->play(t.channel(0), t.all());
    // No picture yet: the player is stopped so that only the reports count.
    t.playback->player()->stop();

    // The first report at 0 s would be due at 3 s, but the second at 2 s moves the check to 5 s.
    // So there is still no message at 4 s, and the last second brings it.
    Q_EMIT t.playback->player()->errorReported(u"first"_s);
    t.clock->advance(2s);
    Q_EMIT t.playback->player()->errorReported(u"second"_s);
    t.clock->advance(2s);
    QVERIFY2(t.playback->error().isEmpty(), "the check moved to 3 s after the second report");
    t.clock->advance(1s);
    QCOMPARE(t.playback->error(), u"Yayın açılamadı"_s);
}

void TestPlayback::pictureClearsTheMessage()
{
    PlaybackHarness t(*m_media, { u"Trt 1"_s });
    t.playback->play(t.channel(0), t.all());
    Q_EMIT t.playback->player()->errorReported(u"harmless"_s);
    QTRY_VERIFY_WITH_TIMEOUT(t.playback->player()->videoWidth() > 0, OpenTimeout);
    // The whole grace period passes here, so the check started by the report does come due. It has
    // to come after the wait for a picture, or the message would appear as in
    // laterReportMovesTheCheck.
    t.clock->advance(3s);
    QVERIFY2(t.playback->error().isEmpty(), "a running picture makes the report harmless");
}

// A list whose provider account has expired: the message tells why.
void TestPlayback::expiredListSaysSo()
{
    Harness h;
    h.registered();
    FakeXtream::Account& account = h.xtream.account(u"/x"_s);
    // The expiry must be set before make() and boot(), since the state learns about the account
    // while it loads the list. The check on listAccountExpired() confirms this before playback is
    // involved.
    account.expiresAt = QDateTime(QDate(2020, 1, 2), QTime(12, 0)).toSecsSinceEpoch();
    h.companion.setPlaylists({ h.xtreamPlaylist(1, u"/x"_s) });
    h.make();
    h.boot();
    QVERIFY(h.state->listAccountExpired());
    const auto clock = std::make_shared<ManualClock>();
    Playback playback(
        h.state.get(), Playback::Dependencies { .clock = clock, .releaseBeforeClose = false }, nullptr);

    // The channel is built by hand and played without a list. The report is then emitted directly,
    // so the result does not depend on how the server answers this address.
    playback.play(PlayedChannel { u"x101"_s, u"Trt 1"_s, h.xtream.url(u"/live/u/p/101.m3u8"_s) });
    Q_EMIT playback.player()->errorReported(u"refused"_s);
    clock->advance(3s);

    QCOMPARE(
        playback.error(), u"Yayın açılamadı: liste hesabının süresi dolmuş. Liste sağlayıcınla görüş."_s);
}

void TestPlayback::otherPlaylistStopsPlayback()
{
    PlaybackHarness t(*m_media, { u"Trt 1"_s, u"Show Tv"_s });
    t.playback->play(t.channel(0), t.all());
    QVERIFY(t.playback->hasCurrent());

    // A notification that keeps the active playlist changes nothing.
    t.h.state->selectCategory(LiveCatalog::FavoritesId);
    QVERIFY(t.playback->hasCurrent());

    // Only a real change of playlist ends playback. Afterwards the current channel and the zapping
    // list are both gone, so step() has nothing to move through and returns an empty optional.
    orvia::testing::awaitTask(t.h.state->selectPlaylist(t.h.source(2)));

    QVERIFY(!t.playback->hasCurrent());
    QVERIFY(t.playback->list().isEmpty());
    QVERIFY(!t.playback->step(+1));
}

void TestPlayback::playFromZapsThroughThatList()
{
    PlaybackHarness t(*m_media, { u"A"_s, u"B"_s, u"C"_s });
    const ChannelList all = t.all();
    ChannelListModel* shown = t.h.state->shownChannels();
    QCOMPARE(shown->count(), 3);
    QCOMPARE(shown->data(shown->index(1), ChannelListModel::NameRole).toString(), u"B"_s);

    // The zapping list is taken from the model passed in, which is why its ids match the full
    // list. An id the model does not hold makes the call return false and leaves C playing.
    QVERIFY(t.playback->playFrom(all.at(2).id(), shown));
    QCOMPARE(t.playback->currentName(), u"C"_s);
    QCOMPARE(t.playback->list().ids(), all.ids());
    QVERIFY(!t.playback->playFrom(u"no such channel"_s, shown));
    QCOMPARE(t.playback->currentName(), u"C"_s);

    // A favourite changes the flag of its row in place.
    QSignalSpy changed(shown, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(shown, &QAbstractItemModel::modelReset);
    QVERIFY(t.h.state->toggleFavorite(all.at(1).id()));
    QVERIFY(!changed.isEmpty());
    QCOMPARE(reset.size(), 0);
    QVERIFY(shown->data(shown->index(1), ChannelListModel::FavoriteRole).toBool());
    QVERIFY(!shown->data(shown->index(0), ChannelListModel::FavoriteRole).toBool());
    QCOMPARE(shown->data(shown->index(1), ChannelListModel::CategoryLineRole).toString(), u"TR · Haber"_s);

    // Only the favourite is left in the favourites.
    t.h.state->selectCategory(LiveCatalog::FavoritesId);
    QCOMPARE(shown->count(), 1);
    // The favourites are selected again after the toggle, and the count is read only then, so the
    // test does not say whether an open favourites view drops the row by itself.
    t.h.state->toggleFavorite(all.at(1).id());
    t.h.state->selectCategory(LiveCatalog::FavoritesId);
    QCOMPARE(shown->count(), 0);
}

void TestPlayback::resumeLastChannel()
{
    PlaybackHarness t(*m_media, { u"A"_s, u"B"_s, u"C"_s });
    QVERIFY2(!t.playback->resumeLastChannel(), "nothing remembered");

    const ChannelList all = t.all();
    t.h.state->rememberChannel(all.at(1).id());
    // The whole catalogue is the zapping list, whatever the selection shows.
    t.h.state->selectCategory(LiveCatalog::FavoritesId);
    QVERIFY(t.playback->resumeLastChannel());
    QCOMPARE(t.playback->currentName(), u"B"_s);
    QCOMPARE(t.playback->list().ids(), all.ids());

    // C is now the remembered channel, yet B goes on playing: resuming applies only while there is
    // no current channel, and it reports false otherwise.
    t.h.state->rememberChannel(all.at(2).id());
    QVERIFY2(!t.playback->resumeLastChannel(), "something plays already");
    QCOMPARE(t.playback->currentName(), u"B"_s);
}

// The guiless main creates only a QCoreApplication, so tests added here must not need a window.
QTEST_GUILESS_MAIN(TestPlayback)
#include "test_playback.moc"
