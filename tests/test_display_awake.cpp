// Keeping the display awake against a screen saver of the test's own: the
// program runs itself on a private D-Bus session (display_awake/session.conf,
// which starts no services), where each case registers a fake
// org.freedesktop.ScreenSaver on a second connection and counts what reaches
// it. With an X display the video view cases play real media in a real
// window; without one they are skipped and the rest runs offscreen.

#include "app_main.h"
#include "playback_media.h"
#include "services/mpv_player.h"
#include "video_page.h"
#include "window/display_awake.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace orvia;
using namespace orvia::testing;
using namespace Qt::StringLiterals;

namespace {

constexpr int FrameTimeout = 20000;
const QString screenSaverName = u"org.freedesktop.ScreenSaver"_s;
const QString mainPath = u"/org/freedesktop/ScreenSaver"_s;
const QString olderPath = u"/ScreenSaver"_s;

struct InhibitCall {
    QString path;
    QString application;
    QString reason;
};

struct UnInhibitCall {
    QString path;
    uint cookie = 0;
};

// The desktop's screen saver as the backend sees it, on a bus connection of
// its own so that calls really travel through the bus daemon. It hands out
// cookies from 100 on, at once or, with answerLate, only when told.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    explicit FakeScreenSaver(const QStringList& paths)
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName()))
        , m_paths(paths)
    {
        for (const QString& path : paths)
            m_registered = m_bus.registerObject(path, this, QDBusConnection::ExportAllSlots) && m_registered;
        m_registered = m_bus.registerService(screenSaverName) && m_registered;
    }

    ~FakeScreenSaver() override
    {
        m_bus.unregisterService(screenSaverName);
        for (const QString& path : m_paths)
            m_bus.unregisterObject(path);
        QDBusConnection::disconnectFromBus(m_bus.name());
    }

    bool registered() const { return m_registered && m_bus.isConnected(); }
    void setAnswerLate(bool late) { m_answerLate = late; }
    const std::vector<InhibitCall>& inhibits() const { return m_inhibits; }
    const std::vector<UnInhibitCall>& unInhibits() const { return m_unInhibits; }
    int unanswered() const { return static_cast<int>(m_unanswered.size()); }
    // Cookies handed out and not given back.
    const QList<uint>& active() const { return m_active; }

    void answerAll()
    {
        for (const QDBusMessage& call : std::exchange(m_unanswered, {}))
            m_bus.send(call.createReply(QVariant::fromValue(handOutCookie())));
    }

public Q_SLOTS:
    uint Inhibit(const QString& application, const QString& reason, const QDBusMessage& message)
    {
        m_inhibits.push_back({ message.path(), application, reason });
        if (!m_answerLate)
            return handOutCookie();
        message.setDelayedReply(true);
        m_unanswered.push_back(message);
        return 0;
    }

    void UnInhibit(uint cookie, const QDBusMessage& message)
    {
        m_unInhibits.push_back({ message.path(), cookie });
        m_active.removeOne(cookie);
    }

    // Part of the interface; the tests call it as a barrier, since the bus
    // delivers one connection's calls in order.
    bool GetActive() { return false; }

private:
    static QString connectionName()
    {
        static int count = 0;
        return u"fake-screensaver-%1"_s.arg(++count);
    }

    uint handOutCookie()
    {
        m_active.append(m_nextCookie);
        return m_nextCookie++;
    }

    QDBusConnection m_bus;
    QStringList m_paths;
    bool m_registered = true;
    bool m_answerLate = false;
    uint m_nextCookie = 100;
    std::vector<InhibitCall> m_inhibits;
    std::vector<UnInhibitCall> m_unInhibits;
    std::vector<QDBusMessage> m_unanswered;
    QList<uint> m_active;
};

// Returns once every call the application's own connection sent before has
// reached the fake at path.
bool barrier(const QString& path)
{
    const QDBusMessage call
        = QDBusMessage::createMethodCall(screenSaverName, path, screenSaverName, u"GetActive"_s);
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(call));
    QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
    return (watcher.isFinished() || finished.wait(5000)) && !watcher.isError();
}

