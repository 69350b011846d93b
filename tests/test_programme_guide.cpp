/*
 * Runs ProgrammeGuide against a scripted server, with a clock that moves only when a test advances
 * it, and compares both the shown texts and the number of requests the server saw. For every case
 * init() starts the server, gives stream 101 three programmes and boots the harness. makeGuide()
 * then ties a guide to that state and clock, and setting the channel id starts the request. Tests
 * wait for pending() to fall before they look at the result.
 */
#include "await_task.h"
#include "guide_xtream.h"
#include "state/programme_guide.h"
#include "state_harness.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <ctime>
#include <memory>

using namespace orvia;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using guide_test::GuideXtream;
using state_test::Harness;
using state_test::ScriptedResponse;

// Lets a scripted answer be a column type in the table of failedRequestCountsAsEmpty_data().
Q_DECLARE_METATYPE(orvia::testing::ScriptedResponse)

namespace {

// The harness clock stands at 2025-01-01 12:00 UTC, 15:00 in Istanbul.
EpochMs utc(int hour, int minute)
{
    // Tests give times in UTC but expect shown texts three hours later: utc(11, 30) appears as
    // 14:30.
    return QDateTime(QDate(2025, 1, 1), QTime(hour, minute), QTimeZone::utc()).toMSecsSinceEpoch();
}

// The programmes follow each other without a gap. At the clock's 12:00 UTC the first is half over
// and the other two are still to come.
const QList<EpgEntry> trtDay { { u"Öğle Haberleri"_s, utc(11, 30), utc(12, 30) },
    { u"Dizi"_s, utc(12, 30), utc(13, 30) }, { u"Film"_s, utc(13, 30), utc(15, 0) } };

// Turns each row into a line such as "15:30 Dizi", so that one comparison covers number, order,
// start and title.
QStringList upcomingLines(const UpcomingProgrammes& model)
{
    QStringList lines;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        lines.append(index.data(UpcomingProgrammes::StartRole).toString() + u' '
            + index.data(UpcomingProgrammes::TitleRole).toString());
    }
    return lines;
}

} // namespace

// The programme guide flow over the real application state and Xtream client
// against a loopback Xtream server: when it asks for a guide and when not,
// what it shows with, without and after a failed guide, answers that come
// after the panel left their channel or went away, and the redraws that read
// the clock.
class TestProgrammeGuide : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void withGuideData();
    void withoutGuideData();
    void failedRequestCountsAsEmpty_data();
    void failedRequestCountsAsEmpty();
    void onlyANewChannelIdAsksAgain();
    void channelNotInTheCatalogue();
    void propertiesSetBeforeCompletionAskOnce();
    void lateAnswerForALeftChannelIsDropped();
    void guideGoneWhileWaiting();
    void redrawsReadTheClock();

private:
    std::unique_ptr<ProgrammeGuide> makeGuide(const QString& channelId);
    // A second guide whose slow answer comes well after the slow answers of
    // the case: once it is here, they have arrived too.
    void waitForSlowerWitness();

    std::unique_ptr<Harness> m_harness;
    std::unique_ptr<GuideXtream> m_xtream;
};

void TestProgrammeGuide::initTestCase()
{
    // In this notation the sign is reversed: "TRT-3" means three hours ahead of UTC. The rule is
    // complete in itself and needs no time zone database; tzset() makes the C library take it up
    // before any local time is formatted.
    qputenv("TZ", "TRT-3");
    tzset();
}

void TestProgrammeGuide::init()
{
    m_xtream = std::make_unique<GuideXtream>();
    // The server knows the stream as 101, while the state knows the channel as "x101".
    m_xtream->setGuide(101, trtDay);
    m_harness = std::make_unique<Harness>();
    m_harness->registered();
    // The server must exist by now, since its playlist entry is what the harness loads during
    // boot().
    m_harness->companion.setPlaylists({ m_xtream->playlist(1) });
    m_harness->make();
    m_harness->boot();
    // If the catalogue did not load, the case stops here and not at a puzzling guide result later.
    QCOMPARE(m_harness->state->channelCount(), 4);
}

