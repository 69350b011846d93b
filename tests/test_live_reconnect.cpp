// A live stream that drops after its picture started is opened again: the
// real libmpv on ffmpeg-made media (a stream that ends stands in for a dropped
// one, on a manual clock), and orvia-provider's channel that stops sending,
// on the real clock.

#include "playback_harness.h"
#include "provider_process.h"

#include "state/live_reconnect.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace orvia;
using namespace state_test;
using orvia::testing::PlaybackMedia;
using orvia::testing::ProviderProcess;

namespace {

// The test media's HLS stream lasts 10 s: a seek close to its end makes it end soon.
constexpr double NearTheEnd = 8.5;
// The first start of the provider makes its media with ffmpeg.
constexpr int ProviderStartLimitMs = 120'000;
// The provider's stalling channel stops this long after its first request.
constexpr int StallAfterSeconds = 3;

qsizetype playlistRequests(const PlaybackMedia& media)
{
    qsizetype count = 0;
    for (const RecordedRequest& request : const_cast<PlaybackMedia&>(media).server().requests())
        count += request.path.endsWith(".m3u8") ? 1 : 0;
    return count;
}

} // namespace

class TestLiveReconnect : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void endedStreamIsReopened();
    void attemptsRunOutIntoTheMessage();
    void userActionCancelsTheAttempt_data();
    void userActionCancelsTheAttempt();
    void stallCountsOnlyWhilePlaying();
    void stalledProviderChannelComesBack();
    void audioOnlyChannelPlaysWithoutMessage();

private:
    // Plays the first channel and waits for its picture.
    static bool playUntilPicture(PlaybackHarness& t);
    // Lets the stream end and waits until the controller is about to reopen it.
    static bool dropStream(PlaybackHarness& t);
    bool startProvider();

    std::unique_ptr<PlaybackMedia> m_media;
    QTemporaryDir m_providerMedia;
    ProviderProcess m_provider;
};

void TestLiveReconnect::initTestCase()
{
    LogCapture::install();
    m_media = std::make_unique<PlaybackMedia>();
    if (!m_media->ready())
        QSKIP("ffmpeg could not make the test media");
}

void TestLiveReconnect::cleanupTestCase()
{
    m_provider.stop();
}

bool TestLiveReconnect::playUntilPicture(PlaybackHarness& t)
{
    t.playback->play(t.channel(0), t.all());
    return QTest::qWaitFor([&] { return t.playback->player()->videoWidth() > 0; }, OpenTimeout);
}

bool TestLiveReconnect::dropStream(PlaybackHarness& t)
{
    t.playback->player()->seek(NearTheEnd);
    return QTest::qWaitFor(
        [&] { return t.playback->buffering() && t.playback->player()->completed(); }, OpenTimeout);
}