// The warnings of orvia.platform, collected while a Capture lives.
class PlatformWarnings {
public:
    PlatformWarnings() { s_previous = qInstallMessageHandler(&PlatformWarnings::handle); }
    ~PlatformWarnings() { qInstallMessageHandler(s_previous); }
    static QStringList& seen() { return s_seen; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type == QtWarningMsg && qstrcmp(context.category, "orvia.platform") == 0)
            s_seen.append(text);
        s_previous(type, context, text);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_seen;
};

void setApplicationState(Qt::ApplicationState state)
{
    QWindowSystemInterface::handleApplicationStateChanged<QWindowSystemInterface::SynchronousDelivery>(state);
}

// Waits for the player's own pause flag: libmpv applies commands in order,
// so the answer also shows every pause or resume sent before it.
QString pauseFlag(MpvPlayer& player)
{
    QSignalSpy fetched(&player, &MpvPlayer::propertyFetched);
    const quint64 id = player.fetchProperty(u"pause"_s);
    for (int waits = 0; waits < 10; ++waits) {
        for (const QList<QVariant>& answer : fetched) {
            if (answer.at(0).toULongLong() == id)
                return answer.at(1).toString();
        }
        fetched.wait(1000);
    }
    return {};
}

} // namespace

class TestDisplayAwake : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void holdsOnceForAllHolders_data();
    void holdsOnceForAllHolders();
    void fallsBackToTheOlderPath();
    void warnsOnceWithoutTheService();
    void goesOnWithoutASessionBus();
    void elementHoldsWhileActive();
    void videoViewHoldsWhileVideoPlays();
    void backgroundPausesAndStaysPaused_data();
    void backgroundPausesAndStaysPaused();

private:
    bool canShowVideo() const { return QGuiApplication::platformName() == u"xcb"_s; }

    std::unique_ptr<FakeScreenSaver> m_fake;
    std::unique_ptr<PlaybackMedia> m_media;
    VideoPage m_page;
};

void TestDisplayAwake::initTestCase()
{
    prepareApplication();
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no private session bus");
    QVERIFY(m_page.ready());
}

void TestDisplayAwake::init()
{
    m_fake = std::make_unique<FakeScreenSaver>(QStringList { mainPath, olderPath });
    QVERIFY(m_fake->registered());
}

void TestDisplayAwake::cleanup()
{
    m_fake.reset();
    // The process-wide instance is shared by the cases: each leaves it unheld.
    QCOMPARE(DisplayAwake::instance().holders(), 0);
}

void TestDisplayAwake::holdsOnceForAllHolders_data()
{
    // Steps: hold, release, and answer (the fake answers what it holds back
    // and the holder waits until the cookie is in). Unanswered calls are
    // answered after the last step.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("inhibits");
    QTest::addColumn<int>("unInhibits");
    QTest::addColumn<bool>("heldAtEnd");

    QTest::addRow("one holder") << QStringList { u"hold"_s } << 1 << 0 << true;
    QTest::addRow("two holders, one inhibition") << QStringList { u"hold"_s, u"hold"_s } << 1 << 0 << true;
    QTest::addRow("one of two releases")
        << QStringList { u"hold"_s, u"answer"_s, u"hold"_s, u"release"_s } << 1 << 0 << true;
    QTest::addRow("the last release lets go")
        << QStringList { u"hold"_s, u"answer"_s, u"hold"_s, u"release"_s, u"release"_s } << 1 << 1 << false;
    QTest::addRow("release before the answer") << QStringList { u"hold"_s, u"release"_s } << 1 << 1 << false;
    QTest::addRow("hold, release, hold before the answer")
        << QStringList { u"hold"_s, u"release"_s, u"hold"_s } << 1 << 0 << true;
    QTest::addRow("hold, release, hold after the answer")
        << QStringList { u"hold"_s, u"answer"_s, u"release"_s, u"hold"_s } << 2 << 1 << true;
    QTest::addRow("a burst ending released")
        << QStringList { u"hold"_s, u"release"_s, u"hold"_s, u"release"_s } << 1 << 1 << false;
}

