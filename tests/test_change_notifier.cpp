/*
 * Checks how changes to an object's fields are announced: a signal only for a real change, one
 * signal per field for a whole batch, and one call of the notifier's callback per round. Subject
 * routes its setters through ChangeNotifier::assign, which writes the field at once and holds the
 * signal back while a batch is open. The tests count the callback's runs in rounds.
 */
#include "state/change_notifier.h"

#include <QSignalSpy>
#include <QTest>

using namespace orvia;

namespace {

// Two properties and a phase, as a state object has them.
class Subject : public QObject {
    Q_OBJECT

public:
    // Keeps a reference, so the notifier must outlive the subject; the tests declare the notifier
    // first, so it is destroyed after it.
    explicit Subject(ChangeNotifier& notifier)
        : m_notifier(notifier)
    {
    }

    int count = 0;
    QString name;
    int phase = 0;

    void setCount(int value) { m_notifier.assign(count, value, this, &Subject::countChanged); }
    void setName(QString value) { m_notifier.assign(name, std::move(value), this, &Subject::nameChanged); }
    void setPhase(int value)
    {
        m_notifier.assign(phase, value, this, &Subject::phaseChanged, ChangeNotifier::Order::Last);
    }

Q_SIGNALS:
    void countChanged();
    void nameChanged();
    void phaseChanged();

private:
    ChangeNotifier& m_notifier;
};

} // namespace

class TestChangeNotifier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void assignComparesBeforeItAnnounces();
    void batchAnnouncesOnceWithEverythingCurrent();
    void changesMadeBySlotsAreNotLost();
};

void TestChangeNotifier::assignComparesBeforeItAnnounces()
{
    int rounds = 0;
    ChangeNotifier notifier([&rounds] { ++rounds; });
    Subject subject(notifier);
    QSignalSpy count(&subject, &Subject::countChanged);

    // Equal to the starting value 0, so neither the signal nor the callback may follow.
    subject.setCount(0);
    QCOMPARE(count.size(), 0);
    QCOMPARE(rounds, 0);
    subject.setCount(3);
    QCOMPARE(count.size(), 1);
    QCOMPARE(rounds, 1);
}

void TestChangeNotifier::batchAnnouncesOnceWithEverythingCurrent()
{
    int rounds = 0;
    ChangeNotifier notifier([&rounds] { ++rounds; });
    Subject subject(notifier);
    QStringList seen;
    // Writes all three fields at each signal, so a slot that ran before the batch had settled
    // would show an old value such as "count 1//2".
    const auto record = [&](const char* signal) {
        seen.append(QStringLiteral("%1 %2/%3/%4")
                        .arg(QLatin1String(signal))
                        .arg(subject.count)
                        .arg(subject.name)
                        .arg(subject.phase));
    };
    connect(&subject, &Subject::countChanged, this, [&] { record("count"); });
    connect(&subject, &Subject::nameChanged, this, [&] { record("name"); });
    connect(&subject, &Subject::phaseChanged, this, [&] { record("phase"); });

    {
        const auto outer = notifier.batch();
        // Phase is set first but must be announced last, because setPhase asks for Order::Last.
        subject.setPhase(2);
        subject.setCount(1);
        {
            const auto inner = notifier.batch();
            subject.setName(QStringLiteral("a"));
            subject.setCount(5);
        }
        QVERIFY2(seen.isEmpty(), "an inner batch waits for the outer one");
    }

    QCOMPARE(seen,
        (QStringList {
            QStringLiteral("count 5/a/2"), QStringLiteral("name 5/a/2"), QStringLiteral("phase 5/a/2") }));
    QCOMPARE(rounds, 1);
}

void TestChangeNotifier::changesMadeBySlotsAreNotLost()
{
    int rounds = 0;
    ChangeNotifier notifier([&rounds] { ++rounds; });
    Subject subject(notifier);
    QSignalSpy name(&subject, &Subject::nameChanged);
    // The slot changes another field while count is being announced; the name signal must still
    // come, within the same round.
    connect(&subject, &Subject::countChanged, this, [&] { subject.setName(QStringLiteral("from a slot")); });

    subject.setCount(1);

    QCOMPARE(name.size(), 1);
    QCOMPARE(subject.name, QStringLiteral("from a slot"));
    QCOMPARE(rounds, 1);
}

QTEST_GUILESS_MAIN(TestChangeNotifier)
#include "test_change_notifier.moc"
