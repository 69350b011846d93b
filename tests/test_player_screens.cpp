/*
 * Runs the whole application window against loopback servers and checks the preview, the
 * full-screen player, the tracks sheet and the live screen by clicks, keys and grabbed pixels. The
 * application starts once in initTestCase and is shared, so each case pushes the pages it needs
 * and cleanup pops back to the first page and stops playback. Other state, such as the recent
 * channels, carries over between cases. Two kinds of time are in play: the overlay's hide timer
 * and the search delay move only when a test advances the manual clock, while animations, streams
 * and the playback grace period take real time and are polled.
 */
#include "await_task.h"
#include "manual_clock.h"
#include "playback_media.h"
#include "quick_support.h"
#include "services/mpv_player.h"
#include "state/app_state.h"
#include "state/lifecycle.h"
#include "state/live_search.h"
#include "state/playback.h"
#include "state/player_overlay.h"
#include "state/track_choices.h"
#include "state_fixtures.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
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
// The inner quotes belong to the value: openPage hands pushPage a piece of QML script, not a bare
// address. That lets liveLayouts pass a createQmlObject call in the same place.
const QString playerPage = u"\"qrc:/Orvia/screens/PlayerScreen.qml\""_s;
const QString previewPage = u"\"file://"_s + QStringLiteral(ORVIA_PLAYER_PAGES) + u"/PreviewPage.qml\""_s;

// Pixels of the area that are clearly not black, every second one in each direction.
int litPixels(const QImage& image, const QRect& area)
{
    // The sum of the three channels runs from 0 to 765. The dark page colour 0B0B0F adds up to 11
    // + 11 + 15 = 37 and stays below the limit, so it does not count as picture.
    return countMatching(image, area.adjusted(0, 0, 0, 0),
        [](QRgb pixel) { return qRed(pixel) + qGreen(pixel) + qBlue(pixel) > 120; });
}

void sendKey(QWindow* window, int key, bool autoRepeat)
{
    // Only the press is sent, with no release. sendEvent delivers it before returning, so callers
    // can check the effect on the next line, and the flag lets them imitate a held key without
    // waiting for real repeats.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QGuiApplication::sendEvent(window, &press);
}

} // namespace

// The preview, the full-screen live player and its tracks sheet in the real
// application window, over the real libmpv playing ffmpeg-made media from
// loopback: what each shows in each state, taps, swipes and keys, the hide
// timer on a manual clock, full screen on and off.
class TestPlayerScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void previewWithoutChannel();
    void previewPlaying();
    void previewFailed();
    void playerOverThePreviewShowsThePicture();
    void overlayHidesAfterFourSeconds();
    void tapToggles();
    void tapOnHiddenCloseOnlyShows();
    void swipe_data();
    void swipe();
    void heldDownArrowZapsPerRepeat();
    void heldEnterTogglesOnce();
    void escapeClosesOnceAndLeavesFullScreen();
    void failedChannelRetriesWithEnter();
    void tracksSheet();
    void tracksAnnouncedLate();
    void liveChannelTapPlaysThenOpensThePlayer();
    void liveLayouts_data();
    void liveLayouts();
    void liveSearchResults();

private:
    // This and playback() go through the singletons' create functions with null engines. The tests
    // count on getting the very objects the running application uses, since what they change here
    // must show on the screens.
    AppState* state() const { return AppState::create(nullptr, nullptr); }
    Playback* playback() const { return Playback::create(nullptr, nullptr); }
    QQuickItem* navigation() const { return findItem(m_view->rootObject(), u"navigation"_s); }
    int depth() const { return navigation()->property("depth").toInt(); }
    QQuickItem* topPage() const { return navigation()->property("currentItem").value<QQuickItem*>(); }
    // Although const, this switches the application to the category of all channels before it
    // reads the visible ones. A test that needs another selection must make it after calling
    // channels() or play().
    ChannelList channels() const;
    // Plays the channel of that name with every channel as the zapping list.
    void play(const QString& name);
    void waitForPicture();
    void openPage(const QString& page);
    // The player screen over the playing channel; its flow in m_overlay.
    void openPlayer();
    bool overlayShown() const { return m_overlay->overlayVisible(); }
    // Hides the overlay through its timer.
    void hideOverlay();
    QQuickItem* onTop(const QString& name) const { return findItem(topPage(), name); }
    QQuickItem* sheet() const;
    void shoot(const QString& name);

    std::unique_ptr<PlaybackMedia> m_media;
    FakeCompanion m_companion;
    FixtureHttpServer m_lists;
    QTemporaryDir m_dir;
    ApplicationLifecycle m_lifecycle { Qt::ApplicationActive };
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    // Declared after the servers, the directory, the lifecycle and the clock, so C++ destroys the
    // view first, while the things it was started with still exist.
    std::unique_ptr<QQuickView> m_view;
    // Belongs to the player page and is set by openPlayer(). overlayShown() and hideOverlay()
    // dereference it unchecked, so call them only after openPlayer() in the same case.
    PlayerOverlay* m_overlay = nullptr;
};