void TestDisplayAwake::holdsOnceForAllHolders()
{
    QFETCH(QStringList, steps);
    QFETCH(int, inhibits);
    QFETCH(int, unInhibits);
    QFETCH(bool, heldAtEnd);

    m_fake->setAnswerLate(true);
    DisplayAwake awake;
    for (const QString& step : steps) {
        if (step == u"hold"_s) {
            awake.hold();
        } else if (step == u"release"_s) {
            awake.release();
        } else {
            QTRY_COMPARE(m_fake->unanswered(), 1);
            m_fake->answerAll();
            QTRY_VERIFY(awake.granted());
        }
    }
    QTRY_COMPARE(static_cast<int>(m_fake->inhibits().size()), inhibits);
    m_fake->answerAll();
    if (heldAtEnd)
        QTRY_VERIFY(awake.granted());
    else
        QTRY_COMPARE(static_cast<int>(m_fake->unInhibits().size()), unInhibits);
    QVERIFY(barrier(mainPath));

    QCOMPARE(static_cast<int>(m_fake->inhibits().size()), inhibits);
    QCOMPARE(static_cast<int>(m_fake->unInhibits().size()), unInhibits);
    QCOMPARE(m_fake->active().size(), heldAtEnd ? 1 : 0);
    QCOMPARE(awake.granted(), heldAtEnd);
    for (const InhibitCall& call : m_fake->inhibits()) {
        QCOMPARE(call.path, mainPath);
        QCOMPARE(call.application, u"Orvia"_s);
        QCOMPARE(call.reason, u"Video oynatılıyor"_s);
    }
    // Every cookie given back is one that was handed out, once.
    QList<uint> returned;
    for (const UnInhibitCall& call : m_fake->unInhibits()) {
        QVERIFY(call.cookie >= 100 && call.cookie < 100 + static_cast<uint>(inhibits));
        QVERIFY(!returned.contains(call.cookie));
        returned.append(call.cookie);
    }
}

void TestDisplayAwake::fallsBackToTheOlderPath()
{
    m_fake.reset();
    m_fake = std::make_unique<FakeScreenSaver>(QStringList { olderPath });
    QVERIFY(m_fake->registered());
    DisplayAwake awake;
    awake.hold();
    QTRY_VERIFY(awake.granted());
    QCOMPARE(static_cast<int>(m_fake->inhibits().size()), 1);
    QCOMPARE(m_fake->inhibits().front().path, olderPath);

    // The cookie goes back where it came from.
    awake.release();
    QVERIFY(!awake.granted());
    QTRY_COMPARE(static_cast<int>(m_fake->unInhibits().size()), 1);
    QCOMPARE(m_fake->unInhibits().front().path, olderPath);
    QCOMPARE(m_fake->unInhibits().front().cookie, 100u);
    QVERIFY(m_fake->active().isEmpty());
}

void TestDisplayAwake::warnsOnceWithoutTheService()
{
    m_fake.reset();
    PlatformWarnings warnings;
    PlatformWarnings::seen().clear();
    DisplayAwake awake;
    awake.hold();
    QTRY_COMPARE(PlatformWarnings::seen().size(), 1);
    QVERIFY2(PlatformWarnings::seen().front().contains(u"cannot keep the display awake"_s),
        qPrintable(PlatformWarnings::seen().front()));
    QVERIFY(!awake.granted());
    awake.release();

    // A screen saver that comes up later is used by the next hold.
    m_fake = std::make_unique<FakeScreenSaver>(QStringList { mainPath });
    QVERIFY(m_fake->registered());
    awake.hold();
    QTRY_VERIFY(awake.granted());
    QCOMPARE(static_cast<int>(m_fake->inhibits().size()), 1);
    awake.release();
    QTRY_COMPARE(static_cast<int>(m_fake->unInhibits().size()), 1);
    QCOMPARE(PlatformWarnings::seen().size(), 1);
}

