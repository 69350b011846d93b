#include "manual_clock.h"
#include "provider_process.h"
#include "quick_support.h"
#include "services/mpv_player.h"
#include "state/app_state.h"
#include "state/lifecycle.h"
#include "state/playback.h"
#include "state/vod_player_launch.h"
#include "state/vod_player_session.h"
#include "state/vod_progress_port.h"
#include "state_fixtures.h"
#include "window/orientation.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace orvia;
using namespace orvia::testing;
using namespace state_test;

namespace {

constexpr int PlayTimeout = 20000;
constexpr int ProviderStartLimitMs = 180000;
const QString launcherPage
    = u"\"file://"_s + QStringLiteral(ORVIA_VOD_PLAYER_PAGES) + u"/LauncherPage.qml\""_s;

// The VOD state as the player sees it: what was saved, in order, and a
// stored entry per key.
class FakeProgress final : public VodProgressPort {
public:
    struct Save {
        ProgressEntry entry;
        bool notify = false;
    };

    std::optional<ProgressEntry> progressOf(const QString& key) const override
    {
        const auto found = stored.constFind(key);
        return found == stored.cend() ? std::nullopt : std::optional(*found);
    }
    QCoro::Task<> saveProgress(ProgressEntry entry, bool notify) override
    {
        saves.append({ entry, notify });
        stored.insert(entry.key, entry);
        co_return;
    }
    bool listExpired() const override { return expired; }

    void reset()
    {
        stored.clear();
        saves.clear();
        expired = false;
    }

    QHash<QString, ProgressEntry> stored;
    QList<Save> saves;
    bool expired = false;
};

void sendKey(QWindow* window, int key, bool autoRepeat = false)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QGuiApplication::sendEvent(window, &press);
    if (autoRepeat)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QGuiApplication::sendEvent(window, &release);
}

} // namespace

// The VOD player in the real application window, over the real libmpv
// playing orvia-provider's movie (30 s) and series episodes (10 s each):
// resuming and saving progress, the countdown to the next episode, the
// message of a dead address, and the live channel paused underneath.
class TestVodPlayer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void resumesMovieAndSavesOnlyAfterReachingTheStart();
    void overlayControlsAndScreenshot();
    void sliderDragSeeksOnRelease();
    void episodeEndCountsDownToTheNext();
    void cancelStopsTheCountdown();
    void enterDuringCountdownStartsTheNextAtOnce();
    void deadAddressShowsMessageAfterGrace_data();
    void deadAddressShowsMessageAfterGrace();
    void livePausedWhileOpenAndResumedOnClose();
    void nextResumesOnlyResumableProgress_data();
    void nextResumesOnlyResumableProgress();

private:
    AppState* state() const { return AppState::create(nullptr, nullptr); }
    Playback* playback() const { return Playback::create(nullptr, nullptr); }
    QQuickItem* navigation() const { return findItem(m_view->rootObject(), u"navigation"_s); }
    int depth() const { return navigation()->property("depth").toInt(); }
    QQuickItem* topPage() const { return navigation()->property("currentItem").value<QQuickItem*>(); }
    QString movieUrl(int id) const { return m_provider.baseUrl() + u"/movie/demo/demo/%1.mp4"_s.arg(id); }
    QString episodeUrl(int id) const { return m_provider.baseUrl() + u"/series/demo/demo/%1.mp4"_s.arg(id); }
    VodItemRequest movie() const;
    QList<VodItemRequest> episodes() const;
    // The launcher page, then the player over it playing items from start.
    void open(const QList<VodItemRequest>& items, double start);
    void closePlayer();
    void waitForPicture();
    // Until the current item's end shows the countdown.
    void playToEnd();
    QQuickItem* onTop(const QString& name) const { return findItem(topPage(), name); }
    void shoot(const QString& name);

    ProviderProcess m_provider;
    QTemporaryDir m_providerMedia;
    FakeCompanion m_companion;
    FixtureHttpServer m_lists;
    QTemporaryDir m_dir;
    ApplicationLifecycle m_lifecycle { Qt::ApplicationActive };
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    std::unique_ptr<QQuickView> m_view;
    FakeProgress m_progress;
    VodPlayerLaunch* m_launch = nullptr;
    VodPlayerSession* m_session = nullptr;
};

