/*
 * Starts the app's QML root in a real window and checks which screen the gate shows, through
 * object names, properties and grabbed pixels. main() chooses between two sets of cases: one for a
 * build without a service address, one against a scripted companion service and a small playlist
 * server. Within a set the cases share one window and one AppState and run in the order of their
 * slots, so each starts from the screen the one before left. Where the order of screens matters, a
 * handler on phaseChanged records the phase together with the screen visible at that moment, and
 * the whole record is compared.
 */
#include "await_task.h"
#include "core/config.h"
#include "quick_support.h"
#include "state/app_state.h"
#include "state/lifecycle.h"
#include "state_fixtures.h"
#include "window/orientation.h"

#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>
#include <vector>

using namespace orvia;
using namespace orvia::testing;

namespace {

const QString placeholderMessage = QStringLiteral("Uygulama sunucu adresi olmadan derlenmiş.");
// qRgb() sets the alpha byte to 0xFF, so the checks on single pixels mask with 0xFFFFFF and
// compare the colour alone.
const QRgb pageBackground = qRgb(0x0B, 0x0B, 0x0F);
const QRgb accent = qRgb(0xFB, 0xBF, 0x24);
const QRgb inkOnAccent = qRgb(0x18, 0x18, 0x1B);
const QRgb white = qRgb(0xFF, 0xFF, 0xFF);

// Pixels of light text: thin strokes of regular text are antialiased and
// rarely reach the exact text colour.
int countLight(const QImage& image, const QRect& area)
{
    // All three channels must be above 0xC0. The accent colour doesn't count as light, since its
    // green is 0xBF and its blue 0x24.
    return countMatching(image, area,
        [](QRgb pixel) { return qRed(pixel) > 0xC0 && qGreen(pixel) > 0xC0 && qBlue(pixel) > 0xC0; });
}

// One step the gate took: the phase it was told about and the screen it showed.
struct GateStep {
    AppState::Phase phase;
    // The object name of the loaded screen, empty when the gate has none loaded.
    QString screen;
    // Lets QCOMPARE compare whole lists of steps.
    bool operator==(const GateStep&) const = default;
};

} // namespace

QT_BEGIN_NAMESPACE
char* toString(const GateStep& step)
{
    // Gives QCOMPARE readable text for a failed step, with the phase as its number.
    // QTest::toString() allocates the text, and QtTest deletes it after use.
    return QTest::toString(QStringLiteral("(%1, %2)").arg(int(step.phase)).arg(step.screen));
}
QT_END_NAMESPACE

// The real QML root in a real window: the start sequence, the splash, the
// error page of a build made without a service address, and its retry.
class TestRootGate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void windowIsSetUp();
    void fatalPageFollowsTheSplash();
    void retryShowsTheSplashAtOnce_data();
    void retryShowsTheSplashAtOnce();
    void normalLeavesOnlyFullScreen();

private:
    QQuickItem* gateScreen() const;
    QString shownScreen() const;

    std::unique_ptr<QQuickView> m_view;
    // This and m_splash are taken in initTestCase(), because the splash may be gone by the time
    // the first case runs.
    QString m_firstScreen;
    QImage m_splash;
};

QQuickItem* TestRootGate::gateScreen() const
{
    // Looked up anew on each call: the loader replaces its item when the phase changes, so a kept
    // pointer could dangle. The result is null without a loader or a loaded item.
    QQuickItem* loader = findItem(m_view->rootObject(), QStringLiteral("gateScreen"));
    return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
}

QString TestRootGate::shownScreen() const
{
    const QQuickItem* screen = gateScreen();
    return screen ? screen->objectName() : QString();
}

