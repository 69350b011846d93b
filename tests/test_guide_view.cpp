/*
 * Checks what guideViewAt() returns for a list of entries at a given instant, and the progress
 * fraction of a single entry. Each view row is compared as flat text: the test joins the programme
 * on air and the upcoming lines into strings, so a row reads like the panel. Entries are built
 * from UTC times while the expected texts are in local time, so initTestCase has to fix the zone
 * before a view is made.
 */
#include "core/guide_view.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

#include <ctime>

using namespace orvia;
using namespace Qt::StringLiterals;

// Registers the list type with Qt's meta-type system, through which addColumn() and QFETCH handle
// column values. The macro belongs outside any namespace.
Q_DECLARE_METATYPE(QList<orvia::EpgEntry>)

namespace {

// 2025-01-01 at hh:mm UTC; the test runs in Istanbul time (UTC+3).
EpochMs utc(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2025, 1, 1), QTime(hour, minute, second), QTimeZone::utc()).toMSecsSinceEpoch();
}

EpgEntry entry(const QString& title, EpochMs start, EpochMs end)
{
    return EpgEntry { title, start, end };
}

// These are built before initTestCase runs, which is harmless because utc() ignores the process's
// zone. There is a gap from 11:00 to 11:30; from noon on, each programme starts as the one before
// it ends.
const EpgEntry morning = entry(u"Sabah Haberleri"_s, utc(10, 0), utc(11, 0));
const EpgEntry noon = entry(u"Öğle Haberleri"_s, utc(11, 30), utc(12, 30));
const EpgEntry series = entry(u"Dizi"_s, utc(12, 30), utc(13, 30));
const EpgEntry film = entry(u"Film"_s, utc(13, 30), utc(15, 0));
const EpgEntry late = entry(u"Gece"_s, utc(15, 0), utc(16, 0));

} // namespace

// What the programme panel shows of a short guide at one instant: the
// programme on air (first in list order, start inclusive, end exclusive), its
// times in local time and progress, the upcoming ones (at most 1 compact, 2
// full, in list order) and the second line's text.
class TestGuideView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void view_data();
    void view();
    void progress_data();
    void progress();
};

void TestGuideView::initTestCase()
{
    // The sign counts west of UTC, so -3 is three hours ahead: 11:30 UTC shows as 14:30.
    qputenv("TZ", "TRT-3");
    tzset();
}

void TestGuideView::view_data()
{
    QTest::addColumn<QList<EpgEntry>>("entries");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<EpochMs>("now");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<QString>("headline");
    // "start–end progress" of the programme on air; empty when none.
    QTest::addColumn<QString>("onAir");
    // "start title" of each upcoming programme.
    QTest::addColumn<QStringList>("upcoming");

    const QList<EpgEntry> day { morning, noon, series, film, late };
    // At 12:00 UTC, noon has run 30 of its 60 minutes, hence 0.5. The programme late is upcoming
    // too but falls beyond the limit of two.
    QTest::newRow("full form: on air and two upcoming")
        << day << false << utc(12, 0) << false << noon.title << u"14:30–15:30 0.5"_s
        << QStringList { u"15:30 Dizi"_s, u"16:30 Film"_s };
    QTest::newRow("compact form: one upcoming") << day << false << utc(12, 0) << true << noon.title
                                                << u"14:30–15:30 0.5"_s << QStringList { u"15:30 Dizi"_s };
    QTest::newRow("ending exactly now is over") << QList<EpgEntry> { morning } << false << utc(11, 0) << false
                                                << u"Yayın bilgisi yok"_s << QString() << QStringList();
    QTest::newRow("starting exactly now is on air, not upcoming")
        << QList<EpgEntry> { series, film } << false << utc(12, 30) << false << series.title
        << u"15:30–16:30 0"_s << QStringList { u"16:30 Film"_s };
    // Both entries are on air at 12:00. The one not chosen has already started, so it does not
    // appear as upcoming either.
    QTest::newRow("first on air in list order")
        << QList<EpgEntry> { entry(u"Uzun"_s, utc(11, 0), utc(13, 0)), noon } << false << utc(12, 0) << false
        << u"Uzun"_s << u"14:00–16:00 0.5"_s << QStringList();
    QTest::newRow("upcoming in list order, not time order")
        << QList<EpgEntry> { noon, film, series } << false << utc(12, 0) << false << noon.title
        << u"14:30–15:30 0.5"_s << QStringList { u"16:30 Film"_s, u"15:30 Dizi"_s };
    QTest::newRow("nothing on air, upcoming still listed")
        << QList<EpgEntry> { series, film } << false << utc(12, 0) << false << u"Yayın bilgisi yok"_s
        << QString() << QStringList { u"15:30 Dizi"_s, u"16:30 Film"_s };
    // Runs from 11:59:59.5 to 12:00:00.4 UTC. Its 900 ms hold no whole second, so progress is 0.
    QTest::newRow("shorter than a second: on air, no progress")
        << QList<EpgEntry> { entry(u"Kısa"_s, utc(12, 0) - 500, utc(12, 0) + 400) } << false << utc(12, 0)
        << false << u"Kısa"_s << u"14:59–15:00 0"_s << QStringList();
    QTest::newRow("no guide data") << QList<EpgEntry>() << false << utc(12, 0) << false
                                   << u"Yayın bilgisi yok"_s << QString() << QStringList();
    QTest::newRow("pending: entries not shown yet")
        << day << true << utc(12, 0) << false << u"…"_s << QString() << QStringList();
    QTest::newRow("pending, compact")
        << QList<EpgEntry>() << true << utc(12, 0) << true << u"…"_s << QString() << QStringList();
}

