/*
 * Pins down the results of zapTarget, which picks a list index, and reconnectDelay, which gives a
 * wait in seconds. target_data fills a table and Qt Test calls target once per row, so a new index
 * case needs only a new row. Both functions answer with an empty optional when they have nothing
 * to give.
 */
#include "core/zapping.h"

#include <QTest>

#include <optional>

using namespace orvia;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(std::optional<qsizetype>)

class TestZapping : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void target_data();
    void target();
    void reconnectDelays();
};

void TestZapping::target_data()
{
    QTest::addColumn<qsizetype>("current");
    QTest::addColumn<int>("delta");
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<std::optional<qsizetype>>("expected");

    using T = std::optional<qsizetype>;
    // The casts matter: a value must have exactly its column's type, and QFETCH reads it back as
    // that type.
    QTest::addRow("next in the middle") << qsizetype(2) << 1 << qsizetype(5) << T(3);
    QTest::addRow("previous in the middle") << qsizetype(2) << -1 << qsizetype(5) << T(1);
    QTest::addRow("next after the last wraps to the first") << qsizetype(4) << 1 << qsizetype(5) << T(0);
    QTest::addRow("previous before the first wraps to the last")
        << qsizetype(0) << -1 << qsizetype(5) << T(4);
    QTest::addRow("not in the list, next: the first") << qsizetype(-1) << 1 << qsizetype(5) << T(0);
    // The plain sum holds for -1 too: -1 - 1 = -2, and -2 + 5 = 3.
    QTest::addRow("not in the list, previous: the one before the last")
        << qsizetype(-1) << -1 << qsizetype(5) << T(3);
    // Adding the count once to -2 would give -1, still out of range; the wrap has to reach 0.
    QTest::addRow("not in a one-channel list, previous: that channel")
        << qsizetype(-1) << -1 << qsizetype(1) << T(0);
    QTest::addRow("one channel, next: itself") << qsizetype(0) << 1 << qsizetype(1) << T(0);
    // No index is valid here, and a remainder by a count of 0 would be undefined.
    QTest::addRow("empty list") << qsizetype(-1) << 1 << qsizetype(0) << T();
}

void TestZapping::target()
{
    QFETCH(qsizetype, current);
    QFETCH(int, delta);
    QFETCH(qsizetype, count);
    QFETCH(std::optional<qsizetype>, expected);

    QCOMPARE(zapTarget(current, delta, count), expected);
}

void TestZapping::reconnectDelays()
{
    QCOMPARE(reconnectDelay(0), std::nullopt);
    QCOMPARE(reconnectDelay(1), std::optional(1s));
    QCOMPARE(reconnectDelay(2), std::optional(2s));
    QCOMPARE(reconnectDelay(3), std::optional(4s));
    QCOMPARE(reconnectDelay(4), std::optional(8s));
    // The doubling 1, 2, 4, 8 ends here with 15, not 16.
    QCOMPARE(reconnectDelay(5), std::optional(15s));
    QCOMPARE(reconnectDelay(6), std::nullopt);
}

QTEST_APPLESS_MAIN(TestZapping)
#include "test_zapping.moc"