void TestPlayerScreens::initTestCase()
{
    m_media = std::make_unique<PlaybackMedia>();
    QVERIFY2(m_media->ready(), "ffmpeg could not make the test media");
    // The order of the entries matters, because the zapping tests count on it: Kanal 1, Kanal 2,
    // Kanal 3, Çift Ses, Yok. Adding a channel also changes the count of 5 awaited below and in
    // liveChannelTapPlaysThenOpensThePlayer.
    QByteArray list = "#EXTM3U\n";
    const auto add = [&list](const QString& name, const QString& url) {
        list += "#EXTINF:-1 group-title=\"TR: Haber\"," + name.toUtf8() + "\n" + url.toUtf8() + "\n";
    };
    // The last character of the name goes into the query, for example ?ch=2 for Kanal 2, so three
    // channels share one stream and still have different addresses.
    for (const QString& name : { u"Kanal 1"_s, u"Kanal 2"_s, u"Kanal 3"_s })
        add(name, m_media->hlsUrl() + u"?ch="_s + name.back());
    add(u"Çift Ses"_s, m_media->twoTrackUrl());
    add(u"Yok"_s, m_media->url(u"/dead/yok.m3u8"_s));
    m_lists.on("GET", "/live.m3u", { .body = list });
    m_companion.setPlaylists({ playlistJson(1, u"Liste"_s, m_lists.url(u"/live.m3u"_s).toString()) });

    // The clock is replaced before the application starts, so that the flows created during the
    // start already take their timers from it.
    Clock::setForFlows(m_clock);
    startApplication(m_view, m_companion.baseUrl(), m_dir, m_lifecycle);
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // mpv's null audio output plays to no device, so the tests run on machines without sound.
    playback()->player()->setProperty(u"ao"_s, u"null"_s);
    QTRY_VERIFY_WITH_TIMEOUT(
        state()->phase() == AppState::Phase::Ready && state()->channelCount() == 5, 15000);
}

void TestPlayerScreens::init()
{
    // A warning of the QML engine (a failed binding, a type error) fails the case.
    QTest::failOnWarning(QRegularExpression(u"qrc:/Orvia/"_s));
}

void TestPlayerScreens::cleanup()
{
    // Popping without a transition leaves only the first page, whatever depth the case reached,
    // even if it failed halfway. Playback is stopped last, when the pages above are gone, so the
    // next case starts without a current channel.
    QQmlExpression pop(qmlContext(navigation()), navigation(),
        u"{ while (depth > 1) pop(undefined, StackView.Immediate); }"_s);
    pop.evaluate();
    QTRY_VERIFY(!navigation()->property("busy").toBool());
    m_overlay = nullptr;
    playback()->stop();
}

ChannelList TestPlayerScreens::channels() const
{
    state()->selectCategory(LiveCatalog::AllId);
    return state()->live().visibleChannels();
}

void TestPlayerScreens::play(const QString& name)
{
    const ChannelList all = channels();
    for (const Channel* channel : all)
        if (channel->displayName().toQString() == name) {
            playback()->play(PlayedChannel::of(*channel), all);
            return;
        }
    // QFAIL returns only from this helper. The calling test is marked as failed but carries on
    // with its next line.
    QFAIL(qPrintable(u"no channel "_s + name));
}

void TestPlayerScreens::waitForPicture()
{
    // A width alone is not enough: the player can know the size of the video while it is still
    // buffering, and the spinner checks need both conditions.
    QTRY_VERIFY_WITH_TIMEOUT(playback()->player()->videoWidth() > 0, PlayTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!playback()->buffering(), PlayTimeout);
}

void TestPlayerScreens::openPage(const QString& page)
{
    // The last argument is the depth the stack must have after the push, one more than now.
    pushPage(navigation(), page, depth() + 1);
    // Polishing settles the layout, so positions and sizes read after this call are final.
    QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
}

void TestPlayerScreens::openPlayer()
{
    openPage(playerPage);
    QCOMPARE(topPage()->objectName(), u"playerScreen"_s);
    m_overlay = topPage()->property("flow").value<PlayerOverlay*>();
    QVERIFY(m_overlay);
    // Keys sent to the window go to the item with active focus. Without this wait, an early key
    // press could miss the player screen.
    QTRY_VERIFY(topPage()->hasActiveFocus());
}

void TestPlayerScreens::hideOverlay()
{
    // Advancing the clock fires the timer at once, so the flow's flag can be checked directly. The
    // layer fades out in real time, hence the polling until it is invisible.
    m_clock->advance(PlayerOverlay::HideDelay);
    QVERIFY(!overlayShown());
    QQuickItem* layer = onTop(u"playerOverlay"_s);
    QTRY_VERIFY(!layer->isVisible());
}

QQuickItem* TestPlayerScreens::sheet() const
{
    // A popup is a QObject and not an item, so the item search used elsewhere cannot find it. Its
    // content item is returned instead, or null when the page has no such popup.
    QObject* popup = topPage()->findChild<QObject*>(u"tracksSheet"_s);
    return popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
}

