/*
 * Drives real libmpv players against generated media and checks what they report through signals
 * and getters. The first slot to run builds the shared media and its HTTP server; after that the
 * slots that play something make their own player, open an address and let the event loop run
 * until the expected state appears or the time limit passes. Properties of mpv itself are asked
 * for asynchronously and matched to their request by id. The server keeps a record of its requests
 * across tests, so a test that looks at them clears the record first.
 */
#include "app_main.h"
#include "playback_media.h"
#include "services/mpv_log_filter.h"
#include "services/mpv_player.h"
#include "services/track_prefs.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace orvia;
using namespace orvia::testing;
using namespace Qt::StringLiterals;

namespace {

// In milliseconds, and an upper bound only: the waits below end as soon as their condition holds,
// so a generous value costs time just when a test fails.
constexpr int OpenTimeout = 20000;

// A player as the application makes it, decoding video without a view (vo
// stays "null") and without sound.
std::unique_ptr<MpvPlayer> headlessPlayer()
{
    auto player = std::make_unique<MpvPlayer>(MpvPlayer::VodBufferBytes);
    // The null audio output still keeps playback at normal speed, so positions advance as they
    // would with sound.
    player->setProperty(u"ao"_s, u"null"_s);
    player->setProperty(u"vid"_s, u"auto"_s);
    return player;
}

// The property's value as text, read without blocking the event loop.
QVariant readProperty(MpvPlayer& player, const QString& name)
{
    // The spy has to exist before the request is made, or an early answer would be missed.
    QSignalSpy fetched(&player, &MpvPlayer::propertyFetched);
    const quint64 id = player.fetchProperty(name);
    // At most 50 waits of 100 ms, about five seconds. Each round looks through all answers so far,
    // because answers to other requests may arrive in between.
    for (int round = 0; round < 50; ++round) {
        for (const QList<QVariant>& answer : std::as_const(fetched)) {
            if (answer.at(0).toULongLong() == id)
                return answer.at(1);
        }
        if (!fetched.wait(100) && fetched.isEmpty())
            continue;
    }
    // A text that no test expects. An invalid QVariant would read as an empty string, which some
    // rows of trackPrefs() expect, and a lost answer would then pass.
    return u"<no answer>"_s;
}

// Global because a Qt message handler is a plain function pointer and cannot carry state of its
// own.
QStringList capturedLog;

// Messages are only collected and not passed on, so nothing is printed while this handler is
// installed.
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    capturedLog.append(message);
}

} // namespace

// The libmpv player against real media over loopback HTTP: opening, the
// per-stream header and start offset, error reports, track selection, track
// preferences and releasing a player that is still loading.
class TestMpvPlayer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void reportedErrors_data();
    void reportedErrors();
    void opensWithUserAgentAndStartForThatStreamOnly();
    void missingStreamReportsAnError();
    void missingStreamErrorHidesCredentials();
    void audioOnlyNeverReportsAWidth();
    void selectAudioSwitchesTheTrack();
    void trackPrefs_data();
    void trackPrefs();
    void disposeWhileLoadingReturnsAtOnce();
    void diskCacheHasAFolder();

private:
    // Made once in initTestCase() and shared by the tests; it stays alive until the test object is
    // destroyed.
    std::unique_ptr<PlaybackMedia> m_media;
};

void TestMpvPlayer::initTestCase()
{
    // Comes before anything asks for a standard path, so that cache and settings land in Qt's test
    // locations and not in the user's folders.
    QStandardPaths::setTestModeEnabled(true);
    prepareApplication();
    m_media = std::make_unique<PlaybackMedia>();
    QVERIFY2(m_media->ready(), "ffmpeg could not make the test media");
    // libmpv refuses to start unless the numeric locale is "C", and Qt's application object may
    // adopt the user's locale. A failure here ends the run before the other tests fail one by one
    // for the same cause.
    MpvPlayer probe(MpvPlayer::LiveBufferBytes);
    QVERIFY2(probe.isValid(), "libmpv did not start (under this locale too)");
}

void TestMpvPlayer::reportedErrors_data()
{
    QTest::addColumn<QByteArray>("level");
    QTest::addColumn<QByteArray>("module");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("reported");
    QTest::newRow("file error") << "error"_ba
                                << "file"_ba
                                << "Cannot open file"_ba << true;
    QTest::newRow("stream error") << "error"_ba
                                  << "stream"_ba
                                  << "Failed to open"_ba << true;
    QTest::newRow("cplayer error") << "error"_ba
                                   << "cplayer"_ba
                                   << "x"_ba << true;
    QTest::newRow("vd error") << "error"_ba
                              << "vd"_ba
                              << "Could not open codec"_ba << true;
    QTest::newRow("ad error") << "error"_ba
                              << "ad"_ba
                              << "x"_ba << true;
    // For the ffmpeg module the text decides: a message from tcp is reported, while the HTTP 404
    // in the next row is not.
    QTest::newRow("ffmpeg tcp") << "error"_ba
                                << "ffmpeg"_ba
                                << "tcp: Connection refused"_ba << true;
    QTest::newRow("ffmpeg other") << "error"_ba
                                  << "ffmpeg"_ba
                                  << "http: HTTP error 404"_ba << false;
    QTest::newRow("other module") << "error"_ba
                                  << "vo/gpu"_ba
                                  << "x"_ba << false;
    // The level counts as well as the module: "file" is reported for an error but not for a
    // warning.
    QTest::newRow("warning of a reported module") << "warn"_ba
                                                  << "file"_ba
                                                  << "x"_ba << false;
}