void TestGuideView::view()
{
    QFETCH(QList<EpgEntry>, entries);
    QFETCH(bool, pending);
    QFETCH(EpochMs, now);
    QFETCH(bool, compact);
    QFETCH(QString, headline);
    QFETCH(QString, onAir);
    QFETCH(QStringList, upcoming);

    const GuideView view = guideViewAt(entries, pending, now, compact);
    QCOMPARE(view.headline, headline);
    // QString::number() writes a double without trailing zeros, so the rows say "0" and "0.5".
    const QString shownOnAir = view.onAir
        ? view.onAir->start + u'–' + view.onAir->end + u' ' + QString::number(view.onAir->progress)
        : QString();
    QCOMPARE(shownOnAir, onAir);
    // The headline repeats the title on air; the fallback texts belong to views with nothing on
    // air.
    if (view.onAir)
        QCOMPARE(view.onAir->title, headline);
    QStringList shownUpcoming;
    for (const UpcomingLine& line : view.upcoming)
        shownUpcoming.append(line.start + u' ' + line.title);
    QCOMPARE(shownUpcoming, upcoming);
    QVERIFY(int(view.upcoming.size()) <= upcomingLimit(compact));
}

void TestGuideView::progress_data()
{
    QTest::addColumn<EpochMs>("start");
    QTest::addColumn<EpochMs>("end");
    QTest::addColumn<EpochMs>("now");
    QTest::addColumn<double>("expected");

    const EpochMs start = utc(12, 0);
    QTest::newRow("at the start") << start << start + 10'000 << start << 0.0;
    // 2.9 s elapsed count as 2 of 10 seconds.
    QTest::newRow("whole seconds elapsed only") << start << start + 10'000 << start + 2'900 << 0.2;
    QTest::newRow("before the start clamps to 0") << start << start + 10'000 << start - 60'000 << 0.0;
    QTest::newRow("after the end clamps to 1") << start << start + 10'000 << start + 60'000 << 1.0;
    // 999 ms is zero whole seconds, a length that must not be divided by.
    QTest::newRow("length under a second") << start << start + 999 << start + 500 << 0.0;
    QTest::newRow("equal start and end") << start << start << start << 0.0;
    // The length is cut to 4 s, so 2 s is 0.5; with 4.5 s it would be about 0.44.
    QTest::newRow("length in whole seconds") << start << start + 4'500 << start + 2'000 << 0.5;
}

void TestGuideView::progress()
{
    QFETCH(EpochMs, start);
    QFETCH(EpochMs, end);
    QFETCH(EpochMs, now);
    QFETCH(double, expected);
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    QCOMPARE(EpgEntry({ {}, start, end }).progressAt(now), expected);
}

QTEST_GUILESS_MAIN(TestGuideView)
#include "test_guide_view.moc"