void TestVodPlayer::initTestCase()
{
    QVERIFY(m_providerMedia.isValid());
    QVERIFY2(m_provider.start(
                 { u"--port"_s, u"0"_s, u"--media-dir"_s, m_providerMedia.path() }, ProviderStartLimitMs),
        m_provider.standardError().constData());
    m_lists.on("GET", "/live.m3u",
        { .body = "#EXTM3U\n#EXTINF:-1 group-title=\"TR: Haber\",Orvia Bir\n" + m_provider.baseUrl().toUtf8()
                + "/live/demo/demo/101.m3u8\n" });
    m_companion.setPlaylists({ playlistJson(1, u"Liste"_s, m_lists.url(u"/live.m3u"_s).toString()) });
    VodProgressPort::setForPlayers(&m_progress);

    startApplication(m_view, m_companion.baseUrl(), m_dir, m_lifecycle);
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    playback()->player()->setProperty(u"ao"_s, u"null"_s);
    QTRY_VERIFY_WITH_TIMEOUT(
        state()->phase() == AppState::Phase::Ready && state()->channelCount() == 1, 15000);
}

void TestVodPlayer::init()
{
    // A warning of the QML engine (a failed binding, a type error) fails the case.
    QTest::failOnWarning(QRegularExpression(u"qrc:/Orvia/"_s));
    m_progress.reset();
    Clock::setForFlows(nullptr);
}

void TestVodPlayer::cleanup()
{
    QQmlExpression pop(qmlContext(navigation()), navigation(),
        u"{ while (depth > 1) pop(undefined, StackView.Immediate); }"_s);
    pop.evaluate();
    QTRY_VERIFY(!navigation()->property("busy").toBool());
    m_session = nullptr;
    m_launch = nullptr;
    playback()->stop();
    Clock::setForFlows(nullptr);
}

void TestVodPlayer::cleanupTestCase()
{
    VodProgressPort::setForPlayers(nullptr);
    m_view.reset();
    m_provider.stop();
}

VodItemRequest TestVodPlayer::movie() const
{
    return { .key = u"m201"_s,
        .url = movieUrl(201),
        .title = u"Deneme Filmi"_s,
        .subtitle = u"2024"_s,
        .image = std::nullopt,
        .seriesId = std::nullopt };
}

QList<VodItemRequest> TestVodPlayer::episodes() const
{
    return {
        { .key = u"e3011"_s,
            .url = episodeUrl(3011),
            .title = u"Deneme Dizisi"_s,
            .subtitle = u"S01B01 · Başlangıç"_s,
            .image = std::nullopt,
            .seriesId = 301 },
        { .key = u"e3012"_s,
            .url = episodeUrl(3012),
            .title = u"Deneme Dizisi"_s,
            .subtitle = u"S01B02 · Yolculuk"_s,
            .image = std::nullopt,
            .seriesId = 301 },
    };
}

void TestVodPlayer::open(const QList<VodItemRequest>& items, double start)
{
    pushPage(navigation(), launcherPage, depth() + 1);
    m_launch = findItem(topPage(), u"launcher"_s)->property("flow").value<VodPlayerLaunch*>();
    QVERIFY(m_launch);
    const int below = depth();
    m_launch->open(items, start);
    QTRY_COMPARE(depth(), below + 1);
    QTRY_VERIFY(!navigation()->property("busy").toBool());
    QCOMPARE(topPage()->objectName(), u"vodPlayerScreen"_s);
    m_session = topPage()->property("session").value<VodPlayerSession*>();
    QVERIFY(m_session);
    m_session->player()->setProperty(u"ao"_s, u"null"_s);
    QTRY_VERIFY(topPage()->hasActiveFocus());
}

void TestVodPlayer::closePlayer()
{
    sendKey(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(topPage()->objectName() != u"vodPlayerScreen"_s);
    QTRY_VERIFY(!m_launch->active());
}

void TestVodPlayer::waitForPicture()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_session->player()->videoWidth() > 0, PlayTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(m_session->playing() && !m_session->buffering(), PlayTimeout);
}

