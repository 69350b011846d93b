/*
 * Checks what happens when a window guarded by CloseGuard is asked to close, and how
 * AppOrientation holds the minimum size and moves in and out of full screen. The close tests build
 * hooks that write into a HookLog owned by the test, call close() on a fresh window and then wait
 * for closed(). The process test starts this same executable again with --close-scenario, so
 * main() either runs the tests or plays the application. Parent and child share nothing but the
 * child's standard output and exit code, so the line texts printed in one half must match those
 * parsed in the other.
 */
#include "support/quick_support.h"
#include "window/orientation.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace orvia;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Lets a test decide when a hook finishes.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // Wakes a gatedHook that is already waiting. An emission with no waiter is lost, so the hook
    // has to be started first.
    void opened();
};

// What the hooks of one close did.
struct HookLog {
    // Hooks append their name here on entry and to finished only at their normal end, so a hook
    // that throws or still waits is found in started alone.
    QStringList started;
    QStringList finished;
};

enum class HookKind {
    Quick, // finishes at once
    Throws, // throws before its first suspension
    ThrowsLater, // throws after a short pause
    FactoryThrows, // throws before it even returns a task
    Removed, // added, then removed again before the close
};

// The name is taken by value so that the coroutine frame owns it. The log is only pointed to and
// must outlive the task.
QCoro::Task<> quickHook(HookLog* log, QString name)
{
    log->started.append(name);
    log->finished.append(name);
    co_return;
}

QCoro::Task<> throwingHook(HookLog* log, QString name)
{
    log->started.append(name);
    throw std::runtime_error("release failed");
    // Never reached, but the keyword makes the function a coroutine. Without it the throw would
    // leave the call itself, which is the FactoryThrows case, instead of being kept in the
    // returned task.
    co_return;
}

QCoro::Task<> laterThrowingHook(HookLog* log, QString name)
{
    log->started.append(name);
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(20ms);
    // Suspends back to the event loop, so the exception is raised about 20 ms later, when close()
    // has long returned.
    co_await timer;
    throw std::runtime_error("release failed");
}

QCoro::Task<> gatedHook(HookLog* log, QString name, Gate* gate)
{
    log->started.append(name);
    // The log and the gate belong to the test and are used again after this suspension, so both
    // must live until the hook is done.
    co_await qCoro(gate, &Gate::opened);
    log->finished.append(name);
}

CloseHook makeHook(HookKind kind, HookLog* log, const QString& name)
{
    switch (kind) {
    case HookKind::Throws:
        return [log, name] { return throwingHook(log, name); };
    case HookKind::ThrowsLater:
        return [log, name] { return laterThrowingHook(log, name); };
    case HookKind::FactoryThrows:
        // A plain function, not a coroutine: with no co_ keyword in the body the exception reaches
        // whoever calls the hook. The return type has to be spelled out because nothing is
        // returned.
        return [log, name]() -> QCoro::Task<> {
            log->started.append(name);
            throw std::runtime_error("no player");
        };
    // Removed gets an ordinary quick hook, so if it ran in spite of the removal its name would
    // show up in the log.
    case HookKind::Quick:
    case HookKind::Removed:
        break;
    }
    return [log, name] { return quickHook(log, name); };
}

// An awaitable that never resumes: a release that hangs.
struct Never {
    bool await_ready() const noexcept { return false; }
    // Drops the handle, which is the only means of resuming the coroutine.
    void await_suspend(std::coroutine_handle<>) const noexcept { }
    void await_resume() const noexcept { }
};

QCoro::Task<> hangingHook()
{
    // Worded differently from "hook ran", so the parent does not count it and expects one run in
    // the "never" scenario, that of the quick hook.
    std::puts("hook started never");
    std::fflush(stdout);
    co_await Never {};
}

// The parent subtracts a reading taken by the child from its own, which needs a steady clock with
// one epoch for all processes, as on Linux.
qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void printLine(const QByteArray& line)
{
    // puts() adds the newline the parent splits on. The flush matters because output to a pipe is
    // otherwise held back in a buffer.
    std::puts(line.constData());
    std::fflush(stdout);
}