void TestProgrammeGuide::cleanup()
{
    // The harness goes first, so its client is gone before the server it talks to. Left to the
    // members' own destruction the order would be the reverse.
    m_harness.reset();
    m_xtream.reset();
}

std::unique_ptr<ProgrammeGuide> TestProgrammeGuide::makeGuide(const QString& channelId)
{
    auto guide = std::make_unique<ProgrammeGuide>(m_harness->clock, nullptr);
    // The state comes before the id, so that the guide can look the channel up and ask as soon as
    // the id is set.
    guide->setState(m_harness->state.get());
    guide->setChannelId(channelId);
    return guide;
}

void TestProgrammeGuide::waitForSlowerWitness()
{
    ScriptedResponse slower = ScriptedResponse::json(200, guide_test::listingsJson(trtDay));
    // The slow answers of the cases take 300 ms and were asked for earlier, so they are due well
    // over a second before this one.
    slower.headerDelay = 1500ms;
    m_xtream->setGuideAnswer(103, slower);
    const auto witness = makeGuide(u"x103"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!witness->pending(), 10000);
    // Shows that the delayed answer really came and was used; a failed request would also end
    // pending().
    QCOMPARE(witness->headline(), u"Öğle Haberleri"_s);
}

void TestProgrammeGuide::withGuideData()
{
    const auto guide = makeGuide(u"x101"_s);
    // Stays attached for the whole test and checks every change of the model, including the rows
    // removed and added by setCompact().
    QAbstractItemModelTester tester(
        guide->upcoming(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(guide->channelNumber(), 1);
    QCOMPARE(guide->channelName(), u"Trt 1"_s);
    // No event loop has run since makeGuide(), so the answer cannot be here yet and the waiting
    // state can be checked without a race.
    QVERIFY(guide->pending());
    QCOMPARE(guide->headline(), u"…"_s);
    QVERIFY(!guide->hasOnAir());
    QCOMPARE(guide->upcoming()->count(), 0);

    QSignalSpy shown(guide.get(), &ProgrammeGuide::shownChanged);
    QTRY_VERIFY(!guide->pending());
    // The answer changes headline, current programme and list together, but is announced once.
    QCOMPARE(shown.count(), 1);
    QCOMPARE(guide->headline(), u"Öğle Haberleri"_s);
    QVERIFY(guide->hasOnAir());
    QCOMPARE(guide->onAir().title, u"Öğle Haberleri"_s);
    QCOMPARE(guide->onAir().start, u"14:30"_s);
    QCOMPARE(guide->onAir().end, u"15:30"_s);
    // 12:00 is 30 minutes into a programme of 60, which gives exactly 0.5.
    QCOMPARE(guide->onAir().progress, 0.5);
    QCOMPARE(upcomingLines(*guide->upcoming()), (QStringList { u"15:30 Dizi"_s, u"16:30 Film"_s }));

    QSignalSpy removed(guide->upcoming(), &QAbstractItemModel::rowsRemoved);
    // Compact shows just the next programme. The row must leave through one removal and not a
    // model reset, so that a view keeps its other rows.
    guide->setCompact(true);
    QCOMPARE(upcomingLines(*guide->upcoming()), (QStringList { u"15:30 Dizi"_s }));
    QCOMPARE(removed.count(), 1);
    guide->setCompact(false);
    QCOMPARE(guide->upcoming()->count(), 2);
    // Switching compact on and off works on the entries already fetched.
    QCOMPARE(m_xtream->guideRequests(101), 1);
}

void TestProgrammeGuide::withoutGuideData()
{
    const auto guide = makeGuide(u"x102"_s);
    QCOMPARE(guide->headline(), u"…"_s);
    // No guide was set for 102. The placeholder "…" stands for waiting and must give way to the
    // text for no information.
    QTRY_VERIFY(!guide->pending());
    QCOMPARE(guide->headline(), u"Yayın bilgisi yok"_s);
    QVERIFY(!guide->hasOnAir());
    QCOMPARE(guide->onAir().start, QString());
    QCOMPARE(guide->upcoming()->count(), 0);
    QCOMPARE(m_xtream->guideRequests(102), 1);
}

void TestProgrammeGuide::failedRequestCountsAsEmpty_data()
{
    QTest::addColumn<ScriptedResponse>("answer");
    // The rows fail at different depths: an HTTP error, a good status with an unreadable body, a
    // refusal of the account and a connection that ends without an answer. The panel must look the
    // same after all of them.
    QTest::newRow("server error") << ScriptedResponse::json(500, "{}");
    QTest::newRow("not JSON") << ScriptedResponse::json(200, "<html>");
    QTest::newRow("refused account") << ScriptedResponse::json(403, "{}");
    QTest::newRow("connection closed") << ScriptedResponse::closeAtOnce();
}

void TestProgrammeGuide::failedRequestCountsAsEmpty()
{
    QFETCH(ScriptedResponse, answer);
    m_xtream->setGuideAnswer(104, answer);
    const auto guide = makeGuide(u"x104"_s);
    QVERIFY(guide->pending());
    QTRY_VERIFY(!guide->pending());
    QCOMPARE(guide->headline(), u"Yayın bilgisi yok"_s);
    QVERIFY(!guide->hasOnAir());
    QCOMPARE(guide->upcoming()->count(), 0);
    // At least one and not exactly one, so a client that repeats a failed request passes too.
    QVERIFY(m_xtream->guideRequests(104) >= 1);
}

void TestProgrammeGuide::onlyANewChannelIdAsksAgain()
{
    const auto guide = makeGuide(u"x101"_s);
    QTRY_VERIFY(!guide->pending());

    // Setting the same id, refreshing and a notification from the state are three reasons to
    // redraw, and none of them may ask the server.
    guide->setChannelId(u"x101"_s);
    guide->refresh();
    m_harness->state->toggleFavorite(u"x102"_s); // the state notifies: a redraw
    QVERIFY(!guide->pending());
    QCOMPARE(m_xtream->guideRequests(101), 1);

    guide->setChannelId(u"x102"_s);
    QVERIFY(guide->pending());
    QCOMPARE(guide->channelName(), u"Show Tv"_s);
    QTRY_VERIFY(!guide->pending());
    QCOMPARE(guide->headline(), u"Yayın bilgisi yok"_s);

    // Going back to an earlier channel asks again, as the guide keeps no entries of channels it
    // has left; the count for 101 rises to 2.
    guide->setChannelId(u"x101"_s);
    QTRY_VERIFY(!guide->pending());
    QCOMPARE(guide->headline(), u"Öğle Haberleri"_s);
    QCOMPARE(m_xtream->guideRequests(101), 2);
    QCOMPARE(m_xtream->guideRequests(102), 1);
}

void TestProgrammeGuide::channelNotInTheCatalogue()
{
    const auto guide = makeGuide(u"x999"_s);
    // An unknown id never becomes pending: no request is sent, so no answer would come to end the
    // wait.
    QVERIFY(!guide->pending());
    QCOMPARE(guide->headline(), u"Yayın bilgisi yok"_s);
    QCOMPARE(guide->channelNumber(), 0);
    QCOMPARE(guide->channelName(), QString());
    QCOMPARE(m_xtream->guideRequests(999), 0);
}

void TestProgrammeGuide::propertiesSetBeforeCompletionAskOnce()
{
    ProgrammeGuide guide(m_harness->clock, nullptr);
    // QML calls classBegin() before it sets properties and componentComplete() after. Between the
    // two the setters only store, so x102, replaced before completion, is never asked for.
    guide.classBegin();
    guide.setChannelId(u"x102"_s);
    guide.setState(m_harness->state.get());
    guide.setChannelId(u"x101"_s);
    QVERIFY(!guide.pending());
    guide.componentComplete();
    QVERIFY(guide.pending());
    QTRY_VERIFY(!guide.pending());
    QCOMPARE(m_xtream->guideRequests(101), 1);
    QCOMPARE(m_xtream->guideRequests(102), 0);
}

void TestProgrammeGuide::lateAnswerForALeftChannelIsDropped()
{
    // This programme runs from 11:00 to 13:00 and so covers the clock's 12:00. If the late answer
    // were accepted, its title would become the headline.
    ScriptedResponse slow = ScriptedResponse::json(
        200, guide_test::listingsJson({ { u"Geç Haber"_s, utc(11, 0), utc(13, 0) } }));
    slow.headerDelay = 300ms;
    m_xtream->setGuideAnswer(104, slow);
    const auto guide = makeGuide(u"x104"_s);
    QVERIFY(guide->pending());
    guide->setChannelId(u"x102"_s);
    QTRY_VERIFY(!guide->pending());
    QCOMPARE(guide->headline(), u"Yayın bilgisi yok"_s);

    // Placed after the answer for x102 has been shown, so any signal counted from here on would
    // come from the late one.
    QSignalSpy shown(guide.get(), &ProgrammeGuide::shownChanged);
    waitForSlowerWitness();
    // The request for the left channel did go out, so there was a late answer to drop.
    QCOMPARE(m_xtream->guideRequests(104), 1);
    QCOMPARE(shown.count(), 0);
    QCOMPARE(guide->headline(), u"Yayın bilgisi yok"_s);
    QVERIFY(guide->entries().isEmpty());
    QCOMPARE(guide->channelName(), u"Show Tv"_s);
}

void TestProgrammeGuide::guideGoneWhileWaiting()
{
    ScriptedResponse slow = ScriptedResponse::json(200, guide_test::listingsJson(trtDay));
    slow.headerDelay = 300ms;
    m_xtream->setGuideAnswer(104, slow);
    auto guide = makeGuide(u"x104"_s);
    QVERIFY(guide->pending());
    // Destroyed while its request is still open. The answer must not touch the guide any more;
    // doing so could crash the test while the witness keeps the event loop running.
    guide.reset();
    waitForSlowerWitness();
    QCOMPARE(m_xtream->guideRequests(104), 1);
}

void TestProgrammeGuide::redrawsReadTheClock()
{
    const auto guide = makeGuide(u"x101"_s);
    QTRY_VERIFY(!guide->pending());
    QCOMPARE(guide->onAir().progress, 0.5);

    // No timer of its own: the progress stands until the next redraw.
    m_harness->clock->advance(15min);
    QCOMPARE(guide->onAir().progress, 0.5);
    QSignalSpy shown(guide.get(), &ProgrammeGuide::shownChanged);
    // At 12:15 the programme is 45 of its 60 minutes in, so the redraw moves the progress to 0.75
    // and signals once.
    guide->refresh();
    QCOMPARE(shown.count(), 1);
    QCOMPARE(guide->onAir().progress, 0.75);
    // The clock has not moved, so nothing shown differs and no second signal may come.
    guide->refresh();
    QCOMPARE(shown.count(), 1);

    // 12:35 UTC: the news is over. A notification of the state redraws.
    m_harness->clock->advance(20min);
    m_harness->state->toggleFavorite(u"x101"_s);
    QCOMPARE(guide->headline(), u"Dizi"_s);
    QCOMPARE(guide->onAir().start, u"15:30"_s);
    // Dizi began at 12:30 UTC and has moved from the upcoming list to the air, which leaves Film
    // alone in the list.
    QCOMPARE(upcomingLines(*guide->upcoming()), (QStringList { u"16:30 Film"_s }));
    // Even the change of programme came from the entries of the first answer.
    QCOMPARE(m_xtream->guideRequests(101), 1);
}

QTEST_GUILESS_MAIN(TestProgrammeGuide)
#include "test_programme_guide.moc"