void TestVodPlayer::playToEnd()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_session->countdown() > 0, PlayTimeout);
}

void TestVodPlayer::shoot(const QString& name)
{
    // No tooltip of a control the pointer last stopped over.
    QTest::mouseMove(m_view.get(), QPoint(m_view->width() - 2, m_view->height() / 2));
    QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
    QVERIFY(saveScreenshot(m_view->grabWindow(), name));
}

// Resuming at 12 s: nothing is saved until the position is within 3 s of
// it, the first save comes more than 9 s past 12, and closing saves where
// playback is, for the screens to redraw.
void TestVodPlayer::resumesMovieAndSavesOnlyAfterReachingTheStart()
{
    CHECKED(open({ movie() }, 12));
    CHECKED(waitForPicture());
    QVERIFY(m_session->position() >= 9);
    QTRY_VERIFY_WITH_TIMEOUT(!m_progress.saves.isEmpty(), PlayTimeout);
    const FakeProgress::Save first = m_progress.saves.first();
    QCOMPARE(first.entry.positionSecs, 22);
    QCOMPARE(first.entry.durationSecs, 30);
    QVERIFY(!first.notify);
    QCOMPARE(first.entry.key, u"m201"_s);
    QCOMPARE(first.entry.title, u"Deneme Filmi"_s);
    QCOMPARE(first.entry.subtitle, std::optional(u"2024"_s));
    QCOMPARE(first.entry.seriesId, std::nullopt);
    QVERIFY(!first.entry.dismissed);
    QVERIFY(first.entry.updatedAt > 0);

    // A seek back by 10 from 5 s after the save moves nothing; further back does.
    QTRY_VERIFY_WITH_TIMEOUT(m_session->position() >= 24, PlayTimeout);
    m_session->player()->pause();
    QTRY_VERIFY(!m_session->playing());
    m_session->player()->seek(16);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(m_session->position() - 16) < 1, PlayTimeout);
    QCOMPARE(m_progress.saves.size(), 1);
    m_session->player()->seek(8);
    QTRY_COMPARE_WITH_TIMEOUT(m_progress.saves.size(), 2, PlayTimeout);
    QVERIFY(qAbs(m_progress.saves.last().entry.positionSecs - 8) <= 1);

    const double before = m_session->position();
    closePlayer();
    QCOMPARE(m_progress.saves.size(), 3);
    QCOMPARE(m_progress.saves.last().entry.positionSecs, qint64(before));
    QVERIFY(m_progress.saves.last().notify);
}

// The overlay's rows over a playing movie, the play button's name following
// the player, and the overlay hiding itself only while playing.
void TestVodPlayer::overlayControlsAndScreenshot()
{
    Clock::setForFlows(m_clock);
    CHECKED(open({ movie() }, 0));
    CHECKED(waitForPicture());
    QVERIFY(m_session->overlayVisible());
    QQuickItem* play = onTop(u"vodPlayButton"_s);
    QVERIFY(play && play->isVisible());
    QCOMPARE(play->property("label").toString(), u"Duraklat"_s);
    QVERIFY(findText(topPage(), u"Deneme Filmi"_s));
    QVERIFY(findText(topPage(), u"2024"_s));
    QVERIFY(!onTop(u"vodNextButton"_s)->isVisible());
    QTRY_VERIFY(onTop(u"vodRemaining"_s)->property("text").toString().startsWith(u"-00:"_s));
    // Screen readers hear each control by its name.
    const QList<std::pair<QString, QString>> names { { u"vodCloseButton"_s, u"Kapat"_s },
        { u"vodBackButton"_s, u"10 sn geri"_s }, { u"vodPlayButton"_s, u"Duraklat"_s },
        { u"vodForwardButton"_s, u"10 sn ileri"_s }, { u"vodSlider"_s, u"Konum"_s } };
    for (const auto& [objectName, accessibleName] : names) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(onTop(objectName));
        QVERIFY2(accessible, qPrintable(objectName));
        QCOMPARE(accessible->text(QAccessible::Name), accessibleName);
    }
    shoot(u"vod_player_overlay.png"_s);

    clickCentre(play);
    QTRY_VERIFY(!m_session->playing());
    QCOMPARE(play->property("label").toString(), u"Oynat"_s);
    m_clock->advance(VodPlayerSession::HideDelay);
    QVERIFY(m_session->overlayVisible());

    clickCentre(play);
    QTRY_VERIFY(m_session->playing());
    m_clock->advance(VodPlayerSession::HideDelay);
    QVERIFY(!m_session->overlayVisible());
    QTRY_VERIFY(!onTop(u"vodOverlay"_s)->isVisible());

    // A tap brings it back; a double tap in the left half seeks back 10 s.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(m_view->width() / 2, m_view->height() / 2));
    QTRY_VERIFY(m_session->overlayVisible());
    const double before = m_session->position();
    QTest::mouseDClick(m_view.get(), Qt::LeftButton, {}, QPoint(m_view->width() / 4, m_view->height() / 2));
    QTRY_VERIFY_WITH_TIMEOUT(m_session->position() < before - 3 || m_session->position() < 1, PlayTimeout);
    closePlayer();
}