void TestRootGate::initTestCase()
{
    // Skipping here skips all the cases, so none of them meets a null m_view.
    if (!AppConfig::misconfigured())
        QSKIP("this build has a real service address; the gate's error page needs the placeholder build");

    startApplication(m_view);

    // The boot starts from the event loop, so the gate's first screen is the
    // splash. Grab it before the loop runs on.
    m_firstScreen = shownScreen();
    m_splash = m_view->grabWindow();
    // Waiting runs the event loop and lets the boot go on, so it has to come after the two
    // captures.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TestRootGate::windowIsSetUp()
{
    QCOMPARE(m_view->title(), QStringLiteral("Orvia"));
    QCOMPARE(m_view->size(), QSize(1280, 800));
    QCOMPARE(m_view->minimumSize(), QSize(900, 600));
    const QPoint screenCentre = m_view->screen()->availableGeometry().center();
    // Allows two pixels in total for rounding when the window is centred.
    QVERIFY2((m_view->geometry().center() - screenCentre).manhattanLength() <= 2,
        qPrintable(QStringLiteral("window at %1,%2").arg(m_view->x()).arg(m_view->y())));
    QVERIFY(m_view->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
}

void TestRootGate::fatalPageFollowsTheSplash()
{
    // Judges the state captured in initTestCase(), not the present one.
    QCOMPARE(m_firstScreen, QStringLiteral("splashScreen"));
    QVERIFY(saveScreenshot(m_splash, QStringLiteral("root_gate_splash.png")));
    QVERIFY(!m_splash.isNull());
    const QRect whole = m_splash.rect();
    // In a grab of 1280 x 800 the centre is (639, 399), so this area starts at (539, 359) and
    // covers 200 x 80 pixels.
    const QRect centre(whole.center() - QPoint(100, 40), QSize(200, 80));
    QVERIFY2(countPixels(m_splash, whole, pageBackground) > whole.width() * whole.height() * 9 / 10,
        "the splash is the page background");
    QVERIFY2(
        countPixels(m_splash, centre, accent) > 100, "the brand mark's accent letters are in the centre");
    // The top third of 800 rows ends at row 266, well above the centre area, so the brand mark
    // itself can't trip this check.
    QVERIFY2(countPixels(m_splash, QRect(0, 0, whole.width(), whole.height() / 3), accent) == 0,
        "nothing but the brand mark is drawn");

    QTRY_COMPARE(shownScreen(), QStringLiteral("fatalScreen"));
    // create() returns the state object the gate itself uses, not a second one.
    QCOMPARE(AppState::create(nullptr, nullptr)->phase(), AppState::Phase::Fatal);

    QQuickItem* message = findItem(m_view->rootObject(), QStringLiteral("fatalMessage"));
    QVERIFY(message);
    QCOMPARE(message->property("text").toString(), placeholderMessage);
    QQuickItem* button = findItem(m_view->rootObject(), QStringLiteral("retryButton"));
    QVERIFY(button);
    QCOMPARE(button->property("text").toString(), QStringLiteral("Tekrar dene"));
    QVERIFY(button->width() >= 48);
    QVERIFY(button->height() >= 52);
    QVERIFY2(button->y() > message->y(), "the button sits below the message");

    const QImage page = m_view->grabWindow();
    QVERIFY(saveScreenshot(page, QStringLiteral("root_gate_fatal.png")));
    const QRect buttonArea = sceneRect(button);
    // Half the area is enough, as the button's text and its corners take up some of it.
    QVERIFY2(countPixels(page, buttonArea, accent) > buttonArea.width() * buttonArea.height() / 2,
        "the button is filled with accent");
    QVERIFY2(countPixels(page, buttonArea, inkOnAccent) > 20, "the button's text is ink-on-accent");
    QVERIFY2(countLight(page, sceneRect(message)) > 100, "the message is drawn");
    // Without keyboard focus the pixel just inside the left edge has the fill colour. The retry
    // case expects white at the same place once the button has focus.
    QCOMPARE(page.pixel(buttonArea.left() + 1, buttonArea.center().y()) & 0xFFFFFF, accent & 0xFFFFFF);
}

void TestRootGate::retryShowsTheSplashAtOnce_data()
{
    QTest::addColumn<bool>("withKeys");
    QTest::addRow("mouse click") << false;
    QTest::addRow("Tab and Enter") << true;
}

void TestRootGate::retryShowsTheSplashAtOnce()
{
    QFETCH(bool, withKeys);
    // Each row starts on the error page; the row before has to have ended there.
    QTRY_COMPARE(shownScreen(), QStringLiteral("fatalScreen"));
    QQuickItem* button = findItem(m_view->rootObject(), QStringLiteral("retryButton"));
    QVERIFY(button);

    AppState* state = AppState::create(nullptr, nullptr);
    QList<GateStep> steps;
    // The screen is read inside the handler, so a step is right only if the new screen is already
    // in place when the signal arrives.
    const QMetaObject::Connection recording = connect(state, &AppState::phaseChanged, this, [&] {
        steps.append({ state->phase(), shownScreen() });
    });
    // Exactly one pass through the splash and back to the error page. A repeated or missing signal
    // changes the list and fails the comparison.
    const QList<GateStep> retried { { AppState::Phase::Booting, QStringLiteral("splashScreen") },
        { AppState::Phase::Fatal, QStringLiteral("fatalScreen") } };

    if (withKeys) {
        // Key events go to the active window, and focus isn't given to an item before that.
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        QTRY_VERIFY(button->hasActiveFocus());
        // visualFocus is true only when the focus came from the keyboard, which the Tab above
        // makes sure of.
        QVERIFY(button->property("visualFocus").toBool());
        const QImage focused = m_view->grabWindow();
        QVERIFY(saveScreenshot(focused, QStringLiteral("root_gate_fatal_focused.png")));
        const QRect area = sceneRect(button);
        // One pixel inside the edge, left and top, the focus ring is white. Five pixels in, the
        // fill shows again, so the ring is thinner than that.
        QCOMPARE(focused.pixel(area.left() + 1, area.center().y()) & 0xFFFFFF, white & 0xFFFFFF);
        QCOMPARE(focused.pixel(area.center().x(), area.top() + 1) & 0xFFFFFF, white & 0xFFFFFF);
        QCOMPARE(focused.pixel(area.left() + 5, area.center().y()) & 0xFFFFFF, accent & 0xFFFFFF);

        QTest::keyPress(m_view.get(), Qt::Key_Return);
        // Compared between press and release, with no event loop run in between: the key press
        // alone has to take the gate through both phases.
        QCOMPARE(steps, retried);
        QTest::keyRelease(m_view.get(), Qt::Key_Return);
    } else {
        clickCentre(button);
        QCOMPARE(steps, retried);
    }

    // Lets pending events run to show that they add no further step.
    QCoreApplication::processEvents();
    QCOMPARE(steps, retried);
    // The handler holds a reference to the local list, while the state object lives on after this
    // case.
    disconnect(recording);
    QCOMPARE(shownScreen(), QStringLiteral("fatalScreen"));
    QQuickItem* message = findItem(m_view->rootObject(), QStringLiteral("fatalMessage"));
    QVERIFY(message);
    QCOMPARE(message->property("text").toString(), placeholderMessage);
}

void TestRootGate::normalLeavesOnlyFullScreen()
{
    const QRect before = m_view->geometry();
    // In a window that isn't full screen this must change neither state nor geometry.
    AppOrientation::normal();
    QCOMPARE(m_view->windowStates(), Qt::WindowNoState);
    QCOMPARE(m_view->geometry(), before);

    AppOrientation::fullscreen();
    // The window system may apply the change later, so the state is polled here and again after
    // the return.
    QTRY_VERIFY(m_view->windowStates().testFlag(Qt::WindowFullScreen));
    AppOrientation::normal();
    QTRY_VERIFY(!m_view->windowStates().testFlag(Qt::WindowFullScreen));
}

// The phases after a boot that reaches the companion service: the error page of a
// failing service, the first-run page with the device code and key, the page
// of a device with playlists, and a page pushed above the gate that stays
// while the gate below it changes. Runs with --phases, in a process of its own,
// because the gate's state object is created once per process.
class TestRootGatePhases : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void failingServiceShowsTheErrorPage();
    void markupInTheMessageIsShownAsText();
    void retryShowsTheDeviceCodeAndKey();
    void playlistFromThePanelOpensTheHomePage();
    void selectingAnotherPlaylistUpdatesTheHomePage();
    void lastPlaylistDeletedBelowAPushedPage();

private:
    QQuickItem* root() const { return m_view->rootObject(); }
    QString shownScreen() const;
    AppState* state() const { return AppState::create(nullptr, nullptr); }

    state_test::FakeCompanion m_companion;
    orvia::testing::FixtureHttpServer m_lists;
    QTemporaryDir m_dir;
    ApplicationLifecycle m_lifecycle;
    // Declared after the servers, the directory and the lifecycle and so destroyed before them,
    // while what the window was started with still exists.
    std::unique_ptr<QQuickView> m_view;
    QString m_firstScreen;
};

QString TestRootGatePhases::shownScreen() const
{
    QQuickItem* loader = findItem(root(), QStringLiteral("gateScreen"));
    const QQuickItem* screen = loader ? loader->property("item").value<QQuickItem*>() : nullptr;
    return screen ? screen->objectName() : QString();
}

void TestRootGatePhases::initTestCase()
{
    using state_test::m3u;
    // The lists have three and two channels. The search field shows the count, which tells the
    // later cases which playlist is open.
    m_lists.on("GET", "/a.m3u",
        { .body = m3u({ QStringLiteral("Trt 1"), QStringLiteral("Show Tv"), QStringLiteral("Star") }) });
    m_lists.on("GET", "/b.m3u", { .body = m3u({ QStringLiteral("Kanal D"), QStringLiteral("Atv") }) });
    // Has to be in place before startApplication(), because the boot that follows is meant to meet
    // the failing answer.
    m_companion.override(QStringLiteral("POST /device/register"),
        orvia::testing::ScriptedResponse::html(500, "<html>Sunucu hatası</html>"));

    startApplication(m_view, m_companion.baseUrl(), m_dir, m_lifecycle);
    m_firstScreen = shownScreen();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TestRootGatePhases::failingServiceShowsTheErrorPage()
{
    QCOMPARE(m_firstScreen, QStringLiteral("splashScreen"));
    QTRY_COMPARE(shownScreen(), QStringLiteral("fatalScreen"));
    QQuickItem* message = findItem(root(), QStringLiteral("fatalMessage"));
    QVERIFY(message);
    // The 500 answer holds HTML and no error message of the service, so the page shows the general
    // text.
    QCOMPARE(message->property("text").toString(), QStringLiteral("Sunucudan beklenmeyen bir yanıt geldi."));
}

void TestRootGatePhases::markupInTheMessageIsShownAsText()
{
    m_companion.override(QStringLiteral("POST /device/register"),
        orvia::testing::ScriptedResponse::json(500,
            QJsonDocument(QJsonObject { { QStringLiteral("error"), QStringLiteral("server") },
                              { QStringLiteral("message"), orvia::testing::markupText } })
                .toJson(QJsonDocument::Compact)));
    // Boots again without the button. The screen before and after is the error page, so the wait
    // below goes by the message's text.
    state()->boot();
    QQuickItem* message = nullptr;
    // Finds the item again on each try, since passing through the splash can replace the page and
    // the text on it.
    QTRY_VERIFY((message = findItem(root(), QStringLiteral("fatalMessage")))
        && message->property("text").toString() == orvia::testing::markupText);
    orvia::testing::verifyShownLiterally(message, orvia::testing::markupText);
}

void TestRootGatePhases::retryShowsTheDeviceCodeAndKey()
{
    QTRY_COMPARE(shownScreen(), QStringLiteral("fatalScreen"));
    // From here on registration gets the fake service's normal answer, so the retry can succeed.
    m_companion.clearOverrides();
    QList<GateStep> steps;
    const QMetaObject::Connection recording = connect(state(), &AppState::phaseChanged, this, [&] {
        steps.append({ state()->phase(), shownScreen() });
    });

    QQuickItem* button = findItem(root(), QStringLiteral("retryButton"));
    QVERIFY(button);
    clickCentre(button);
    // Registration goes over the network this time, so the new screen is waited for, unlike in the
    // other set of cases.
    QTRY_COMPARE(shownScreen(), QStringLiteral("firstRunScreen"));
    disconnect(recording);
    // One step to the splash and one to the first-run page, with no error page between them.
    QCOMPARE(steps,
        (QList<GateStep> { { AppState::Phase::Booting, QStringLiteral("splashScreen") },
            { AppState::Phase::NeedsPlaylist, QStringLiteral("firstRunScreen") } }));

    QQuickItem* code = findItem(root(), QStringLiteral("deviceCode"));
    QQuickItem* key = findItem(root(), QStringLiteral("deviceKey"));
    QVERIFY(code && key);
    QCOMPARE(code->property("text").toString(), QStringLiteral("CODE1"));
    QCOMPARE(key->property("text").toString(), QStringLiteral("KEY1"));
    // 1280 points wide: the two-panel layout with the phone panel.
    QVERIFY(findItem(root(), QStringLiteral("wideFirstRun")));
    QVERIFY(findText(root(), QStringLiteral("Telefonla ekle")));

    const QImage page = m_view->grabWindow();
    QVERIFY(saveScreenshot(page, QStringLiteral("root_gate_first_run.png")));
    QVERIFY2(countPixels(page, sceneRect(key), accent) > 20, "the key is drawn in accent");
    QVERIFY2(countLight(page, sceneRect(code)) > 20, "the code is drawn");
}

void TestRootGatePhases::playlistFromThePanelOpensTheHomePage()
{
    QTRY_COMPARE(shownScreen(), QStringLiteral("firstRunScreen"));
    // Only the service changes here; the app learns of the playlists through the check below.
    m_companion.setPlaylists(
        { state_test::playlistJson(1, QStringLiteral("Ev listesi"), m_lists.url(u"/a.m3u").toString()),
            state_test::playlistJson(2, QStringLiteral("Spor listesi"), m_lists.url(u"/b.m3u").toString()) });

    // Runs the check directly and waits for its end, so the next comparisons need no polling.
    orvia::testing::awaitTask(state()->checkRemotePlaylists());

    QCOMPARE(shownScreen(), QStringLiteral("liveScreen"));
    QQuickItem* search = findItem(root(), QStringLiteral("searchField"));
    QVERIFY(search);
    // Three channels means that /a.m3u was loaded: the first of the two playlists became the
    // active one.
    QCOMPARE(search->property("placeholderText").toString(), QStringLiteral("3 kanalda ara"));
    QCOMPARE(state()->activeName(), QStringLiteral("Ev listesi"));
    QVERIFY(saveScreenshot(m_view->grabWindow(), QStringLiteral("root_gate_home.png")));
}

void TestRootGatePhases::selectingAnotherPlaylistUpdatesTheHomePage()
{
    QTRY_COMPARE(shownScreen(), QStringLiteral("liveScreen"));
    // A copy, so it stays valid while the state changes its own list during the selection.
    const PlaylistSource second = state()->playlists().at(1);
    orvia::testing::awaitTask(state()->selectPlaylist(second));

    // The number falls from 3 to 2 without a change of screen, so the page has to follow the new
    // list by itself.
    QCOMPARE(findItem(root(), QStringLiteral("searchField"))->property("placeholderText").toString(),
        QStringLiteral("2 kanalda ara"));
    QCOMPARE(state()->activeName(), QStringLiteral("Spor listesi"));
}

void TestRootGatePhases::lastPlaylistDeletedBelowAPushedPage()
{
    QTRY_COMPARE(shownScreen(), QStringLiteral("liveScreen"));
    QQuickItem* navigation = findItem(root(), QStringLiteral("navigation"));
    QVERIFY(navigation);
    pushPage(navigation,
        QStringLiteral("Qt.createQmlObject('import QtQuick; Rectangle { objectName: \"pushedPage\"; "
                       "color: \"#333333\" }', navigation)"),
        2);
    // A failed check inside a helper returns from the helper alone, so this case has to stop by
    // itself.
    if (QTest::currentTestFailed())
        return;

    // Taken before the first deletion. Both entries are then reached by their old positions,
    // although the state's own list gets shorter.
    const QList<PlaylistSource> playlists = state()->playlists();
    // Deletes the playlist that the case before made active. The app falls back to the remaining
    // one, with its three channels, and stays in the Ready phase.
    orvia::testing::awaitTask(state()->deletePlaylist(playlists.at(1)));
    QCOMPARE(state()->phase(), AppState::Phase::Ready);
    QCOMPARE(shownScreen(), QStringLiteral("liveScreen"));
    QCOMPARE(findItem(root(), QStringLiteral("searchField"))->property("placeholderText").toString(),
        QStringLiteral("3 kanalda ara"));

    orvia::testing::awaitTask(state()->deletePlaylist(playlists.at(0)));
    QCOMPARE(state()->phase(), AppState::Phase::NeedsPlaylist);
    QCOMPARE(shownScreen(), QStringLiteral("firstRunScreen"));
    // The gate below went back to the first-run page, yet the stack keeps its two pages with the
    // pushed one on top.
    QCOMPARE(navigation->property("depth").toInt(), 2);
    const auto* top = navigation->property("currentItem").value<QQuickItem*>();
    QVERIFY(top);
    QCOMPARE(top->objectName(), QStringLiteral("pushedPage"));
}

int main(int argc, char** argv)
{
    // --phases picks the second set of cases; the rest goes to QTest.
    std::vector<char*> arguments;
    bool phases = false;
    for (int i = 0; i < argc; ++i) {
        // The switch is taken out because QtTest stops at options it doesn't know. The other
        // arguments, the program name included, keep their order.
        if (std::strcmp(argv[i], "--phases") == 0)
            phases = true;
        else
            arguments.push_back(argv[i]);
    }
    // The vector lives in main() and so outlasts the call that uses its data.
    return runWindowTest(
        int(arguments.size()), arguments.data(), [phases](QGuiApplication&, int count, char** rest) {
            // The test object is created inside the callback, when the application object exists,
            // and is destroyed before the callback returns, so its window never outlives the
            // application.
            if (phases) {
                TestRootGatePhases test;
                return QTest::qExec(&test, count, rest);
            }
            TestRootGate test;
            return QTest::qExec(&test, count, rest);
        });
}

#include "test_root_gate.moc"
