// The web panel end to end: a real headless Chromium adds a playlist on the
// companion service's /aktivasyon page, and a booted AppState in the first-run
// phase picks it up with its 5-second poll.

#include "core/config.h"
#include "services/key_value.h"
#include "state/app_state.h"
#include "state/lifecycle.h"
#include "state/playlist_actions.h"
#include "state/remote_playlist_poll.h"

#include "await_task.h"
#include "companion_process.h"
#include "fixture_http_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace orvia;
using namespace orvia::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QString browserDir()
{
    return QStringLiteral(ORVIA_BROWSER_TEST_DIR);
}

// An unset and an empty ORVIA_CHROMIUM both read as an empty string, so both give the default
// path.
QString chromiumPath()
{
    const QString configured = qEnvironmentVariable("ORVIA_CHROMIUM");
    return configured.isEmpty() ? u"/usr/bin/chromium"_s : configured;
}

// Empty when everything the browser run needs is there, else what is missing.
QString missingPrerequisite()
{
    // The checks stop at the first thing missing, so the message names one item even when several
    // are absent.
    if (!QFileInfo(chromiumPath()).isExecutable())
        return u"no Chromium at "_s + chromiumPath();
    if (QStandardPaths::findExecutable(u"node"_s).isEmpty())
        return u"no node on the PATH"_s;
    if (!QFileInfo::exists(browserDir() + u"/node_modules/playwright-core/package.json"_s))
        return u"playwright-core is not installed (npm ci in tests/browser)"_s;
    return {};
}

// The watcher's interval and the deadline after the browser run are both computed from this value,
// so they change together.
constexpr auto pollInterval = 5s;

} // namespace

class TestPanelBrowser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void playlistAddedInTheBrowserReachesTheApp();
};

void TestPanelBrowser::playlistAddedInTheBrowserReachesTheApp()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The database lies in the temporary directory, so each run starts with a new one. The
    // companion is declared after dir and is therefore destroyed before the directory is removed.
    CompanionProcess companion(QStringLiteral(ORVIA_COMPANION_BINARY), dir.filePath(u"companion.sqlite"_s));
    QVERIFY2(companion.start(), qPrintable(companion.failure()));

    FixtureHttpServer lists;
    lists.on("GET", "/tiny.m3u",
        { .body = "#EXTM3U\n#EXTINF:-1 group-title=\"Haber\",Trt Haber\nhttp://stream.example/1.ts\n"
                  "#EXTINF:-1 group-title=\"Spor\",Spor Kanal\nhttp://stream.example/2.ts\n" });
    const QString m3uUrl = lists.url(u"/tiny.m3u"_s).toString();

    // AppState gets a plain pointer to this object. It is declared before state, so it is
    // destroyed after it.
    ApplicationLifecycle lifecycle(Qt::ApplicationActive);
    AppState::Dependencies dependencies;
    dependencies.serviceUrl = companion.baseUrl();
    dependencies.secureBackend = std::make_shared<MemoryKeyValue>();
    dependencies.prefsPath = dir.filePath(u"prefs.ini"_s);
    dependencies.lifecycle = &lifecycle;
    dependencies.osVersion = u"test-os"_s;
    AppState state(std::move(dependencies), nullptr);
    // The boot has to finish before the phase and the device code and key are read. With a new
    // database there is no playlist, hence NeedsPlaylist.
    awaitTask(state.runBoot());
    QCOMPARE(state.phase(), AppState::Phase::NeedsPlaylist);
    QVERIFY(!state.deviceCode().isEmpty());
    QVERIFY(!state.deviceKey().isEmpty());

    // The address the first-run screen puts into its QR code, on this service.
    const QString panelUrl = companion.baseUrl()
        + PlaylistActions::webPanelAddress(state.deviceCode()).mid(AppConfig::baseUrl().size());

    // The first-run screen's poll: a check every 5 s.
    RemotePlaylistPoll watcher;
    // setInterval takes milliseconds: 5 s becomes 5000.
    watcher.setInterval(int(std::chrono::milliseconds(pollInterval).count()));
    watcher.setState(&state);

    // Tags, quotes and an ampersand have to survive the form, the service and the app unchanged;
    // the comparison with active()->name at the end checks that. The name is passed as one process
    // argument without a shell, so it needs no quoting.
    const QString name = uR"(<script>alert("x")</script> Haber & Spor)"_s;
    QProcess browser;
    // Error output joins standard output here, so the text printed on a failure holds both.
    browser.setProcessChannelMode(QProcess::MergedChannels);
    browser.setWorkingDirectory(browserDir());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The resolved path is passed on even when the variable was unset, so the script gets the same
    // browser that missingPrerequisite() checked.
    environment.insert(u"ORVIA_CHROMIUM"_s, chromiumPath());
    const QString screenshots
        = qEnvironmentVariable("ORVIA_SCREENSHOT_DIR", QStringLiteral(ORVIA_SCREENSHOT_DIR));
    QDir().mkpath(screenshots);
    environment.insert(u"ORVIA_SCREENSHOT_DIR"_s, screenshots);
    browser.setProcessEnvironment(environment);
    browser.start(QStandardPaths::findExecutable(u"node"_s),
        { browserDir() + u"/add_playlist.mjs"_s, panelUrl, state.deviceKey(), m3uUrl, name });
    // The spy is connected before the event loop runs again. A process that fails to start emits
    // no finished signal, so that case shows as the full 120 s wait.
    QSignalSpy finished(&browser, &QProcess::finished);
    // The event loop runs meanwhile: the watcher keeps polling.
    QVERIFY2(finished.wait(120000), "the browser run did not end");
    const QString output = QString::fromUtf8(browser.readAll());
    QVERIFY2(browser.exitStatus() == QProcess::NormalExit && browser.exitCode() == 0, qPrintable(output));
    QVERIFY2(output.contains(u"panel: playlist added"_s), qPrintable(output));

    // At most one poll interval (plus the small list's load) after the browser finished.
    QTRY_VERIFY_WITH_TIMEOUT(state.phase() == AppState::Phase::Ready, int((pollInterval + 3s) / 1ms));
    // A failed QVERIFY returns from the test, so the lines below dereference active() only when it
    // is set.
    QVERIFY(state.active());
    QCOMPARE(state.active()->name, name);
    QCOMPARE(state.active()->url, m3uUrl);
    QCOMPARE(state.active()->type, SourceType::m3u);
    // The two #EXTINF entries of the served list give the count 2. It is waited for separately, so
    // it may arrive later than the Ready phase.
    QTRY_COMPARE_WITH_TIMEOUT(state.channelCount(), 2, 5000);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A missing tool ends the run before any test, with an exit code apart from the 0 of a pass.
    // qExec itself returns the number of failed tests.
    if (const QString missing = missingPrerequisite(); !missing.isEmpty()) {
        std::fprintf(stderr, "SKIP: %s\n", qPrintable(missing));
        return 77;
    }
    TestPanelBrowser test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_panel_browser.moc"