// While the slider is held the times follow the thumb, not the position
// reports, and the overlay stays; letting go seeks there.
void TestVodPlayer::sliderDragSeeksOnRelease()
{
    Clock::setForFlows(m_clock);
    CHECKED(open({ movie() }, 0));
    CHECKED(waitForPicture());
    QTRY_VERIFY(m_session->canDrag());
    QQuickItem* slider = onTop(u"vodSlider"_s);
    QVERIFY(slider);
    const QPointF left = slider->mapToScene(QPointF(slider->width() * 0.25, slider->height() / 2));
    const QPointF right = slider->mapToScene(QPointF(slider->width() * 0.75, slider->height() / 2));
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, left.toPoint());
    QTest::mouseMove(m_view.get(), ((left + right) / 2).toPoint());
    QTest::mouseMove(m_view.get(), right.toPoint());
    QTRY_VERIFY(m_session->dragging());
    const double held = m_session->sliderValue();
    QVERIFY2(held > 18000 && held < 26000, qPrintable(QString::number(held)));
    const QString elapsed = m_session->elapsedText();
    const double position = m_session->position();
    QTRY_VERIFY_WITH_TIMEOUT(m_session->position() > position + 0.5, PlayTimeout);
    QCOMPARE(m_session->elapsedText(), elapsed);
    QCOMPARE(onTop(u"vodElapsed"_s)->property("text").toString(), elapsed);
    m_clock->advance(VodPlayerSession::HideDelay);
    QVERIFY(m_session->overlayVisible());

    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, right.toPoint());
    QVERIFY(!m_session->dragging());
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(m_session->position() - held / 1000) < 2, PlayTimeout);
    m_clock->advance(VodPlayerSession::HideDelay);
    QVERIFY(!m_session->overlayVisible());
    closePlayer();
}