void TestMpvPlayer::reportedErrors()
{
    QFETCH(QByteArray, level);
    QFETCH(QByteArray, module);
    QFETCH(QByteArray, text);
    QFETCH(bool, reported);
    QCOMPARE(isReportedMpvError(level, module, text), reported);
}

void TestMpvPlayer::missingStreamErrorHidesCredentials()
{
    auto player = headlessPlayer();
    QSignalSpy errors(player.get(), &MpvPlayer::errorReported);
    player->open(m_media->url(u"/live/ali/s3cret/17.m3u8"_s));
    // At least one error must arrive, or the loop below would have nothing to check and pass.
    QVERIFY(errors.wait(OpenTimeout));
    for (const QList<QVariant>& error : std::as_const(errors))
        QVERIFY2(!error.at(0).toString().contains(u"s3cret"_s), qPrintable(error.at(0).toString()));
}

void TestMpvPlayer::opensWithUserAgentAndStartForThatStreamOnly()
{
    auto player = headlessPlayer();
    QSignalSpy buffering(player.get(), &MpvPlayer::bufferingChanged);
    // The server is shared, so requests left by earlier tests would otherwise be checked here too.
    m_media->server().clearRequests();
    player->open(m_media->hlsUrl(), 4.0);
    // open() must switch to buffering at once, without a turn of the event loop.
    QVERIFY(player->buffering());
    QTRY_VERIFY_WITH_TIMEOUT(player->videoWidth() > 0, OpenTimeout);
    QCOMPARE(player->videoWidth(), 320);
    // A little below 4.0, so that a start landing just short of the requested second is accepted.
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 3.9, OpenTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!player->buffering(), OpenTimeout);
    QVERIFY(player->playing());
    QVERIFY(player->duration() > 9);
    const QList<RecordedRequest> first = m_media->server().requests();
    QVERIFY(!first.isEmpty());
    // HLS fetches a playlist and then segments, and each of these requests has to carry the
    // header, not just the first.
    for (const RecordedRequest& request : first)
        QCOMPARE(request.header("User-Agent"), "Orvia/1.0.6"_ba);

    m_media->server().clearRequests();
    player->open(m_media->hlsUrl());
    // The old width has to be gone as soon as open() returns. If 320 remained, the wait below
    // would end at once on the previous stream's value.
    QCOMPARE(player->videoWidth(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(player->videoWidth() > 0, OpenTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!player->buffering(), OpenTimeout);
    // Playback runs on while the test waits, so the position need not be 0. A start offset left
    // over from the first open would put it near 4 and fail.
    QVERIFY2(player->position() < 3.0, QByteArray::number(player->position()).constData());
    QVERIFY(!m_media->server().requests().isEmpty());
    for (const RecordedRequest& request : m_media->server().requests())
        QCOMPARE(request.header("User-Agent"), "Orvia/1.0.6"_ba);
}

void TestMpvPlayer::missingStreamReportsAnError()
{
    auto player = headlessPlayer();
    QSignalSpy errors(player.get(), &MpvPlayer::errorReported);
    player->open(m_media->url(u"/missing/index.m3u8"_s));
    QVERIFY(errors.wait(OpenTimeout));
    // A failed open must also end the buffering state, or a view would wait forever.
    QTRY_VERIFY_WITH_TIMEOUT(!player->buffering(), OpenTimeout);
    QCOMPARE(player->videoWidth(), 0);
}

void TestMpvPlayer::audioOnlyNeverReportsAWidth()
{
    auto player = headlessPlayer();
    player->open(m_media->audioOnlyUrl());
    // Playing past the first second comes before the width check, because a width of 0 means
    // nothing while the stream is still opening.
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > 1.0, OpenTimeout);
    QCOMPARE(player->audioTracks().size(), 1);
    QCOMPARE(player->videoWidth(), 0);
}