// The child side of processEndsAfterClose: the application window as the
// host sets it up, closed once it is on screen.
int runCloseScenario(QGuiApplication& app, const QByteArray& scenario)
{
    QQuickView view;
    AppOrientation::initDesktop(view);
    CloseHooks& hooks = AppOrientation::beforeClose();
    // Each call makes a new hook. The inner lambda captures nothing, so its coroutine has no
    // closure it could outlive.
    const auto quick = [] {
        return []() -> QCoro::Task<> {
            printLine("hook ran");
            co_return;
        };
    };
    // The hanging or throwing hook is added first, so the "hook ran" line proves that the hook
    // after it still got its turn.
    if (scenario == "never") {
        hooks.add(hangingHook);
        hooks.add(quick());
    } else if (scenario == "throwing") {
        hooks.add([]() -> QCoro::Task<> { throw std::runtime_error("release failed"); });
        hooks.add(quick());
    } else {
        hooks.add(quick());
    }
    // A non-zero code makes the parent's exit code check fail instead of passing for a normal end.
    if (!QTest::qWaitForWindowExposed(&view))
        return 3;
    // Runs once app.exec() is turning, since a quit asked for before exec() would have no effect.
    // The time is printed before close(), so the measured span covers the whole close.
    QTimer::singleShot(0, &view, [&view, scenario] {
        printLine("requested " + QByteArray::number(monotonicNs()));
        view.close();
        if (scenario == "twice")
            view.close();
    });
    return app.exec();
}

} // namespace

class TestWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and every data row, so no test sees a window that another
    // has closed or resized.
    void init()
    {
        m_view = std::make_unique<QQuickView>();
        m_view->resize(AppOrientation::initialSize);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void cleanup() { m_view.reset(); }

    void closeRunsHooks_data()
    {
        QTest::addColumn<std::vector<HookKind>>("kinds");
        QTest::addColumn<QStringList>("expectedFinished");

        QTest::newRow("no hooks") << std::vector<HookKind> {} << QStringList {};
        QTest::newRow("two quick hooks")
            << std::vector { HookKind::Quick, HookKind::Quick } << QStringList { u"hook0"_s, u"hook1"_s };
        QTest::newRow("throwing hook beside a quick one")
            << std::vector { HookKind::Throws, HookKind::Quick } << QStringList { u"hook1"_s };
        QTest::newRow("hook throwing after a pause")
            << std::vector { HookKind::ThrowsLater, HookKind::Quick } << QStringList { u"hook1"_s };
        QTest::newRow("hook factory throwing")
            << std::vector { HookKind::FactoryThrows, HookKind::Quick } << QStringList { u"hook1"_s };
        // Names follow the position in the list, so the removed hook is hook1 and the others keep
        // the names hook0 and hook2.
        QTest::newRow("removed hook") << std::vector { HookKind::Quick, HookKind::Removed, HookKind::Quick }
                                      << QStringList { u"hook0"_s, u"hook2"_s };
    }

    // Every hook still listed runs once; failures count as finished, so the
    // close does not wait for the time limit.
    void closeRunsHooks()
    {
        QFETCH(std::vector<HookKind>, kinds);
        QFETCH(QStringList, expectedFinished);

        CloseHooks hooks;
        HookLog log;
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            const QString name = u"hook"_s + QString::number(i);
            const CloseHooks::Id id = hooks.add(makeHook(kinds[i], &log, name));
            if (kinds[i] == HookKind::Removed)
                QVERIFY(hooks.remove(id));
        }
        auto* guard = new CloseGuard(*m_view, hooks);
        QSignalSpy closed(guard, &CloseGuard::closed);

        // The close event is refused while the hooks are dealt with, so close() reports false; the
        // real end is announced later by closed().
        QVERIFY(!m_view->close());

        // 1000 ms is below the 1500 ms limit for hooks, so a close that sat out the limit because
        // of a throwing hook would fail here.
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 1000);
        QCOMPARE(log.finished, expectedFinished);
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            if (kinds[i] == HookKind::Removed)
                QVERIFY(!log.started.contains(u"hook"_s + QString::number(i)));
        }
        QVERIFY(guard->closing());
        QVERIFY(!m_view->isVisible());
        // No handle means that the platform window is destroyed, not merely hidden.
        QVERIFY(!m_view->handle());
    }

    void windowHiddenBeforeHooksFinish()
    {
        CloseHooks hooks;
        HookLog log;
        Gate gate;
        hooks.add([&log, &gate] { return gatedHook(&log, u"player"_s, &gate); });
        auto* guard = new CloseGuard(*m_view, hooks);
        QSignalSpy closed(guard, &CloseGuard::closed);

        m_view->close();

        // No event loop has run since close(), so these checks show that hiding the window and
        // starting the hook both happen inside that call.
        QVERIFY(!m_view->isVisible());
        QCOMPARE(log.started, QStringList { u"player"_s });
        QVERIFY(log.finished.isEmpty());
        QCOMPARE(closed.count(), 0);
        QVERIFY(m_view->handle());

        Q_EMIT gate.opened();
        QTRY_COMPARE(closed.count(), 1);
        // The time limit could also have led to closed(), so this makes sure that the hook was
        // really awaited to its end.
        QCOMPARE(log.finished, QStringList { u"player"_s });
        QVERIFY(!m_view->handle());
    }

    void secondCloseRequestIgnored_data()
    {
        QTest::addColumn<bool>("hookWaits");
        QTest::newRow("while the hooks run") << true;
        QTest::newRow("after the close finished") << false;
    }

    void secondCloseRequestIgnored()
    {
        QFETCH(bool, hookWaits);

        CloseHooks hooks;
        HookLog log;
        Gate gate;
        // In the quick row nothing listens to the gate, and the emission further down has no
        // effect.
        if (hookWaits)
            hooks.add([&log, &gate] { return gatedHook(&log, u"player"_s, &gate); });
        else
            hooks.add(makeHook(HookKind::Quick, &log, u"player"_s));
        auto* guard = new CloseGuard(*m_view, hooks);
        QSignalSpy closed(guard, &CloseGuard::closed);

        m_view->close();
        m_view->close();
        Q_EMIT gate.opened();

        QTRY_COMPARE(closed.count(), 1);
        // One entry shows that the second request did not start the hooks again.
        QCOMPARE(log.started, QStringList { u"player"_s });
        // A bounded wait, for a negative: a second close would follow within
        // a few event-loop turns.
        QVERIFY(!closed.wait(100));
        QCOMPARE(closed.count(), 1);
    }

    void processEndsAfterClose_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("minMs");
        QTest::addColumn<int>("maxMs");
        QTest::addColumn<int>("hookRuns");

        // The limit is 1500 ms; the upper bounds leave room for a busy machine.
        QTest::newRow("hook never finishes") << u"never"_s << 1400 << 2500 << 1;
        QTest::newRow("hooks finish at once") << u"quick"_s << 0 << 1000 << 1;
        QTest::newRow("hook throws") << u"throwing"_s << 0 << 1000 << 1;
        QTest::newRow("two quick close requests") << u"twice"_s << 0 << 1000 << 1;
    }

    // The real start-up path: initDesktop installs the guard, and the process
    // ends once the guard has destroyed the window.
    void processEndsAfterClose()
    {
        QFETCH(QString, scenario);
        QFETCH(int, minMs);
        QFETCH(int, maxMs);
        QFETCH(int, hookRuns);

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The executable starts itself; main() sees the switch and runs runCloseScenario() instead
        // of the tests.
        child.start(QCoreApplication::applicationFilePath(), { u"--close-scenario"_s, scenario });
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        QVERIFY2(child.waitForFinished(15000), "the process did not end after the close request");
        // Read straight after the wait, so that parsing the output does not count as closing time.
        const qint64 endedNs = monotonicNs();

        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        qint64 requestedNs = -1;
        int runs = 0;
        for (const QByteArray& line : lines) {
            // "requested " is 10 characters long, hence mid(10). If the line is missing,
            // requestedNs stays -1 and the check below fails.
            if (line.startsWith("requested "))
                requestedNs = line.mid(10).toLongLong();
            else if (line == "hook ran")
                ++runs;
        }
        QVERIFY(requestedNs > 0);
        QCOMPARE(runs, hookRuns);
        // Nanoseconds to whole milliseconds, rounded down: 1499999999 ns counts as 1499 ms.
        const qint64 elapsedMs = (endedNs - requestedNs) / 1000000;
        QVERIFY2(elapsedMs >= minMs && elapsedMs <= maxMs,
            qPrintable(u"the process ended %1 ms after the close request"_s.arg(elapsedMs)));
    }

    void minimumSizeHolds_data()
    {
        QTest::addColumn<QSize>("requested");
        // With a minimum of 900 x 600 the rows should end at 900 x 600, 900 x 700 and 1000 x 600:
        // each dimension is raised on its own.
        QTest::newRow("both too small") << QSize(400, 300);
        QTest::newRow("too narrow") << QSize(800, 700);
        QTest::newRow("too low") << QSize(1000, 500);
    }

    void minimumSizeHolds()
    {
        QFETCH(QSize, requested);

        AppOrientation::initDesktop(*m_view);
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QCOMPARE(m_view->minimumSize(), AppOrientation::minimumSize);

        m_view->resize(requested);

        // The literal numbers are deliberate company to the constant: lowering minimumSize alone
        // would make this fail.
        QTRY_VERIFY2(m_view->width() >= 900 && m_view->height() >= 600,
            qPrintable(u"%1x%2"_s.arg(m_view->width()).arg(m_view->height())));
        QTRY_COMPARE(m_view->size(), requested.expandedTo(AppOrientation::minimumSize));
    }

    void normalKeepsOtherStates_data()
    {
        QTest::addColumn<Qt::WindowStates>("states");
        QTest::newRow("plain") << Qt::WindowStates(Qt::WindowNoState);
        QTest::newRow("maximised") << Qt::WindowStates(Qt::WindowMaximized);
    }

    void normalKeepsOtherStates()
    {
        QFETCH(Qt::WindowStates, states);

        AppOrientation::initDesktop(*m_view);
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->setWindowStates(states);
        QTRY_COMPARE(m_view->windowStates(), states);
        // Taken only after the state has settled, otherwise the move to maximised would look like
        // a change made by normal().
        const QRect geometry = m_view->geometry();

        AppOrientation::normal();
        // A bounded wait, for a negative: normal() must change nothing, and
        // a change would come from the window system within a few frames.
        QVERIFY(!QTest::qWaitFor(
            [&] { return m_view->windowStates() != states || m_view->geometry() != geometry; }, 200));

        QCOMPARE(m_view->windowStates(), states);
        QCOMPARE(m_view->geometry(), geometry);
        QVERIFY(m_view->isVisible());
    }

    void fullscreenRoundTrip()
    {
        AppOrientation::initDesktop(*m_view);
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        const QSize before = m_view->size();

        // Takes no window: it acts on the one handed to initDesktop() before, so that call has to
        // come first.
        AppOrientation::fullscreen();
        QTRY_VERIFY(m_view->windowStates().testFlag(Qt::WindowFullScreen));

        AppOrientation::normal();
        QTRY_VERIFY(!m_view->windowStates().testFlag(Qt::WindowFullScreen));
        QTRY_COMPARE(m_view->size(), before);
        QVERIFY(m_view->isVisible());
    }

private:
    std::unique_ptr<QQuickView> m_view;
};

int main(int argc, char** argv)
{
    // Three arguments are the program, the switch and the scenario name. Anything else goes to
    // QTest, so its usual options and test names keep working.
    return orvia::testing::runWindowTest(argc, argv, [](QGuiApplication& app, int count, char** arguments) {
        if (count == 3 && std::strcmp(arguments[1], "--close-scenario") == 0)
            return runCloseScenario(app, arguments[2]);
        TestWindow test;
        return QTest::qExec(&test, count, arguments);
    });
}

#include "test_window.moc"