void TestPlayerScreens::shoot(const QString& name)
{
    QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
    QVERIFY(saveScreenshot(m_view->grabWindow(), name));
}

// ---- Preview ------------------------------------------------------------------

void TestPlayerScreens::previewWithoutChannel()
{
    openPage(previewPage);
    QQuickItem* page = topPage();
    QQuickItem* preview = findItem(page, u"preview"_s);
    QCOMPARE(preview->height(), 360.0);

    QVERIFY(findVisible(preview, u"previewPrompt"_s));
    QCOMPARE(findItem(preview, u"previewPrompt"_s)->property("text").toString(), u"Bir kanal seç"_s);
    for (const QString& part : { u"previewVideo"_s, u"previewSpinner"_s, u"liveBadge"_s, u"fullscreenMark"_s,
             u"previewError"_s, u"previewTapTarget"_s })
        QVERIFY2(!findVisible(preview, part), qPrintable(part));

    clickCentre(preview);
    // Lets pending events run, so that a handler triggered late by the click would still be
    // counted before the comparison with 0.
    QTest::qWait(0);
    QCOMPARE(page->property("opened").toInt(), 0);
}

void TestPlayerScreens::previewPlaying()
{
    openPage(previewPage);
    QQuickItem* page = topPage();
    QQuickItem* preview = findItem(page, u"preview"_s);
    play(u"Kanal 1"_s);
    QVERIFY(findVisible(preview, u"liveBadge"_s));
    QVERIFY(!findVisible(preview, u"previewPrompt"_s));
    waitForPicture();
    QTRY_VERIFY(!findVisible(preview, u"previewSpinner"_s));

    const QRect frame = sceneRect(preview);
    QImage shot;
    // The assignment inside the condition keeps the very frame that passed, and the checks below
    // read that same image. Cutting 60 points off each side leaves out the badge and the rounded
    // corners.
    QTRY_VERIFY_WITH_TIMEOUT(
        litPixels(shot = m_view->grabWindow(), frame.adjusted(60, 60, -60, -60)) > 20000, PlayTimeout);
    // The badge: live red, 10 points in from the top left corner.
    const QRect badge = sceneRect(findItem(preview, u"liveBadge"_s));
    QCOMPARE(badge.topLeft() - frame.topLeft(), QPoint(10, 10));
    // Half of the area is enough, because the badge's text covers part of the red.
    QVERIFY(countNear(shot, badge, qRgb(0xDC, 0x26, 0x26), 8) > badge.width() * badge.height() / 2);
    // The rounded corner shows the page around the frame.
    QCOMPARE(QColor(shot.pixel(frame.topLeft())), QColor(0x0B, 0x0B, 0x0F));
    QVERIFY(saveScreenshot(shot, u"preview_playing.png"_s));

    clickCentre(preview);
    QTRY_COMPARE(page->property("opened").toInt(), 1);
}

void TestPlayerScreens::previewFailed()
{
    openPage(previewPage);
    QQuickItem* page = topPage();
    QQuickItem* preview = findItem(page, u"preview"_s);
    play(u"Yok"_s);
    // The real grace period: the message after 3 seconds without a picture.
    QTRY_COMPARE_WITH_TIMEOUT(playback()->error(), u"Yayın açılamadı"_s, PlayTimeout);
    QTRY_VERIFY(findVisible(preview, u"previewError"_s));
    QCOMPARE(findItem(preview, u"previewErrorText"_s)->property("text").toString(), u"Yayın açılamadı"_s);
    QVERIFY(!findVisible(preview, u"previewSpinner"_s));
    QVERIFY(findVisible(preview, u"liveBadge"_s));
    shoot(u"preview_error.png"_s);

    // Retry clears the message synchronously, but the new request reaches the server later, so the
    // count is taken before the click and then polled. The opened count still at 0 shows that the
    // button did not pass its click on to the preview.
    const qsizetype before = m_media->server().requestCount();
    clickCentre(findItem(preview, u"previewRetryButton"_s));
    QVERIFY(playback()->error().isEmpty());
    QVERIFY(!findVisible(preview, u"previewError"_s));
    QTRY_VERIFY_WITH_TIMEOUT(m_media->server().requestCount() > before, PlayTimeout);
    QCOMPARE(page->property("opened").toInt(), 0);

    // While it fails again, a tap beside the panel opens the full-screen player.
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(preview, u"previewError"_s), PlayTimeout);
    // A point 60 in from the right edge and 60 down from the top lies outside the error panel, so
    // the click reaches the preview itself.
    const QPoint corner = preview->mapToScene(QPointF(preview->width() - 60, 60)).toPoint();
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, corner);
    QTRY_COMPARE(page->property("opened").toInt(), 1);
}

