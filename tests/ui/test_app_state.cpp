/*
 * Boots AppState with no usable service address and checks the phases and message it goes through
 * until Fatal. The first test uses an object of its own, while the other two share the single
 * instance behind AppState::create. That makes their order count: the second test expects a fresh
 * instance still in Booting, and the third leaves it in Fatal.
 */
#include "core/config.h"
#include "state/app_state.h"

#include <QSignalSpy>
#include <QTest>

using namespace orvia;

namespace {

const QString placeholderMessage = QStringLiteral("Uygulama sunucu adresi olmadan derlenmiş.");

// Phase and message are saved together at each signal, since reading them afterwards would show
// only the last state.
struct Step {
    AppState::Phase phase;
    QString fatalMessage;
    bool operator==(const Step&) const = default;
};

} // namespace

QT_BEGIN_NAMESPACE
char* toString(const Step& step)
{
    // Qt Test frees the returned string, so it has to be one that QTest::toString allocated.
    return QTest::toString(QStringLiteral("(%1, \"%2\")").arg(int(step.phase)).arg(step.fatalMessage));
}
QT_END_NAMESPACE

// The boot of a build made with the placeholder service address, without QML.
class TestAppState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void everyBootShowsBootingBeforeItsEnd();
    void createGivesOneInstanceAndBootsItFromTheEventLoop();
    void dependenciesGivenAfterCreationChangeNothing();
};

void TestAppState::init()
{
    // Qt Test runs init before each test function, and a skip here keeps that function's body from
    // running.
    if (!AppConfig::misconfigured())
        QSKIP("this build has a real service address");
}

void TestAppState::everyBootShowsBootingBeforeItsEnd()
{
    AppState state(nullptr);
    QCOMPARE(state.phase(), AppState::Phase::Booting);
    QVERIFY(state.fatalMessage().isEmpty());

    QList<Step> steps;
    connect(&state, &AppState::phaseChanged, this, [&] {
        steps.append({ state.phase(), state.fatalMessage() });
    });

    QCoro::waitFor(state.runBoot());
    // One step only: the object was already in Booting, so the first boot signals just its end.
    QCOMPARE(steps, (QList<Step> { { AppState::Phase::Fatal, placeholderMessage } }));

    // The retry: booting with the message cleared first, then the same end.
    steps.clear();
    state.boot();
    // Nothing waits between boot() and this check, so both steps must be signalled before boot()
    // returns.
    QCOMPARE(steps,
        (QList<Step> {
            { AppState::Phase::Booting, QString() }, { AppState::Phase::Fatal, placeholderMessage } }));
}

void TestAppState::createGivesOneInstanceAndBootsItFromTheEventLoop()
{
    AppState* first = AppState::create(nullptr, nullptr);
    QVERIFY(first);
    QCOMPARE(first->parent(), QCoreApplication::instance());
    QCOMPARE(first->phase(), AppState::Phase::Booting);
    // The boot starts only once the event loop turns, which this macro does while it waits.
    QTRY_COMPARE(first->phase(), AppState::Phase::Fatal);
    QCOMPARE(first->fatalMessage(), placeholderMessage);

    // The spy is attached after the first boot has ended, so a signal it catches would come from
    // another one.
    QSignalSpy phases(first, &AppState::phaseChanged);
    QCOMPARE(AppState::create(nullptr, nullptr), first);
    QCoreApplication::processEvents();
    QVERIFY2(phases.isEmpty(), "a second request starts no second boot");
}

void TestAppState::dependenciesGivenAfterCreationChangeNothing()
{
    AppState* state = AppState::create(nullptr, nullptr);
    AppState::Dependencies other;
    other.serviceUrl = QStringLiteral("http://127.0.0.1:9");
    AppState::setSharedDependencies(other);

    // A second boot runs on the same object, with what it was made from.
    QCoro::waitFor(state->runBoot());
    QCOMPARE(AppState::create(nullptr, nullptr), state);
    QCOMPARE(state->phase(), AppState::Phase::Fatal);
    QCOMPARE(state->fatalMessage(), placeholderMessage);
}

// A QCoreApplication is needed as the instance's parent and for the event loop.
QTEST_GUILESS_MAIN(TestAppState)
#include "test_app_state.moc"
