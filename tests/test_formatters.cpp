/*
 * Checks the text made from instants and durations, one table row at a time: a _data function
 * fills a table, and the test function of the same stem fetches each row and compares it with the
 * formatter's result. The zone must be set before the tables are built, because local() turns
 * wall-clock fields into milliseconds as a row is added. Qt Test runs initTestCase first, so the
 * rows see the new zone.
 */
#include "core/formatters.h"

#include <QDateTime>
#include <QTest>

#include <chrono>
#include <ctime>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace orvia;

namespace {

// Noon is the default hour for rows that test just the date, far from either midnight.
EpochMs local(int year, int month, int day, int hour = 12, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime).toMSecsSinceEpoch();
}

// The instant does not depend on the process's zone, so rows built with it show whether a
// formatter converts to local time.
EpochMs utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

// Runs in a zone five and a half hours east of UTC, so that a formatter that
// forgets the local time zone shows another day or hour.
class TestFormatters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void formatDate_data();
    void formatDate();
    void hhmm_data();
    void hhmm();
    void formatClock_data();
    void formatClock();
    void formatDuration_data();
    void formatDuration();
};

void TestFormatters::initTestCase()
{
    // A POSIX TZ value counts hours west of UTC, so -5:30 lies to the east: 5 * 3600 + 1800 =
    // 19800 seconds ahead.
    qputenv("TZ", "IST-5:30");
    tzset();
    // A failure here stops the other tests from running; the date and hour rows hold only at this
    // offset.
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(0, Qt::LocalTime).offsetFromUtc(), 5 * 3600 + 1800);
}

void TestFormatters::formatDate_data()
{
    QTest::addColumn<EpochMs>("instant");
    QTest::addColumn<QString>("expected");

    QTest::newRow("day without leading zero") << local(2025, 1, 5) << u"5 Oca 2025"_s;
    QTest::newRow("February") << local(2024, 2, 29) << u"29 Şub 2024"_s;
    QTest::newRow("August") << local(2023, 8, 31) << u"31 Ağu 2023"_s;
    QTest::newRow("December, last minute of the year") << local(1999, 12, 31, 23, 59) << u"31 Ara 1999"_s;
    // 20:00 UTC plus 5:30 is 01:30 on the 6th.
    QTest::newRow("local day differs from UTC day") << utc(2025, 1, 5, 20, 0) << u"6 Oca 2025"_s;
}

void TestFormatters::formatDate()
{
    QFETCH(EpochMs, instant);
    QFETCH(QString, expected);
    // The namespace is spelled out because the bare name would find this member function, which
    // takes no arguments.
    QCOMPARE(orvia::formatDate(instant), expected);
}

void TestFormatters::hhmm_data()
{
    QTest::addColumn<EpochMs>("instant");
    QTest::addColumn<QString>("expected");

    QTest::newRow("two digits each") << local(2025, 3, 1, 9, 5) << u"09:05"_s;
    QTest::newRow("midnight") << local(2025, 3, 1, 0, 0) << u"00:00"_s;
    QTest::newRow("24-hour clock") << local(2025, 3, 1, 23, 59) << u"23:59"_s;
    QTest::newRow("local time, not UTC") << utc(2025, 1, 5, 20, 0) << u"01:30"_s;
}

void TestFormatters::hhmm()
{
    QFETCH(EpochMs, instant);
    QFETCH(QString, expected);
    QCOMPARE(orvia::hhmm(instant), expected);
}

void TestFormatters::formatClock_data()
{
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << qint64(0) << u"00:00"_s;
    QTest::newRow("65 seconds") << qint64(65'000) << u"01:05"_s;
    // 1999 ms is cut to 1 second; rounding would give 00:02.
    QTest::newRow("fraction of a second dropped") << qint64(1'999) << u"00:01"_s;
    QTest::newRow("just below an hour") << qint64(3'599'000) << u"59:59"_s;
    QTest::newRow("one hour") << qint64(3'600'000) << u"1:00:00"_s;
    QTest::newRow("3725 seconds") << qint64(3'725'000) << u"1:02:05"_s;
    // 90061 s is 25 * 3600 + 61, and the hours are not wrapped into days.
    QTest::newRow("hours unpadded beyond a day") << qint64(90'061'000) << u"25:01:01"_s;
    QTest::newRow("negative shows as zero") << qint64(-1'500) << u"00:00"_s;
}

void TestFormatters::formatClock()
{
    QFETCH(qint64, milliseconds);
    QFETCH(QString, expected);
    QCOMPARE(orvia::formatClock(std::chrono::milliseconds(milliseconds)), expected);
}

void TestFormatters::formatDuration_data()
{
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<QString>("expected");

    QTest::newRow("45 seconds") << qint64(45'000) << u"45 sn"_s;
    QTest::newRow("just below a minute") << qint64(59'999) << u"59 sn"_s;
    QTest::newRow("one minute") << qint64(60'000) << u"1 dk"_s;
    // 119 s is 1 min 59 s, and the seconds are dropped.
    QTest::newRow("minutes are whole") << qint64(119'000) << u"1 dk"_s;
    QTest::newRow("just below an hour") << qint64(3'599'000) << u"59 dk"_s;
    QTest::newRow("exactly one hour") << qint64(3'600'000) << u"1 sa 0 dk"_s;
    QTest::newRow("90 minutes") << qint64(5'400'000) << u"1 sa 30 dk"_s;
    QTest::newRow("minutes unpadded") << qint64(7'500'000) << u"2 sa 5 dk"_s;
}

void TestFormatters::formatDuration()
{
    QFETCH(qint64, milliseconds);
    QFETCH(QString, expected);
    QCOMPARE(orvia::formatDuration(std::chrono::milliseconds(milliseconds)), expected);
    // Episode durations arrive as whole seconds.
    if (milliseconds % 1000 == 0)
        QCOMPARE(orvia::formatDuration(std::chrono::seconds(milliseconds / 1000)), expected);
}

QTEST_GUILESS_MAIN(TestFormatters)
#include "test_formatters.moc"