void TestPlayerScreens::playerOverThePreviewShowsThePicture()
{
    openPage(previewPage);
    QQuickItem* preview = findItem(topPage(), u"preview"_s);
    play(u"Kanal 1"_s);
    waitForPicture();
    const QRect frame = sceneRect(preview).adjusted(60, 60, -60, -60);
    QTRY_VERIFY_WITH_TIMEOUT(litPixels(m_view->grabWindow(), frame) > 20000, PlayTimeout);

    // One view moves up to the player: libmpv takes one render context per
    // player, and a second view would stay black.
    openPlayer();
    // This area lies outside the preview's frame, so lit pixels here prove that the picture is
    // drawn by the full-screen player and is not left over from the page below.
    const QRect besideThePreview(700, 420, 400, 300);
    QTRY_VERIFY_WITH_TIMEOUT(litPixels(m_view->grabWindow(), besideThePreview) > 20000, PlayTimeout);

    // And back down to the preview, with the stream still running.
    const int before = depth();
    sendKey(m_view.get(), Qt::Key_Escape, false);
    QTRY_COMPARE(depth(), before - 1);
    QTRY_VERIFY(!navigation()->property("busy").toBool());
    QImage first;
    QTRY_VERIFY_WITH_TIMEOUT(litPixels(first = m_view->grabWindow(), frame) > 20000, PlayTimeout);
    // Lit pixels alone could be a frozen last frame. Only a later grab that differs from the first
    // shows that the stream still runs.
    QTRY_VERIFY_WITH_TIMEOUT(m_view->grabWindow().copy(frame) != first.copy(frame), PlayTimeout);
}

// ---- Player screen ------------------------------------------------------------

void TestPlayerScreens::overlayHidesAfterFourSeconds()
{
    play(u"Kanal 1"_s);
    openPlayer();
    // The window system applies full screen with a delay, so the state is polled here and wherever
    // the tests leave full screen.
    QTRY_VERIFY(m_view->windowStates().testFlag(Qt::WindowFullScreen));
    waitForPicture();
    QVERIFY(overlayShown());
    QVERIFY(findVisible(topPage(), u"playerTopBar"_s));
    QCOMPARE(onTop(u"playerProgramme"_s)->property("name").toString(), u"Kanal 1"_s);
    QVERIFY(onTop(u"programmeSlot"_s)->isAncestorOf(onTop(u"playerLogo"_s)));
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT(
        litPixels(shot = m_view->grabWindow(), QRect(300, 300, 600, 300)) > 10000, PlayTimeout);
    QVERIFY(saveScreenshot(shot, u"player_overlay.png"_s));

    // Checks both sides of the limit: one millisecond short the overlay is still shown, and the
    // last one hides it. The real time spent waiting for the picture does not count, as this clock
    // stands still.
    m_clock->advance(PlayerOverlay::HideDelay - 1ms);
    QVERIFY(overlayShown());
    m_clock->advance(1ms);
    QVERIFY(!overlayShown());
    QQuickItem* layer = onTop(u"playerOverlay"_s);
    // It takes no input from the start of the fade, and is gone at its end.
    QVERIFY(!layer->isEnabled());
    QTRY_VERIFY(!layer->isVisible());
    QCOMPARE(layer->opacity(), 0.0);
}

void TestPlayerScreens::tapToggles()
{
    play(u"Kanal 1"_s);
    openPlayer();
    hideOverlay();
    const QPoint middle(m_view->width() / 2, m_view->height() / 2);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, middle);
    QVERIFY(overlayShown());
    // The flag changes at once, but the fade takes real time. Waiting for full opacity makes the
    // second tap land on an overlay that is completely shown.
    QTRY_COMPARE(onTop(u"playerOverlay"_s)->opacity(), 1.0);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, middle);
    QVERIFY(!overlayShown());
    // Shown by a tap, it hides by itself again.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, middle);
    QVERIFY(overlayShown());
    m_clock->advance(PlayerOverlay::HideDelay);
    QVERIFY(!overlayShown());
}

void TestPlayerScreens::tapOnHiddenCloseOnlyShows()
{
    play(u"Kanal 1"_s);
    openPlayer();
    QQuickItem* close = onTop(u"closeButton"_s);
    // Taken while the button is still visible; the same point is clicked twice, first with the
    // overlay hidden and then with it shown.
    const QPoint where = sceneCentre(close);
    hideOverlay();

    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, where);
    QVERIFY(overlayShown());
    // Gives a mistaken close the chance to take effect before the page is checked.
    QTest::qWait(0);
    QCOMPARE(topPage()->objectName(), u"playerScreen"_s);

    // The overlay takes no input while hidden, so the button must be enabled again before the
    // second click can close the page.
    QTRY_VERIFY(close->isEnabled());
    const int before = depth();
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, where);
    QTRY_COMPARE(depth(), before - 1);
    QTRY_VERIFY(!m_view->windowStates().testFlag(Qt::WindowFullScreen));
    // Closing leaves the channel playing.
    QCOMPARE(playback()->currentName(), u"Kanal 1"_s);
}