void TestDisplayAwake::goesOnWithoutASessionBus()
{
    // A process of its own: the session bus is chosen once per process.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/orvia-test-bus"_s);
    environment.remove(u"DISPLAY"_s);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), { u"--no-bus"_s });
    QVERIFY(child.waitForFinished(30000));
    const QString errors = QString::fromUtf8(child.readAllStandardError());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 0, qPrintable(errors));
    QCOMPARE(errors.count(u"cannot keep the display awake during playback: no D-Bus session bus"_s), 1);
}

void TestDisplayAwake::elementHoldsWhileActive()
{
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    QQmlComponent component(&engine);
    component.setData(R"(import QtQml
import Orvia
QtObject {
    property bool playing: true
    property KeepDisplayAwake first: KeepDisplayAwake { active: playing }
    property KeepDisplayAwake second: KeepDisplayAwake { active: playing }
}
)",
        QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    DisplayAwake& awake = DisplayAwake::instance();
    QCOMPARE(awake.holders(), 2);
    QTRY_VERIFY(awake.granted());
    QCOMPARE(static_cast<int>(m_fake->inhibits().size()), 1);

    root->setProperty("playing", false);
    QCOMPARE(awake.holders(), 0);
    QTRY_COMPARE(static_cast<int>(m_fake->unInhibits().size()), 1);

    root->setProperty("playing", true);
    QCOMPARE(awake.holders(), 2);
    QTRY_VERIFY(awake.granted());
    // Destroyed while active, the elements let go.
    root.reset();
    QCOMPARE(awake.holders(), 0);
    QTRY_COMPARE(static_cast<int>(m_fake->unInhibits().size()), 2);
    QVERIFY(barrier(mainPath));
    QCOMPARE(static_cast<int>(m_fake->inhibits().size()), 2);
    QVERIFY(m_fake->active().isEmpty());
}

void TestDisplayAwake::videoViewHoldsWhileVideoPlays()
{
    if (!canShowVideo())
        QSKIP("the video view needs an X display; run under xvfb-run");
    if (!m_media)
        m_media = std::make_unique<PlaybackMedia>();
    QVERIFY2(m_media->ready(), "ffmpeg could not make the test media");
    MpvPlayer player(MpvPlayer::VodBufferBytes);
    player.setProperty(u"ao"_s, u"null"_s);
    auto view = m_page.show(player);
    QVERIFY(view);
    QQuickItem* videoView = view->rootObject()->findChild<QQuickItem*>(u"videoView"_s);
    QVERIFY(videoView);
    DisplayAwake& awake = DisplayAwake::instance();
    QCOMPARE(awake.holders(), 0);

    player.open(m_media->twoTrackUrl());
    QTRY_VERIFY_WITH_TIMEOUT(player.videoWidth() > 0, FrameTimeout);
    QTRY_VERIFY(awake.granted());
    QCOMPARE(awake.holders(), 1);

    player.pause();
    QTRY_COMPARE(awake.holders(), 0);
    QTRY_COMPARE(static_cast<int>(m_fake->unInhibits().size()), 1);
    player.resume();
    QTRY_COMPARE(awake.holders(), 1);
    QTRY_VERIFY(awake.granted());

    // A view that is not shown keeps nothing awake.
    videoView->setVisible(false);
    QCOMPARE(awake.holders(), 0);
    QTRY_COMPARE(static_cast<int>(m_fake->unInhibits().size()), 2);
    videoView->setVisible(true);
    QCOMPARE(awake.holders(), 1);
    QTRY_VERIFY(awake.granted());

    // Stopped, the player still reads playing, but its picture is gone.
    player.stop();
    QTRY_COMPARE_WITH_TIMEOUT(awake.holders(), 0, FrameTimeout);
    QVERIFY(player.playing());
    QTRY_COMPARE(static_cast<int>(m_fake->unInhibits().size()), 3);
    QVERIFY(barrier(mainPath));
    QCOMPARE(static_cast<int>(m_fake->inhibits().size()), 3);
    QCOMPARE(static_cast<int>(m_fake->unInhibits().size()), 3);
    QVERIFY(m_fake->active().isEmpty());
}