// At the end of an episode with another after it, the banner counts 8 to 1
// with the overlay shown, then the next episode plays from its start.
void TestVodPlayer::episodeEndCountsDownToTheNext()
{
    Clock::setForFlows(m_clock);
    CHECKED(open(episodes(), 0));
    QVERIFY(onTop(u"vodNextButton"_s)->isVisible());
    CHECKED(playToEnd());
    QCOMPARE(m_session->countdown(), 8);
    QVERIFY(m_session->overlayVisible());
    QCOMPARE(m_session->index(), 0);
    // The end is saved, for the screens to show.
    QVERIFY(!m_progress.saves.isEmpty());
    QCOMPARE(m_progress.saves.last().entry.key, u"e3011"_s);
    QCOMPARE(m_progress.saves.last().entry.positionSecs, 10);
    QVERIFY(m_progress.saves.last().notify);
    QTRY_VERIFY(onTop(u"vodNextBanner"_s)->isVisible());
    QVERIFY(findText(topPage(), u"Sonraki bölüm 8 sn"_s));
    QVERIFY(findText(topPage(), u"S01B02 · Yolculuk"_s));
    shoot(u"vod_player_next_banner.png"_s);

    for (int left = 7; left >= 1; --left) {
        m_clock->advance(VodPlayerSession::CountdownTick);
        QCOMPARE(m_session->countdown(), left);
    }
    QTRY_VERIFY(findText(topPage(), u"Sonraki bölüm 1 sn"_s));
    // The hide timer ran out during the count and left the overlay up.
    QVERIFY(m_session->overlayVisible());
    m_clock->advance(VodPlayerSession::CountdownTick);
    QCOMPARE(m_session->countdown(), 0);
    QCOMPARE(m_session->index(), 1);
    QCOMPARE(m_session->subtitle(), u"S01B02 · Yolculuk"_s);
    QVERIFY(!m_session->hasNext());
    CHECKED(waitForPicture());
    QVERIFY(m_session->position() < 5);
    // As long as the first: the player announces no new duration.
    QTRY_VERIFY(m_session->duration() >= 9);

    // The last episode's end closes the player after saving it.
    QTRY_VERIFY_WITH_TIMEOUT(topPage()->objectName() != u"vodPlayerScreen"_s, PlayTimeout);
    QCOMPARE(m_progress.saves.last().entry.key, u"e3012"_s);
    QCOMPARE(m_progress.saves.last().entry.positionSecs, 10);
}

// "İptal" stops the count and leaves the overlay up with "Sonraki bölüm".
void TestVodPlayer::cancelStopsTheCountdown()
{
    Clock::setForFlows(m_clock);
    CHECKED(open(episodes(), 0));
    CHECKED(playToEnd());
    m_clock->advance(VodPlayerSession::CountdownTick);
    QCOMPARE(m_session->countdown(), 7);
    QQuickItem* cancel = findText(topPage(), u"İptal"_s);
    QVERIFY(cancel);
    QTRY_VERIFY(!navigation()->property("busy").toBool());
    clickCentre(onTop(u"vodCancelNextButton"_s));
    QTRY_COMPARE(m_session->countdown(), 0);
    QTRY_VERIFY(!onTop(u"vodNextBanner"_s)->isVisible());
    m_clock->advance(20s);
    QCOMPARE(m_session->index(), 0);
    QVERIFY(m_session->overlayVisible());
    QQuickItem* next = onTop(u"vodNextButton"_s);
    QVERIFY(next->isVisible());
    clickCentre(next);
    QTRY_COMPARE(m_session->index(), 1);
    closePlayer();
}

// Enter during the count starts the next episode at once; media play-pause
// during it only pauses.
void TestVodPlayer::enterDuringCountdownStartsTheNextAtOnce()
{
    Clock::setForFlows(m_clock);
    CHECKED(open(episodes(), 0));
    CHECKED(playToEnd());
    sendKey(m_view.get(), Qt::Key_MediaTogglePlayPause);
    QCOMPARE(m_session->index(), 0);
    QCOMPARE(m_session->countdown(), 8);
    sendKey(m_view.get(), Qt::Key_Return);
    QCOMPARE(m_session->index(), 1);
    QCOMPARE(m_session->countdown(), 0);
    closePlayer();
}

void TestVodPlayer::deadAddressShowsMessageAfterGrace_data()
{
    QTest::addColumn<bool>("expired");
    QTest::addColumn<QString>("message");
    QTest::addRow("plain") << false << u"Video açılamadı"_s;
    QTest::addRow("expired list")
        << true << u"Video açılamadı: liste hesabının süresi dolmuş. Liste sağlayıcınla görüş."_s;
}