void TestPlayerScreens::swipe_data()
{
    QTest::addColumn<int>("distance");
    QTest::addColumn<QString>("expected");

    // The limit is exclusive: 60 points in either direction leave the channel, and 61 change it.
    // Upwards is negative and goes to the next channel, downwards to the previous one.
    QTest::addRow("60 up stays") << -60 << u"Kanal 2"_s;
    QTest::addRow("61 up zaps on") << -61 << u"Kanal 3"_s;
    QTest::addRow("60 down stays") << 60 << u"Kanal 2"_s;
    QTest::addRow("61 down zaps back") << 61 << u"Kanal 1"_s;
}

void TestPlayerScreens::swipe()
{
    QFETCH(int, distance);
    QFETCH(QString, expected);
    play(u"Kanal 2"_s);
    openPlayer();
    hideOverlay();

    const QPoint start(m_view->width() / 2, m_view->height() / 2);
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, start);
    // The drag is split into four moves so that it looks like a moving finger. For -61 the integer
    // division gives -15, -30, -45 and -61, so the last move ends exactly where the button is
    // released.
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(m_view.get(), start + QPoint(0, distance * step / 4));
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, start + QPoint(0, distance));

    QCOMPARE(playback()->currentName(), expected);
    // A swipe is no tap; a zap shows the overlay.
    QCOMPARE(overlayShown(), expected != u"Kanal 2");
}

void TestPlayerScreens::heldDownArrowZapsPerRepeat()
{
    play(u"Kanal 1"_s);
    openPlayer();
    hideOverlay();

    sendKey(m_view.get(), Qt::Key_Down, false);
    QCOMPARE(playback()->currentName(), u"Kanal 2"_s);
    // Each repeat is one more zap: the press went from Kanal 1 to Kanal 2, and the two repeats go
    // through Kanal 3 to Çift Ses.
    sendKey(m_view.get(), Qt::Key_Down, true);
    sendKey(m_view.get(), Qt::Key_Down, true);
    QCOMPARE(playback()->currentName(), u"Çift Ses"_s);
    // Every zap is remembered and shows the overlay for 4 seconds.
    const QString nowId = playback()->currentId();
    QCOMPARE(state()->lastChannelIdText(), nowId);
    QCOMPARE(state()->live().recentChannelIds().value(0), nowId);
    // Only a lower bound is checked, because the application is shared and earlier cases may have
    // added recent channels. The three zaps above account for at least three entries.
    QVERIFY(state()->live().recentChannelIds().size() >= 3);
    QVERIFY(overlayShown());
    m_clock->advance(PlayerOverlay::HideDelay - 1ms);
    QVERIFY(overlayShown());
    m_clock->advance(1ms);
    QVERIFY(!overlayShown());

    // The channel keys zap too, and up wraps around to the last.
    sendKey(m_view.get(), Qt::Key_ChannelDown, false);
    QCOMPARE(playback()->currentName(), u"Kanal 3"_s);
    // Played without a list, so the five-channel list from the start of the case stays in use. Up
    // from its first entry therefore wraps around to the fifth, Yok.
    playback()->play(PlayedChannel::of(channels().at(0)));
    sendKey(m_view.get(), Qt::Key_Up, false);
    QCOMPARE(playback()->currentName(), u"Yok"_s);
}

void TestPlayerScreens::heldEnterTogglesOnce()
{
    play(u"Kanal 1"_s);
    openPlayer();
    QVERIFY(overlayShown());
    sendKey(m_view.get(), Qt::Key_Return, false);
    QVERIFY(!overlayShown());
    // An odd number of repeats on purpose matters here: if each one toggled, five would turn the
    // hidden overlay visible and the check below would fail, while an even number would cancel
    // out.
    for (int i = 0; i < 5; ++i)
        sendKey(m_view.get(), Qt::Key_Return, true);
    QVERIFY(!overlayShown());
    // Left and right only show it.
    sendKey(m_view.get(), Qt::Key_Right, false);
    QVERIFY(overlayShown());
    sendKey(m_view.get(), Qt::Key_Left, false);
    QVERIFY(overlayShown());
    // A click on a control leaves Enter with the screen.
    clickCentre(onTop(u"nextButton"_s));
    // If the click had moved the focus to the button, the Enter below would press it again and zap
    // to Kanal 3. Instead Enter hides the overlay and the channel stays.
    QCOMPARE(playback()->currentName(), u"Kanal 2"_s);
    sendKey(m_view.get(), Qt::Key_Return, false);
    QVERIFY(!overlayShown());
    QCOMPARE(playback()->currentName(), u"Kanal 2"_s);
}