void TestDisplayAwake::backgroundPausesAndStaysPaused_data()
{
    QTest::addColumn<Qt::ApplicationState>("state");
    QTest::addColumn<bool>("pauses");

    QTest::addRow("hidden") << Qt::ApplicationHidden << true;
    QTest::addRow("suspended") << Qt::ApplicationSuspended << true;
    // A desktop window without the focus is still being watched.
    QTest::addRow("inactive") << Qt::ApplicationInactive << false;
}

void TestDisplayAwake::backgroundPausesAndStaysPaused()
{
    QFETCH(Qt::ApplicationState, state);
    QFETCH(bool, pauses);
    if (!canShowVideo())
        QSKIP("the video view needs an X display; run under xvfb-run");
    if (!m_media)
        m_media = std::make_unique<PlaybackMedia>();
    QVERIFY2(m_media->ready(), "ffmpeg could not make the test media");
    setApplicationState(Qt::ApplicationActive);
    MpvPlayer player(MpvPlayer::VodBufferBytes);
    player.setProperty(u"ao"_s, u"null"_s);
    auto view = m_page.show(player);
    QVERIFY(view);
    player.open(m_media->twoTrackUrl());
    QTRY_VERIFY_WITH_TIMEOUT(player.videoWidth() > 0, FrameTimeout);
    QTRY_VERIFY(DisplayAwake::instance().granted());

    setApplicationState(state);
    QCOMPARE(QGuiApplication::applicationState(), state);
    if (!pauses) {
        QCOMPARE(pauseFlag(player), u"no"_s);
        QVERIFY(player.playing());
        QCOMPARE(DisplayAwake::instance().holders(), 1);
        player.stop();
        QTRY_COMPARE_WITH_TIMEOUT(DisplayAwake::instance().holders(), 0, FrameTimeout);
        setApplicationState(Qt::ApplicationActive);
        return;
    }
    QTRY_VERIFY(!player.playing());
    QCOMPARE(DisplayAwake::instance().holders(), 0);
    QTRY_COMPARE(static_cast<int>(m_fake->unInhibits().size()), 1);

    // Back in front, the player stays paused until the user resumes it.
    setApplicationState(Qt::ApplicationActive);
    QCOMPARE(pauseFlag(player), u"yes"_s);
    QVERIFY(!player.playing());
    QCOMPARE(DisplayAwake::instance().holders(), 0);
}

namespace {

// Runs this program again on a private session bus; the bus ends with it.
int runOnPrivateBus(char** argv)
{
    qputenv("ORVIA_TEST_PRIVATE_BUS", "1");
    static char runner[] = "dbus-run-session";
    static char config[] = "--config-file=" ORVIA_DISPLAY_AWAKE_DIR "/session.conf";
    static char separator[] = "--";
    std::vector<char*> args { runner, config, separator };
    for (char** arg = argv; *arg; ++arg)
        args.push_back(*arg);
    args.push_back(nullptr);
    ::execvp(runner, args.data());
    std::perror("cannot start dbus-run-session");
    return 1;
}

// The child of goesOnWithoutASessionBus: a hold and a release without any
// bus, which must warn and go on.
int holdWithoutBus(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DisplayAwake awake;
    awake.hold();
    awake.hold();
    awake.release();
    awake.release();
    awake.hold();
    awake.release();
    return awake.granted() || awake.holders() != 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("ORVIA_TEST_PRIVATE_BUS"))
        return runOnPrivateBus(argv);
    if (argc >= 2 && qstrcmp(argv[1], "--no-bus") == 0)
        return holdWithoutBus(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    TestDisplayAwake test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_display_awake.moc"