// A dead address keeps the message away for 4 s after the last report,
// shows it with "Tekrar dene" then, and saves no progress meanwhile.
void TestVodPlayer::deadAddressShowsMessageAfterGrace()
{
    QFETCH(bool, expired);
    QFETCH(QString, message);
    m_progress.expired = expired;
    Clock::setForFlows(m_clock);
    VodItemRequest dead = movie();
    dead.url = movieUrl(999);
    CHECKED(open({ dead }, 0));
    // The failed open ends the buffering after its error reports.
    QTRY_VERIFY_WITH_TIMEOUT(!m_session->buffering(), PlayTimeout);
    QCOMPARE(m_session->player()->videoWidth(), 0);
    m_clock->advance(VodPlayerSession::ErrorGrace - 100ms);
    QVERIFY(m_session->error().isEmpty());
    QVERIFY(!onTop(u"vodError"_s)->isVisible());
    // Reports that came after the first ones have grace periods of their own.
    m_clock->advance(VodPlayerSession::ErrorGrace);
    QCOMPARE(m_session->error(), message);
    QTRY_VERIFY(onTop(u"vodError"_s)->isVisible());
    QVERIFY(findText(topPage(), message));
    QVERIFY(findText(topPage(), u"Tekrar dene"_s));
    QVERIFY(!onTop(u"vodSpinner"_s)->isVisible());
    m_session->save(true);
    QVERIFY(m_progress.saves.isEmpty());

    // Enter reopens the item: the message goes until the next grace is over.
    sendKey(m_view.get(), Qt::Key_Return);
    QVERIFY(m_session->error().isEmpty());
    closePlayer();
    QVERIFY(m_progress.saves.isEmpty());
}

// A channel playing when a movie opens is paused underneath and reopened
// when the movie closes.
void TestVodPlayer::livePausedWhileOpenAndResumedOnClose()
{
    const ChannelList all = state()->live().allChannels();
    QCOMPARE(all.size(), 1);
    playback()->play(PlayedChannel::of(all.at(0)), all);
    QTRY_VERIFY_WITH_TIMEOUT(
        playback()->player()->playing() && playback()->player()->videoWidth() > 0, PlayTimeout);

    CHECKED(open({ movie() }, 0));
    QVERIFY(m_launch->liveWasRunning());
    QTRY_VERIFY(!playback()->player()->playing());
    CHECKED(waitForPicture());
    QVERIFY(!playback()->player()->playing());

    closePlayer();
    QTRY_VERIFY_WITH_TIMEOUT(
        playback()->player()->playing() && playback()->player()->videoWidth() > 0, PlayTimeout);
    QVERIFY(playback()->hasCurrent());

    // Nothing playing live: nothing is reopened after the movie.
    playback()->stop();
    CHECKED(open({ movie() }, 0));
    QVERIFY(!m_launch->liveWasRunning());
    closePlayer();
    QVERIFY(!playback()->hasCurrent());
}

void TestVodPlayer::nextResumesOnlyResumableProgress_data()
{
    QTest::addColumn<std::optional<qint64>>("savedPosition");
    QTest::addColumn<qint64>("savedDuration");
    QTest::addColumn<double>("expectedStart");

    QTest::addRow("resumable") << std::optional<qint64>(40) << qint64(600) << 40.0;
    QTest::addRow("too early to resume") << std::optional<qint64>(20) << qint64(600) << 0.0;
    QTest::addRow("nearly finished") << std::optional<qint64>(590) << qint64(600) << 0.0;
    QTest::addRow("never watched") << std::optional<qint64>() << qint64(0) << 0.0;
}

// The next item starts from its own saved position only when that one is
// resumable; the current item is saved quietly first.
void TestVodPlayer::nextResumesOnlyResumableProgress()
{
    QFETCH(std::optional<qint64>, savedPosition);
    QFETCH(qint64, savedDuration);
    QFETCH(double, expectedStart);
    if (savedPosition)
        m_progress.stored.insert(u"e3012"_s,
            ProgressEntry {
                .key = u"e3012"_s, .positionSecs = *savedPosition, .durationSecs = savedDuration });
    VodPlayerSession session(
        { .clock = m_clock, .progress = &m_progress, .releaseBeforeClose = false }, nullptr);
    session.player()->setProperty(u"ao"_s, u"null"_s);
    session.player()->setProperty(u"vo"_s, u"null"_s);
    session.setItems(episodes());
    session.next();
    QCOMPARE(session.index(), 1);
    QCOMPARE(session.resumeTarget(), expectedStart);
    QCOMPARE(session.reachedStart(), expectedStart == 0);
    QCOMPARE(session.lastSaved(), qint64(expectedStart));
    session.close();
}

ORVIA_WINDOW_TEST_MAIN(TestVodPlayer)
#include "test_vod_player.moc"
