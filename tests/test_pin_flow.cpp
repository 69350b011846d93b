/*
 * Drives the parental PIN's state machine through real calls on an application state and checks
 * the step, error text, signals, stored PIN and adult switch that result. One state is booted for
 * the whole run and shared by the tests, so init() clears its PIN and switch and builds a fresh
 * flow before each test function and each data row. Table rows describe the holder's behaviour as
 * a list of actions, which act() replays one by one, waiting for the flow's asynchronous work in
 * between. The last test makes the preferences file unwritable and must put the path back, because
 * later rows store to it again.
 */
#include "await_task.h"
#include "manual_clock.h"
#include "services/key_value.h"
#include "state/app_state.h"
#include "state/lifecycle.h"
#include "state/pin_flow.h"
#include "state_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace orvia;
using namespace state_test;
using orvia::testing::awaitTask;

namespace {

using Step = PinFlow::Step;

const QString mismatch = u"PIN'ler eşleşmedi, tekrar dene"_s;
const QString wrongPin = u"PIN yanlış"_s;

// What the holder does at a step: enter digits, dismiss the dialog, choose
// in the choice, or hide itself first.
struct Action {
    // The pin member counts only for enter; the other kinds leave it empty.
    enum class Kind { enter, cancel, change, remove, hide } kind;
    QString pin;
};
Action enter(const QString& pin)
{
    return { Action::Kind::enter, pin };
}
const Action cancel { Action::Kind::cancel, {} };
const Action change { Action::Kind::change, {} };
const Action removal { Action::Kind::remove, {} };
const Action hide { Action::Kind::hide, {} };

} // namespace

// The flows table has a QList<Action> column, and QTest stores and fetches columns by their
// metatype. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(QList<Action>)

// The parental PIN's steps in C++ without QML, over an application state
// booted against the loopback companion service (its preferences loaded).
class TestPinFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void promptsOfTheSteps();
    void flows_data();
    void flows();
    void adultContent_data();
    void adultContent();
    void oneFlowAtATime();
    void unstoredPinIsNotReportedDone_data();
    void unstoredPinIsNotReportedDone();

private:
    // Valid only once initTestCase() has created the state.
    AppState& state() { return *m_state; }
    // Asks the state to check the PIN instead of reading a stored value, so a test can tell which
    // PIN is in force and not merely that one exists.
    bool pinMatches(const QString& pin) { return awaitTask(state().checkPin(pin)); }
    // Does what the action says and waits until the flow asks for the next one.
    void act(PinFlow& flow, const Action& action);

    // Members are destroyed from the bottom up, so the order matters: the flow goes before the
    // state it points to, and the state before the lifecycle it was given by raw pointer and the
    // directory its preferences lie in.
    FakeCompanion m_companion;
    FixtureHttpServer m_lists;
    QTemporaryDir m_dir;
    ApplicationLifecycle m_lifecycle { Qt::ApplicationActive };
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<PinFlow> m_flow;
};

// Runs once. The playlist and the list it points to must be served before runBoot() starts. If the
// phase is not Ready, QTest skips the test functions, since none of them could work on a state
// that has not booted.
void TestPinFlow::initTestCase()
{
    m_lists.on("GET", "/a.m3u", { .body = m3u({ u"Trt 1"_s }) });
    m_companion.setPlaylists({ playlistJson(1, u"Ev"_s, m_lists.url(u"/a.m3u").toString()) });
    AppState::Dependencies dependencies;
    dependencies.serviceUrl = m_companion.baseUrl();
    dependencies.secureBackend = std::make_shared<MemoryKeyValue>();
    // unstoredPinIsNotReportedDone() later swaps this same path for a directory, so the two names
    // must stay equal.
    dependencies.prefsPath = m_dir.filePath(u"prefs.ini"_s);
    dependencies.clock = std::make_shared<ManualClock>();
    dependencies.lifecycle = &m_lifecycle;
    m_state = std::make_unique<AppState>(std::move(dependencies), nullptr);
    awaitTask(m_state->runBoot());
    QCOMPARE(state().phase(), AppState::Phase::Ready);
}

// QTest calls this before every data row too, so a PIN left by one row cannot decide the branch
// the next one takes. The new flow also drops the old one's step, error text and hidden flag.
void TestPinFlow::init()
{
    awaitTask(state().setPin(std::nullopt));
    state().setShowAdult(false);
    m_flow = std::make_unique<PinFlow>();
    m_flow->setState(m_state.get());
}