void TestPlayerScreens::escapeClosesOnceAndLeavesFullScreen()
{
    play(u"Kanal 1"_s);
    openPlayer();
    QTRY_VERIFY(m_view->windowStates().testFlag(Qt::WindowFullScreen));
    const int before = depth();

    // A repeat without a press of its own, as from a key already held when the page opened, must
    // not close it.
    sendKey(m_view.get(), Qt::Key_Escape, true);
    QTest::qWait(0);
    QCOMPARE(depth(), before);

    sendKey(m_view.get(), Qt::Key_Escape, false);
    for (int i = 0; i < 3; ++i)
        sendKey(m_view.get(), Qt::Key_Escape, true);
    QTRY_COMPARE(depth(), before - 1);
    QTRY_VERIFY(!navigation()->property("busy").toBool());
    // Checked again after the transition, since the three repeats could otherwise have popped a
    // second page once the first pop had finished.
    QCOMPARE(depth(), before - 1);
    QTRY_VERIFY(!m_view->windowStates().testFlag(Qt::WindowFullScreen));
    QCOMPARE(playback()->currentName(), u"Kanal 1"_s);
}

void TestPlayerScreens::failedChannelRetriesWithEnter()
{
    play(u"Yok"_s);
    openPlayer();
    QTRY_COMPARE_WITH_TIMEOUT(playback()->error(), u"Yayın açılamadı"_s, PlayTimeout);
    QTRY_VERIFY(findVisible(topPage(), u"playerError"_s));
    QVERIFY(!findVisible(topPage(), u"playerSpinner"_s));
    // Enter normally toggles the overlay, but with a message showing it retries. The state is
    // saved so that the check holds whether the overlay was shown or hidden.
    const bool shown = overlayShown();

    sendKey(m_view.get(), Qt::Key_Return, false);
    QVERIFY(playback()->error().isEmpty());
    QCOMPARE(overlayShown(), shown);
    QVERIFY(!findVisible(topPage(), u"playerError"_s));
}

// ---- Tracks sheet -------------------------------------------------------------