void TestLiveReconnect::endedStreamIsReopened()
{
    PlaybackHarness t(*m_media, { u"Trt 1"_s, u"Show Tv"_s });
    QVERIFY(playUntilPicture(t));
    QTRY_VERIFY(!t.playback->buffering());
    const qsizetype requests = playlistRequests(*m_media);

    QVERIFY(dropStream(t));
    QVERIFY(t.playback->error().isEmpty());
    // The last frame stays up until the first attempt, a second later.
    t.clock->advance(999ms);
    QVERIFY(t.playback->player()->videoWidth() > 0);
    t.clock->advance(1ms);
    QCOMPARE(t.playback->player()->videoWidth(), 0);

    QTRY_VERIFY_WITH_TIMEOUT(t.playback->player()->videoWidth() > 0, OpenTimeout);
    QTRY_VERIFY(!t.playback->buffering());
    QCOMPARE(t.playback->currentName(), u"Trt 1"_s);
    QVERIFY(playlistRequests(*m_media) > requests);

    // The picture reset the count: the next drop waits one second again.
    QVERIFY(dropStream(t));
    t.clock->advance(1s);
    QCOMPARE(t.playback->player()->videoWidth(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(t.playback->player()->videoWidth() > 0, OpenTimeout);
    QVERIFY(t.playback->error().isEmpty());
}

void TestLiveReconnect::attemptsRunOutIntoTheMessage()
{
    PlaybackHarness t(*m_media, { u"Trt 1"_s });
    QVERIFY(playUntilPicture(t));
    QVERIFY(dropStream(t));
    // From now on the source is gone.
    m_media->setAvailable(false);
    QSignalSpy failed(t.playback->player(), &MpvPlayer::openFailed);

    constexpr std::array waits { 1s, 2s, 4s, 8s, 15s };
    for (const std::chrono::seconds wait : waits) {
        QVERIFY(t.playback->buffering());
        QVERIFY(t.playback->error().isEmpty());
        const qsizetype failures = failed.size();
        t.clock->advance(wait - 1ms);
        QCOMPARE(failed.size(), failures);
        t.clock->advance(1ms);
        QVERIFY(failed.wait(OpenTimeout));
    }

    QCOMPARE(t.playback->error(), u"Yayın açılamadı"_s);
    QVERIFY(!t.playback->buffering());
    QCOMPARE(t.playback->currentName(), u"Trt 1"_s);
    // Nothing more is tried; "Tekrar dene" is the user's.
    const qsizetype requests = m_media->server().requestCount();
    t.clock->advance(60s);
    QVERIFY(!failed.wait(500));
    QCOMPARE(m_media->server().requestCount(), requests);
    m_media->setAvailable(true);
}

void TestLiveReconnect::userActionCancelsTheAttempt_data()
{
    QTest::addColumn<bool>("zap");
    QTest::addRow("retry") << false;
    QTest::addRow("zap") << true;
}

void TestLiveReconnect::userActionCancelsTheAttempt()
{
    QFETCH(bool, zap);
    PlaybackHarness t(*m_media, { u"Trt 1"_s, u"Show Tv"_s });
    QVERIFY(playUntilPicture(t));
    QVERIFY(dropStream(t));

    if (zap)
        t.playback->step(+1);
    else
        t.playback->retry();
    QTRY_VERIFY_WITH_TIMEOUT(t.playback->player()->videoWidth() > 0, OpenTimeout);

    // The attempt that was due after a second does not come.
    t.clock->advance(1s);
    QVERIFY(t.playback->player()->videoWidth() > 0);
    QVERIFY(!t.playback->buffering());
    QCOMPARE(t.playback->currentName(), zap ? u"Show Tv"_s : u"Trt 1"_s);
    QCOMPARE(t.lastRequested(), zap ? u"Show Tv"_s : u"Trt 1"_s);
}

void TestLiveReconnect::stallCountsOnlyWhilePlaying()
{
    PlaybackHarness t(*m_media, { u"Trt 1"_s });
    QVERIFY(playUntilPicture(t));
    MpvPlayer& player = *t.playback->player();

    player.pause();
    QTRY_VERIFY(!player.playing());
    t.clock->advance(LiveReconnect::StallLimit + 1s);
    QVERIFY(!t.playback->buffering());

    player.resume();
    QTRY_VERIFY(player.playing());
    // Time moves on here while the position does not.
    t.clock->advance(LiveReconnect::StallLimit);
    QVERIFY(t.playback->buffering());
    t.clock->advance(1s);
    QTRY_VERIFY_WITH_TIMEOUT(player.videoWidth() > 0 && !t.playback->buffering(), OpenTimeout);
    QVERIFY(t.playback->error().isEmpty());
}

bool TestLiveReconnect::startProvider()
{
    if (!m_provider.baseUrl().isEmpty())
        return true;
    return m_providerMedia.isValid()
        && m_provider.start({ u"--port"_s, u"0"_s, u"--media-dir"_s, m_providerMedia.path(),
                                u"--stall-after"_s, QString::number(StallAfterSeconds) },
            ProviderStartLimitMs);
}

// The provider's stalling channel stops sending a few seconds after it is
// first asked for; its picture freezes and, on the real clock, comes back
// after the stall limit and the first wait.
void TestLiveReconnect::stalledProviderChannelComesBack()
{
    QVERIFY2(startProvider(), m_provider.standardError().constData());
    const QByteArray list = "#EXTM3U\n#EXTINF:-1,Kesintili Kanal\n" + m_provider.baseUrl().toUtf8()
        + "/live/demo/demo/105.m3u8\n";
    PlaybackHarness t(list, nullptr, nullptr);
    QSignalSpy buffering(t.playback.get(), &Playback::bufferingChanged);
    QVERIFY(playUntilPicture(t));
    buffering.clear();

    const auto reconnectLimit = LiveReconnect::StallLimit + 30s;
    QTRY_VERIFY_WITH_TIMEOUT(t.playback->buffering(), int(reconnectLimit.count()));
    QTRY_VERIFY_WITH_TIMEOUT(t.playback->player()->videoWidth() > 0 && !t.playback->buffering(), OpenTimeout);
    QVERIFY(t.playback->error().isEmpty());
    // Every request for the channel that the provider saw carried the player's own User-Agent.
    qsizetype channelRequests = 0;
    for (const QByteArray& line : m_provider.standardError().split('\n')) {
        if (!line.contains("/live/***/***/105"))
            continue;
        ++channelRequests;
        QVERIFY2(line.endsWith("ua=\"Orvia/1.0.6\""), line.constData());
    }
    QVERIFY(channelRequests > 0);
}

// A stream without video never reports a width: it is not watched for drops,
// and with no error report no message comes.
void TestLiveReconnect::audioOnlyChannelPlaysWithoutMessage()
{
    QVERIFY2(startProvider(), m_provider.standardError().constData());
    const QByteArray list
        = "#EXTM3U\n#EXTINF:-1,Radyo\n" + m_provider.baseUrl().toUtf8() + "/live/demo/demo/104.m3u8\n";
    PlaybackHarness t(list, nullptr, nullptr);
    t.playback->play(t.channel(0), t.all());

    QTRY_VERIFY_WITH_TIMEOUT(t.playback->player()->position() > 2.0, OpenTimeout);
    QCOMPARE(t.playback->player()->videoWidth(), 0);
    QVERIFY(t.playback->error().isEmpty());
    QVERIFY(!t.playback->buffering());
}

QTEST_GUILESS_MAIN(TestLiveReconnect)
#include "test_live_reconnect.moc"