void TestPinFlow::act(PinFlow& flow, const Action& action)
{
    switch (action.kind) {
    case Action::Kind::enter:
        flow.enter(action.pin);
        break;
    case Action::Kind::cancel:
        flow.cancel();
        break;
    case Action::Kind::change:
        flow.change();
        break;
    case Action::Kind::remove:
        flow.remove();
        break;
    case Action::Kind::hide:
        flow.setShown(false);
        break;
    }
    // Checking or storing a PIN finishes through the event loop, which this wait keeps running.
    // Without it the next action could arrive while the flow is still busy and be ignored.
    QTRY_VERIFY(!flow.busy());
}

void TestPinFlow::promptsOfTheSteps()
{
    PinFlow& flow = *m_flow;
    QSignalSpy steps(&flow, &PinFlow::stepChanged);
    QCOMPARE(flow.step(), Step::Idle);
    flow.create();
    QCOMPARE(flow.step(), Step::NewPin);
    QCOMPARE(flow.promptTitle(), u"Yeni PIN"_s);
    QCOMPARE(flow.promptText(), u"4 haneli bir PIN belirle."_s);
    // No wait is needed here: the first entry of a new PIN is only remembered for comparison, and
    // the step moves on within the call.
    flow.enter(u"1234"_s);
    QCOMPARE(flow.step(), Step::RepeatPin);
    QCOMPARE(flow.promptTitle(), u"PIN'i tekrar gir"_s);
    QCOMPARE(flow.promptText(), QString());
    flow.cancel();
    QCOMPARE(flow.step(), Step::Idle);
    // Idle to NewPin, NewPin to RepeatPin and RepeatPin back to Idle make three changes.
    QCOMPARE(steps.count(), 3);

    // manage() and requestAdult() ask for a PIN only when there is one to compare with, so one is
    // stored first.
    awaitTask(state().setPin(u"2468"_s));
    flow.manage();
    QCOMPARE(flow.promptTitle(), u"Mevcut PIN"_s);
    QCOMPARE(flow.promptText(), u"Devam etmek için şu anki PIN'i gir."_s);
    flow.cancel();
    flow.requestAdult(true);
    QCOMPARE(flow.step(), Step::AdultPin);
    QCOMPARE(flow.promptTitle(), u"Aile PIN'i"_s);
    QCOMPARE(flow.promptText(), u"Yetişkin içerikleri göstermek için PIN'i gir."_s);
    flow.cancel();
    QCOMPARE(state().hasPin(), true);
    QVERIFY(pinMatches(u"2468"_s));
}

void TestPinFlow::flows_data()
{
    QTest::addColumn<QString>("storedPin"); // empty: none
    QTest::addColumn<bool>("adultBefore");
    QTest::addColumn<QList<Action>>("actions"); // after createOrManage()
    QTest::addColumn<Step>("stepAfter");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("created");
    QTest::addColumn<int>("removedCount");
    QTest::addColumn<QString>("pinAfter"); // empty: none stored
    QTest::addColumn<bool>("adultAfter");

    // Stands for no stored PIN, no error text and no PIN afterwards, depending on the column.
    const QString none;
    QTest::addRow("create: the same PIN twice")
        << none << false << QList { enter(u"1234"_s), enter(u"1234"_s) } << Step::Idle << none << 1 << 0
        << u"1234"_s << false;
    // The leading zeros must survive, as the PIN is text and not a number. Success turns the
    // switch from true to false, whereas the mismatch in the next row leaves it true.
    QTest::addRow("create switches adult content off")
        << none << true << QList { enter(u"0007"_s), enter(u"0007"_s) } << Step::Idle << none << 1 << 0
        << u"0007"_s << false;
    QTest::addRow("create: two different PINs")
        << none << true << QList { enter(u"1234"_s), enter(u"4321"_s) } << Step::Idle << mismatch << 0 << 0
        << none << true;
    QTest::addRow("create: first dialog dismissed")
        << none << false << QList { cancel } << Step::Idle << none << 0 << 0 << none << false;
    QTest::addRow("create: second dialog dismissed")
        << none << true << QList { enter(u"1234"_s), cancel } << Step::Idle << none << 0 << 0 << none << true;
    // The second 1234 would match, but after hiding it has no effect: nothing is created and the
    // flow ends at Idle.
    QTest::addRow("create: hidden before the second PIN")
        << none << false << QList { enter(u"1234"_s), hide, enter(u"1234"_s) } << Step::Idle << none << 0 << 0
        << none << false;

    const QString pin = u"1357"_s;
    QTest::addRow("manage: wrong current PIN")
        << pin << false << QList { enter(u"7531"_s) } << Step::Idle << wrongPin << 0 << 0 << pin << false;
    // The same wrong 7531 as in the row above, yet no error text, because the page was hidden
    // before it was typed.
    QTest::addRow("manage: hidden before the current PIN")
        << pin << false << QList { hide, enter(u"7531"_s) } << Step::Idle << none << 0 << 0 << pin << false;
    QTest::addRow("manage: right PIN offers the choice")
        << pin << false << QList { enter(pin) } << Step::Choice << none << 0 << 0 << pin << false;
    QTest::addRow("manage: choice dismissed")
        << pin << false << QList { enter(pin), cancel } << Step::Idle << none << 0 << 0 << pin << false;
    // Removing leaves the adult switch as it was, unlike creating, which turns it off.
    QTest::addRow("manage: remove") << pin << true << QList { enter(pin), removal } << Step::Idle << none << 0
                                    << 1 << none << true;
    // A change asks for the current PIN once, then runs the two new PIN steps, and reports itself
    // as created, not as removed.
    QTest::addRow("manage: change") << pin << false
                                    << QList { enter(pin), change, enter(u"9090"_s), enter(u"9090"_s) }
                                    << Step::Idle << none << 1 << 0 << u"9090"_s << false;
    // 9090 against 9091 fails the comparison, and the old 1357 must still be in force.
    QTest::addRow("manage: change with different PINs")
        << pin << false << QList { enter(pin), change, enter(u"9090"_s), enter(u"9091"_s) } << Step::Idle
        << mismatch << 0 << 0 << pin << false;
}