void TestPlayerScreens::tracksSheet()
{
    play(u"Çift Ses"_s);
    openPlayer();
    MpvPlayer* player = playback()->player();
    QTRY_COMPARE_WITH_TIMEOUT(player->audioTracks().size(), 2, PlayTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(player->selectedAudio(), 1, PlayTimeout);
    waitForPicture();

    clickCentre(onTop(u"tracksButton"_s));
    QTRY_VERIFY(sheet() && sheet()->isVisible());
    // The popup object outlives each closing, so this pointer is used again for the later
    // openings.
    QObject* popup = topPage()->findChild<QObject*>(u"tracksSheet"_s);
    QTRY_VERIFY(popup->property("opened").toBool());
    // Each tester is parented to the model it watches, which deletes it later. From here on it
    // checks every change of that model and fails the test on an inconsistent signal.
    for (TrackChoices* choices : popup->findChildren<TrackChoices*>())
        new QAbstractItemModelTester(
            choices, QAbstractItemModelTester::FailureReportingMode::QtTest, choices);
    // The hide timer waits for the sheet.
    m_clock->advance(10s);
    QVERIFY(overlayShown());

    QVERIFY(findText(sheet(), u"Ses"_s));
    QVERIFY(findText(sheet(), u"Altyazı"_s));
    QVERIFY(!findVisible(sheet(), u"singleAudioTrack"_s));
    QQuickItem* eng = nullptr;
    QQuickItem* tur = nullptr;
    QQuickItem* off = nullptr;
    QQuickItem* engSubtitle = nullptr;
    QQuickItem* audio = findItem(sheet(), u"audioTracks"_s)->parentItem();
    // The rows of both groups are children of the same parent, audio first and subtitles after.
    // Index 0 of "eng" is therefore the audio track and index 1 the subtitle track. Rows are
    // looked up by their visible title, so hidden ones do not count.
    const auto rowsNamed = [&](const QString& text) {
        QList<QQuickItem*> rows;
        for (QQuickItem* child : audio->childItems())
            if (child->property("title").toString() == text && child->isVisible())
                rows.append(child);
        return rows;
    };
    QTRY_COMPARE(rowsNamed(u"eng"_s).size(), 2); // the audio and the subtitle track
    eng = rowsNamed(u"eng"_s).at(0);
    engSubtitle = rowsNamed(u"eng"_s).at(1);
    QCOMPARE(rowsNamed(u"tur"_s).size(), 1);
    tur = rowsNamed(u"tur"_s).at(0);
    QCOMPARE(rowsNamed(u"Kapalı"_s).size(), 1);
    off = rowsNamed(u"Kapalı"_s).at(0);
    QVERIFY(eng->y() < tur->y() && tur->y() < off->y() && off->y() < engSubtitle->y());
    QVERIFY(findVisible(eng, u"trackCheck"_s));
    QVERIFY(!findVisible(tur, u"trackCheck"_s));
    // Which subtitle is selected at the start is left to the player. The marks are compared with
    // its answer, so either state passes as long as the sheet agrees.
    QCOMPARE(findVisible(off, u"trackCheck"_s) != nullptr, player->selectedSubtitle() == 0);
    QCOMPARE(findVisible(engSubtitle, u"trackCheck"_s) != nullptr, player->selectedSubtitle() == 1);
    // The screenshot must wait until the opening animation has ended, or it would catch the sheet
    // halfway.
    QTRY_VERIFY(!popup->property("enter").value<QObject*>()->property("running").toBool());
    shoot(u"tracks_sheet.png"_s);

    TrackChoices* audioChoices = nullptr;
    for (TrackChoices* choices : popup->findChildren<TrackChoices*>())
        if (choices->kind() == TrackChoices::Kind::Audio)
            audioChoices = choices;
    QVERIFY(audioChoices);
    // Both spies are connected before the click, because the marks may change before the wait for
    // the player returns.
    QSignalSpy resets(audioChoices, &QAbstractItemModel::modelReset);
    QSignalSpy marks(audioChoices, &QAbstractItemModel::dataChanged);
    clickCentre(tur);
    QTRY_COMPARE_WITH_TIMEOUT(player->selectedAudio(), 2, PlayTimeout);
    // The marks move in place: the old and the new choice.
    QCOMPARE(resets.size(), 0);
    QCOMPARE(marks.size(), 2);
    // The third argument of dataChanged lists the changed roles. Only the selection may be in it,
    // which keeps the update limited to the marks.
    QCOMPARE(marks.at(0).at(2).value<QList<int>>(), QList<int> { TrackChoices::SelectedRole });
    QTRY_VERIFY(!popup->property("visible").toBool());
    // Closing the sheet restarts the hide timer.
    QVERIFY(overlayShown());
    m_clock->advance(PlayerOverlay::HideDelay);
    QVERIFY(!overlayShown());

    // From the keys this time: subtitles on, then off.
    sendKey(m_view.get(), Qt::Key_Info, false);
    QTRY_VERIFY(popup->property("opened").toBool());
    QTRY_VERIFY(findVisible(rowsNamed(u"tur"_s).value(0), u"trackCheck"_s));
    // The rows are looked up again for each opening instead of using the pointers from the first
    // one, which may no longer match the rows shown.
    clickCentre(rowsNamed(u"eng"_s).at(1));
    QTRY_COMPARE_WITH_TIMEOUT(player->selectedSubtitle(), 1, PlayTimeout);
    QTRY_VERIFY(!popup->property("visible").toBool());
    sendKey(m_view.get(), Qt::Key_Menu, false);
    QTRY_VERIFY(popup->property("opened").toBool());
    QTRY_VERIFY(findVisible(rowsNamed(u"eng"_s).at(1), u"trackCheck"_s));
    clickCentre(rowsNamed(u"Kapalı"_s).at(0));
    QTRY_COMPARE_WITH_TIMEOUT(player->selectedSubtitle(), 0, PlayTimeout);
    QTRY_VERIFY(!popup->property("visible").toBool());
}

void TestPlayerScreens::tracksAnnouncedLate()
{
    play(u"Kanal 1"_s);
    openPlayer();
    // The page is opened while a channel plays and the channel is then stopped, which leaves the
    // player screen without a current channel or tracks.
    playback()->stop();
    MpvPlayer* player = playback()->player();
    QTRY_VERIFY_WITH_TIMEOUT(player->audioTracks().isEmpty(), PlayTimeout);
    // Without a current channel zapping does nothing, to the overlay neither.
    hideOverlay();
    sendKey(m_view.get(), Qt::Key_Down, false);
    QVERIFY(!playback()->hasCurrent());
    QVERIFY(!overlayShown());

    sendKey(m_view.get(), Qt::Key_Menu, false);
    QObject* popup = topPage()->findChild<QObject*>(u"tracksSheet"_s);
    QTRY_VERIFY(popup->property("opened").toBool());
    QQuickItem* single = findVisible(sheet(), u"singleAudioTrack"_s);
    QVERIFY(single);
    QCOMPARE(single->property("title").toString(), u"Tek ses parçası"_s);
    // Only "Kapalı" under "Altyazı", checked: subtitles are off.
    QQuickItem* off = findText(sheet(), u"Kapalı"_s);
    QVERIFY(off);
    QVERIFY(findVisible(off, u"trackCheck"_s));
    QCOMPARE(player->selectedSubtitle(), 0);
    // The single row is only information. Clicking it must not close the sheet, unlike choosing a
    // real track in tracksSheet.
    clickCentre(single);
    QTest::qWait(0);
    QVERIFY(popup->property("opened").toBool());

    // Playing starts while the sheet is open. The placeholder row must give way to the real tracks
    // in place, without the sheet closing.
    play(u"Çift Ses"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!findVisible(sheet(), u"singleAudioTrack"_s), PlayTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(findText(sheet(), u"tur"_s), PlayTimeout);
    QVERIFY(popup->property("opened").toBool());
    QMetaObject::invokeMethod(popup, "close");
    QTRY_VERIFY(!popup->property("visible").toBool());
}

// ---- The live screen ------------------------------------------------------------

// The first tap on a channel of the live screen plays it in the preview, the
// second opens the full-screen player.
void TestPlayerScreens::liveChannelTapPlaysThenOpensThePlayer()
{
    // The live screen is on the first page, the one cleanup returns to, so no page is pushed here.
    QQuickItem* home = findItem(topPage(), u"liveScreen"_s);
    QVERIFY(home);
    state()->selectCategory(LiveCatalog::AllId);
    QQuickItem* list = findItem(home, u"channelList"_s);
    QTRY_COMPARE(list->property("count").toInt(), 5);
    QQuickItem* row = findText(list, u"Kanal 2"_s);
    QVERIFY(row);

    clickCentre(row);
    QTRY_COMPARE(playback()->currentName(), u"Kanal 2"_s);
    QCOMPARE(state()->lastChannelIdText(), playback()->currentId());
    waitForPicture();
    QTRY_VERIFY(litPixels(m_view->grabWindow(), sceneRect(findItem(home, u"previewPlayer"_s))) > 1000);
    shoot(u"live_screen_playing.png"_s);

    // The same row as before: since its channel is now current, the click opens the player and
    // leaves the channel as it is.
    clickCentre(row);
    QTRY_COMPARE(topPage()->objectName(), u"playerScreen"_s);
    QCOMPARE(playback()->currentName(), u"Kanal 2"_s);
}

void TestPlayerScreens::liveLayouts_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("screenshot");
    // The rows sit on both sides of each limit: narrow up to 599, medium from 600 to 899,
    // wideCompact from 900 to 1099, and wide from 1100. An empty screenshot name means that none
    // is taken.
    QTest::addRow("599") << 599 << u"narrow"_s << u"live_screen_narrow.png"_s;
    QTest::addRow("600") << 600 << u"medium"_s << QString();
    QTest::addRow("899") << 899 << u"medium"_s << u"live_screen_medium.png"_s;
    QTest::addRow("900") << 900 << u"wideCompact"_s << QString();
    QTest::addRow("1099") << 1099 << u"wideCompact"_s << QString();
    QTest::addRow("1100") << 1100 << u"wide"_s << QString();
    QTest::addRow("1280") << 1280 << u"wide"_s << u"live_screen_wide.png"_s;
}

// The live screen given less width than the window's minimum, as the home
// shell's tab area will give it.
void TestPlayerScreens::liveLayouts()
{
    QFETCH(int, width);
    QFETCH(QString, layout);
    QFETCH(QString, screenshot);
    play(u"Kanal 1"_s);
    // Builds a page from source text in place of a file. Only the LiveScreen inside gets the
    // tested width, so the window keeps its size and widths below its minimum can be tried.
    openPage(
        u"Qt.createQmlObject('import QtQuick; import Orvia; Rectangle { color: \"#333333\"; "
        "LiveScreen { objectName: \"sizedLive\"; width: %1; height: parent.height } }', navigation)"_s.arg(
            width));
    QQuickItem* live = onTop(u"sizedLive"_s);
    QVERIFY(live);
    QCOMPARE(live->property("layout").toString(), layout);
    const bool narrow = layout == u"narrow"_s;
    // The prefix test covers both wide and wideCompact. These show the embedded picker, and the
    // other two layouts show the category bar instead.
    QCOMPARE(findVisible(live, u"categoryBar"_s) != nullptr, !layout.startsWith(u"wide"_s));
    QCOMPARE(findVisible(live, u"embeddedPicker"_s) != nullptr, layout.startsWith(u"wide"_s));
    QCOMPARE(findVisible(live, u"playerColumn"_s) != nullptr, !narrow);
    QCOMPARE(findVisible(live, u"narrowPreview"_s) != nullptr, narrow);
    if (!screenshot.isEmpty()) {
        waitForPicture();
        shoot(screenshot);
    }
}

void TestPlayerScreens::liveSearchResults()
{
    QQuickItem* live = findItem(topPage(), u"liveScreen"_s);
    QVERIFY(live);
    QQuickItem* field = findItem(live, u"searchField"_s);
    field->setProperty("text", u"kanal"_s);
    // The search waits for a pause in typing on the manual clock, so without this step no results
    // would appear.
    m_clock->advance(LiveSearch::Debounce);
    QTRY_VERIFY(findVisible(live, u"searchResults"_s));
    QQuickItem* results = findItem(live, u"searchResults"_s);
    // The lower-case text matches Kanal 1, Kanal 2 and Kanal 3 but neither Çift Ses nor Yok, and
    // the title below has to show the same number.
    QTRY_COMPARE(results->property("count").toInt(), 3);
    shoot(u"live_screen_search.png"_s);
    QQuickItem* title = findItem(live, u"channelsTitle"_s);
    QVERIFY(title);
    QCOMPARE(title->property("text").toString(), u"KANALLAR · 3"_s);
    // The button's signal is raised directly, so this checks what cancelling does and not whether
    // a mouse click reaches the button.
    QMetaObject::invokeMethod(findItem(live, u"cancelSearch"_s), "clicked");
    QTRY_VERIFY(!findVisible(live, u"searchResults"_s));
}

ORVIA_WINDOW_TEST_MAIN(TestPlayerScreens)

#include "test_player_screens.moc"