void TestMpvPlayer::selectAudioSwitchesTheTrack()
{
    auto player = headlessPlayer();
    // Chosen before the stream opens: the demuxer may read the whole file
    // before a later choice, and a stream read whole cannot seek back.
    applyTrackPrefs(*player, u"auto"_s, u"en"_s);
    player->open(m_media->twoTrackUrl());
    QTRY_COMPARE_WITH_TIMEOUT(player->audioTracks().size(), 2, OpenTimeout);
    QCOMPARE(player->audioTracks().at(0).language, u"eng"_s);
    QCOMPARE(player->audioTracks().at(1).language, u"tur"_s);
    QCOMPARE(player->subtitleTracks().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(player->selectedAudio(), player->audioTracks().at(0).id, OpenTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(player->selectedSubtitle(), player->subtitleTracks().at(0).id, OpenTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(player->subtitleText(), u"Merhaba altyazi"_s, OpenTimeout);

    // Tracks are selected by their id and not by their place in the list.
    const int turkish = player->audioTracks().at(1).id;
    player->selectAudio(turkish);
    QTRY_COMPARE_WITH_TIMEOUT(player->selectedAudio(), turkish, OpenTimeout);
    // Reads the choice back from mpv itself, so the player's own record of it is not the only
    // witness.
    QCOMPARE(readProperty(*player, u"aid"_s).toString(), QString::number(turkish));

    // Zero means no subtitle track, and the text on show has to be cleared along with it.
    player->selectSubtitle(0);
    QTRY_COMPARE_WITH_TIMEOUT(player->selectedSubtitle(), 0, OpenTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(player->subtitleText(), QString(), OpenTimeout);
}

void TestMpvPlayer::trackPrefs_data()
{
    QTest::addColumn<QString>("audio");
    QTest::addColumn<QString>("subtitles");
    QTest::addColumn<QString>("alang");
    QTest::addColumn<QString>("sid");
    QTest::addColumn<QString>("slang");
    // Each run first sets both language lists to "xx". Where this value is expected,
    // applyTrackPrefs() must leave the property alone; an empty expectation shows that it was
    // cleared.
    const QString untouched = u"xx"_s;
    QTest::newRow("auto and auto") << u"auto"_s << u"auto"_s << QString() << u"auto"_s << QString();
    // Switching subtitles off sets sid to "no" and does not touch slang.
    QTest::newRow("subtitles off") << u"tr"_s << u"off"_s << u"tur,tr,tr-TR,turkish,Türkçe"_s << u"no"_s
                                   << untouched;
    QTest::newRow("english") << u"en"_s << u"en"_s << u"eng,en,en-US,en-GB,english"_s << u"auto"_s
                             << u"eng,en,en-US,en-GB,english"_s;
    // A language without a list of names is treated like "auto" and gives an empty alang.
    QTest::newRow("turkish subtitles, unknown audio")
        << u"de"_s << u"tr"_s << QString() << u"auto"_s << u"tur,tr,tr-TR,turkish,Türkçe"_s;
}

void TestMpvPlayer::trackPrefs()
{
    QFETCH(QString, audio);
    QFETCH(QString, subtitles);
    QFETCH(QString, alang);
    QFETCH(QString, sid);
    QFETCH(QString, slang);
    MpvPlayer player(MpvPlayer::LiveBufferBytes);
    player.setProperty(u"alang"_s, u"xx"_s);
    player.setProperty(u"slang"_s, u"xx"_s);
    applyTrackPrefs(player, audio, subtitles);
    QCOMPARE(readProperty(player, u"alang"_s).toString(), alang);
    QCOMPARE(readProperty(player, u"sid"_s).toString(), sid);
    QCOMPARE(readProperty(player, u"slang"_s).toString(), slang);
}

void TestMpvPlayer::disposeWhileLoadingReturnsAtOnce()
{
    FixtureHttpServer silent;
    silent.on("GET", "/live/index.m3u8", ScriptedResponse::silent());
    auto player = headlessPlayer();
    player->open(silent.url(u"/live/index.m3u8"_s).toString());
    // The request has to reach the server first, so that the player is released in the middle of
    // loading and not before it began.
    QVERIFY(silent.waitForRequests(1));
    QVERIFY(player->buffering());

    QSignalSpy released(player.get(), &MpvPlayer::released);
    QElapsedTimer clock;
    clock.start();
    // The clock covers both dispose() and the destructor, since each runs on the GUI thread and
    // could block it.
    player->dispose();
    player.reset();
    const qint64 elapsed = clock.elapsed();
    qInfo("releasing a loading player took %lld ms on the GUI thread", elapsed);
    // One signal only, although the destructor runs after dispose().
    QCOMPARE(released.count(), 1);
    QVERIFY2(elapsed < 100, QByteArray::number(elapsed).constData());
}

// The buffer lives on disk (cache-on-disk), in the application's cache folder.
void TestMpvPlayer::diskCacheHasAFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/mpv"_s;
    capturedLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&captureLog);
    auto player = headlessPlayer();
    player->open(m_media->hlsUrl());
    // qWaitFor() returns its result where a QTRY macro would leave the function on failure, with
    // the capturing handler still installed.
    const bool opened = QTest::qWaitFor([&] { return player->videoWidth() > 0; }, OpenTimeout);
    qInstallMessageHandler(previous);

    QVERIFY(opened);
    QCOMPARE(readProperty(*player, u"cache-dir"_s).toString(), folder);
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY2(capturedLog.filter(u"cache"_s, Qt::CaseInsensitive).isEmpty(),
        qPrintable(capturedLog.filter(u"cache"_s, Qt::CaseInsensitive).join(u'\n')));
}

int main(int argc, char** argv)
{
    // Declared before the test object, so it is destroyed after it: the media and its server go
    // while the application still exists.
    QGuiApplication app(argc, argv);
    TestMpvPlayer test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_mpv_player.moc"