void TestPinFlow::flows()
{
    QFETCH(QString, storedPin);
    QFETCH(bool, adultBefore);
    QFETCH(QList<Action>, actions);
    QFETCH(Step, stepAfter);
    QFETCH(QString, error);
    QFETCH(int, created);
    QFETCH(int, removedCount);
    QFETCH(QString, pinAfter);
    QFETCH(bool, adultAfter);

    if (!storedPin.isEmpty())
        awaitTask(state().setPin(storedPin));
    // Set after the PIN, so that storing the PIN cannot alter the row's starting value.
    state().setShowAdult(adultBefore);
    PinFlow& flow = *m_flow;
    QSignalSpy pinCreated(&flow, &PinFlow::pinCreated);
    QSignalSpy pinRemoved(&flow, &PinFlow::pinRemoved);
    // Takes the create path without a stored PIN and the manage path with one, so the storedPin
    // column picks the branch.
    flow.createOrManage();
    for (const Action& action : std::as_const(actions))
        act(flow, action);

    QCOMPARE(flow.step(), stepAfter);
    QCOMPARE(flow.errorText(), error);
    QCOMPARE(pinCreated.count(), created);
    QCOMPARE(pinRemoved.count(), removedCount);
    QCOMPARE(state().hasPin(), !pinAfter.isEmpty());
    // hasPin() alone would miss a change that kept the old PIN, such as 1357 staying where 9090 is
    // expected.
    if (!pinAfter.isEmpty())
        QVERIFY(pinMatches(pinAfter));
    QCOMPARE(state().showAdult(), adultAfter);
}

void TestPinFlow::adultContent_data()
{
    QTest::addColumn<QString>("storedPin"); // empty: none
    QTest::addColumn<bool>("adultBefore");
    QTest::addColumn<bool>("wanted");
    // Where this is false the flow never leaves Idle, and the typed and shown columns are not
    // used.
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("typed"); // empty: dismissed
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("adultAfter");
    QTest::addColumn<QString>("error");

    const QString none;
    QTest::addRow("on without a PIN") << none << false << true << false << none << true << true << none;
    QTest::addRow("on with the right PIN")
        << u"2468"_s << false << true << true << u"2468"_s << true << true << none;
    QTest::addRow("on with a wrong PIN")
        << u"2468"_s << false << true << true << u"2469"_s << true << false << wrongPin;
    QTest::addRow("on, dismissed") << u"2468"_s << false << true << true << none << true << false << none;
    QTest::addRow("on with a wrong PIN, hidden")
        << u"2468"_s << false << true << true << u"2469"_s << false << false << none;
    // The switch goes on behind a hidden page; only the message is held back.
    QTest::addRow("on with the right PIN, hidden")
        << u"2468"_s << false << true << true << u"2468"_s << false << true << none;
    // Only switching on is guarded; switching off takes effect at once even with a PIN stored.
    QTest::addRow("off with a PIN") << u"2468"_s << true << false << false << none << true << false << none;
}

void TestPinFlow::adultContent()
{
    QFETCH(QString, storedPin);
    QFETCH(bool, adultBefore);
    QFETCH(bool, wanted);
    QFETCH(bool, asked);
    QFETCH(QString, typed);
    QFETCH(bool, shown);
    QFETCH(bool, adultAfter);
    QFETCH(QString, error);

    if (!storedPin.isEmpty())
        awaitTask(state().setPin(storedPin));
    state().setShowAdult(adultBefore);
    PinFlow& flow = *m_flow;
    QSignalSpy unlocked(&flow, &PinFlow::adultUnlocked);
    flow.requestAdult(wanted);
    QCOMPARE(flow.step(), asked ? Step::AdultPin : Step::Idle);
    if (asked) {
        // The switch must not move until the PIN has been accepted.
        QCOMPARE(state().showAdult(), adultBefore);
        flow.setShown(shown);
        act(flow, typed.isEmpty() ? cancel : enter(typed));
    }
    QCOMPARE(flow.step(), Step::Idle);
    QCOMPARE(state().showAdult(), adultAfter);
    QCOMPARE(flow.errorText(), error);
    // The signal reports an unlock by PIN to a visible page. Switching on without a PIN gives 0
    // although the switch ends true, and so does the right PIN on a hidden page.
    QCOMPARE(unlocked.count(), asked && adultAfter && shown ? 1 : 0);
}

// A flow under way (or its store) ignores the start of another, and answers
// for a step it is not at change nothing.
void TestPinFlow::oneFlowAtATime()
{
    PinFlow& flow = *m_flow;
    flow.create();
    flow.manage();
    flow.requestAdult(true);
    QCOMPARE(flow.step(), Step::NewPin);
    flow.change();
    flow.remove();
    QCOMPARE(flow.step(), Step::NewPin);
    flow.enter(u"1111"_s);
    // The first 1111 moves to RepeatPin within the call, so the second can follow directly; it
    // matches and starts the store.
    flow.enter(u"1111"_s);
    // The store may have ended already: the preferences are written off the GUI thread.
    if (flow.busy()) {
        // The step is back at Idle while the store runs, so only the busy state can hold off this
        // new flow.
        flow.create();
        QCOMPARE(flow.step(), Step::Idle);
    }
    QTRY_VERIFY(!flow.busy());
    QVERIFY(pinMatches(u"1111"_s));
    // At Idle no step is waiting for digits, so 2222 must neither open a step nor replace 1111.
    flow.enter(u"2222"_s);
    QCOMPARE(flow.step(), Step::Idle);
    QVERIFY(pinMatches(u"1111"_s));
}

void TestPinFlow::unstoredPinIsNotReportedDone_data()
{
    QTest::addColumn<bool>("removing");
    QTest::addRow("creating") << false;
    QTest::addRow("removing") << true;
}

// Preferences that cannot be written: the user hears that the PIN could
// not be stored, never that it was created or removed.
void TestPinFlow::unstoredPinIsNotReportedDone()
{
    QFETCH(bool, removing);
    const QString pin = u"4321"_s;
    // Has to be stored while the file can still be written, as the remove path needs a current PIN
    // to get to the choice.
    if (removing)
        awaitTask(state().setPin(pin));
    // A successful creation would turn this off, so finding it still on at the end shows that a
    // failed one left it alone.
    state().setShowAdult(true);
    // A directory where the file was: even root cannot write it.
    const QString file = m_dir.filePath(u"prefs.ini"_s);
    // A store of the preferences still under way may write the file again
    // between the two steps: then both are tried again.
    const auto replaced = [&file] {
        // A retry after success ends here. Otherwise mkdir fails as long as a file holds the name,
        // which returns false and lets QTRY_VERIFY run the event loop and try again.
        if (QFileInfo(file).isDir())
            return true;
        QFile::remove(file);
        return QDir().mkdir(file);
    };
    QTRY_VERIFY(replaced());
    // Runs even when a failed check returns early, so that the next row's init() can store
    // preferences again.
    const auto restore = qScopeGuard([&] { QDir().rmdir(file); });

    PinFlow& flow = *m_flow;
    QSignalSpy created(&flow, &PinFlow::pinCreated);
    QSignalSpy removed(&flow, &PinFlow::pinRemoved);
    if (removing) {
        flow.manage();
        act(flow, enter(pin));
        QCOMPARE(flow.step(), Step::Choice);
        act(flow, removal);
    } else {
        flow.create();
        act(flow, enter(pin));
        act(flow, enter(pin));
    }
    QCOMPARE(flow.errorText(), u"PIN kaydedilemedi."_s);
    // Counts cannot be negative, so a sum of 0 means that neither signal was sent.
    QCOMPARE(created.count() + removed.count(), 0);
    QCOMPARE(state().showAdult(), true);
}

int main(int argc, char** argv)
{
    // Must exist before the test object, whose servers and asynchronous waits depend on Qt's event
    // handling. No GUI application is needed, since the flow is driven without QML.
    QCoreApplication app(argc, argv);
    TestPinFlow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_pin_flow.moc"
