#include "guide_xtream.h"
#include "manual_clock.h"
#include "quick_support.h"
#include "state/app_state.h"
#include "state/lifecycle.h"
#include "state/playback.h"
#include "state/programme_guide.h"
#include "state_fixtures.h"

#include <QColor>
#include <QFont>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QtQuickTest/quicktest.h>

#include <ctime>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace orvia;
using namespace orvia::testing;
using guide_test::GuideXtream;
using state_test::FakeCompanion;

namespace {

const QString epgPage = u"\"file://"_s + QStringLiteral(ORVIA_EPG_PAGES) + u"/EpgPage.qml\""_s;
const QColor grey(0xA1, 0xA1, 0xAA);
const QColor track(0x2A, 0x2A, 0x35);
const QColor amber(0xFB, 0xBF, 0x24);

// The manual clock stands at 2025-01-01 12:00 UTC, 15:00 in Istanbul.
EpochMs utc(int hour, int minute)
{
    return QDateTime(QDate(2025, 1, 1), QTime(hour, minute), QTimeZone::utc()).toMSecsSinceEpoch();
}

QString textOf(QQuickItem* item)
{
    return item ? item->property("text").toString() : u"<missing>"_s;
}

QFont fontOf(QQuickItem* item)
{
    return item->property("font").value<QFont>();
}

qreal bottomOf(QQuickItem* item)
{
    return item->mapToScene(QPointF(0, item->height())).y();
}

qreal topOf(QQuickItem* item)
{
    return item->mapToScene(QPointF(0, 0)).y();
}

} // namespace

// The programme panel in the real application window over an Xtream playlist
// on loopback: texts, sizes, colours and spacing of both forms, the progress
// bar's filled part, the "Sonra" lines, a channel without guide data, long
// titles cut, and a redraw moving the progress on.
class TestEpgPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void bothFormsWithGuide();
    void withoutGuide();
    void longTitlesAreCut();
    void redrawMovesTheProgress();

private:
    AppState* state() const { return AppState::create(nullptr, nullptr); }
    QQuickItem* navigation() const { return findItem(m_view->rootObject(), u"navigation"_s); }
    QQuickItem* page() const { return navigation()->property("currentItem").value<QQuickItem*>(); }
    QQuickItem* panel(bool compact) const
    {
        return findItem(page(), compact ? u"epgCompact"_s : u"epgFull"_s);
    }
    QQuickItem* part(bool compact, const QString& name) const { return findItem(panel(compact), name); }
    QList<QQuickItem*> upcomingLines(bool compact) const;
    // Opens the page showing channelId and waits until both panels have their guide.
    void show(const QString& channelId);
    void shoot(const QString& name);

    GuideXtream m_xtream;
    FakeCompanion m_companion;
    QTemporaryDir m_dir;
    ApplicationLifecycle m_lifecycle { Qt::ApplicationActive };
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    std::unique_ptr<QQuickView> m_view;
};

void TestEpgPanel::initTestCase()
{
    qputenv("TZ", "TRT-3");
    tzset();
    m_xtream.setGuide(101,
        { { u"Öğle Haberleri"_s, utc(11, 30), utc(12, 30) }, { u"Dizi: Kuruluş"_s, utc(12, 30), utc(13, 30) },
            { u"Akşam Filmi"_s, utc(13, 30), utc(15, 0) } });
    m_xtream.setGuide(103,
        { { u"Çok uzun bir program adı: canlı yayın, röportajlar, haberler ve hava durumu ile gün boyu süren "
            u"özel yayın kuşağı"_s,
              utc(11, 0), utc(13, 0) },
            { u"Bir sonraki programın da kısaltılması gereken kadar uzun bir adı var, gerçekten çok uzun"_s,
                utc(13, 0), utc(14, 0) } });
    m_companion.setPlaylists({ m_xtream.playlist(1) });
    Clock::setForFlows(m_clock);
    startApplication(m_view, m_companion.baseUrl(), m_dir, m_lifecycle);
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QTRY_VERIFY_WITH_TIMEOUT(
        state()->phase() == AppState::Phase::Ready && state()->channelCount() == 4, 15000);
}

void TestEpgPanel::init()
{
    QTest::failOnWarning(QRegularExpression(u"qrc:/Orvia/"_s));
    QTest::failOnWarning(QRegularExpression(u"EpgPage"_s));
}

void TestEpgPanel::cleanup()
{
    QQmlExpression pop(qmlContext(navigation()), navigation(),
        u"{ while (depth > 1) pop(undefined, StackView.Immediate); }"_s);
    pop.evaluate();
    QTRY_VERIFY(!navigation()->property("busy").toBool());
}

QList<QQuickItem*> TestEpgPanel::upcomingLines(bool compact) const
{
    QList<QQuickItem*> lines;
    findFirst(
        panel(compact),
        [&lines](QQuickItem* item) {
            if (item->objectName() == u"epgUpcoming")
                lines.append(item);
            return false;
        },
        true);
    return lines;
}

void TestEpgPanel::show(const QString& channelId)
{
    pushPage(navigation(), epgPage, navigation()->property("depth").toInt() + 1);
    QCOMPARE(page()->objectName(), u"epgPage"_s);
    page()->setProperty("channelId", channelId);
    for (const bool compact : { false, true }) {
        QCOMPARE(textOf(part(compact, u"epgHeadline"_s)), u"…"_s);
        QVERIFY(!part(compact, u"epgProgressRow"_s)->isVisible());
    }
    for (const bool compact : { false, true })
        QTRY_VERIFY(!panel(compact)->property("flow").value<ProgrammeGuide*>()->pending());
    QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
}

void TestEpgPanel::shoot(const QString& name)
{
    QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
    QVERIFY(saveScreenshot(m_view->grabWindow(), name));
}

void TestEpgPanel::bothFormsWithGuide()
{
    show(u"x101"_s);
    const QImage shot = m_view->grabWindow();
    for (const bool compact : { false, true }) {
        const QString form = compact ? u"compact"_s : u"full"_s;
        QQuickItem* channelLine = part(compact, u"epgChannelLine"_s);
        QCOMPARE(textOf(channelLine), u"1 · Trt 1"_s);
        QCOMPARE(fontOf(channelLine).pixelSize(), 13);
        QCOMPARE(channelLine->property("color").value<QColor>(), grey);
        QCOMPARE(channelLine->property("maximumLineCount").toInt(), 1);

        QQuickItem* headline = part(compact, u"epgHeadline"_s);
        QCOMPARE(textOf(headline), u"Öğle Haberleri"_s);
        QCOMPARE(fontOf(headline).pixelSize(), compact ? 19 : 24);
        QCOMPARE(fontOf(headline).weight(), 800);
        QCOMPARE(headline->property("maximumLineCount").toInt(), 2);

        // The progress row 10 pixels below the title: start, bar, end, 10 apart.
        QQuickItem* start = part(compact, u"epgStart"_s);
        QQuickItem* end = part(compact, u"epgEnd"_s);
        QQuickItem* bar = part(compact, u"epgProgressTrack"_s);
        QQuickItem* fill = part(compact, u"epgProgressFill"_s);
        QVERIFY(part(compact, u"epgProgressRow"_s)->isVisible());
        QCOMPARE(textOf(start), u"14:30"_s);
        QCOMPARE(textOf(end), u"15:30"_s);
        QCOMPARE(fontOf(start).pixelSize(), 12);
        QCOMPARE(start->property("color").value<QColor>(), grey);
        QCOMPARE(topOf(start) - bottomOf(headline), 10.0);
        QCOMPARE(bar->x() - (start->x() + start->width()), 10.0);
        QCOMPARE(end->x() - (bar->x() + bar->width()), 10.0);
        QCOMPARE(end->x() + end->width(), panel(compact)->width());
        QCOMPARE(bar->height(), 4.0);
        QCOMPARE(bar->property("radius").toReal(), 3.0);
        QCOMPARE(bar->property("color").value<QColor>(), track);
        QCOMPARE(fill->property("color").value<QColor>(), amber);
        QCOMPARE(fill->width(), bar->width() * 0.5);
        // On screen: the left half amber, the right half the track colour.
        const QRect filled = sceneRect(fill).adjusted(3, 1, -3, -1);
        QVERIFY2(countPixels(shot, filled, amber.rgb()) >= filled.width() * filled.height() * 9 / 10,
            qPrintable(form));
        const QRect rest = sceneRect(bar).adjusted(int(bar->width() / 2) + 3, 1, -3, -1);
        QVERIFY2(
            countPixels(shot, rest, track.rgb()) >= rest.width() * rest.height() * 9 / 10, qPrintable(form));

        // "Sonra" lines, 8 pixels below what comes before: two in the full form, one compact.
        const QList<QQuickItem*> lines = upcomingLines(compact);
        QCOMPARE(lines.size(), compact ? 1 : 2);
        const QStringList starts { u"15:30"_s, u"16:30"_s };
        const QStringList titles { u"Dizi: Kuruluş"_s, u"Akşam Filmi"_s };
        qreal above = bottomOf(part(compact, u"epgProgressRow"_s));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QQuickItem* lead = findItem(lines[i], u"epgUpcomingLead"_s);
            QQuickItem* title = findItem(lines[i], u"epgUpcomingTitle"_s);
            QCOMPARE(textOf(lead), u"Sonra "_s + starts[i] + u"  "_s);
            QCOMPARE(textOf(title), titles[i]);
            QCOMPARE(lead->property("color").value<QColor>(), grey);
            QCOMPARE(fontOf(lead).pixelSize(), 14);
            QCOMPARE(fontOf(title).pixelSize(), 14);
            QCOMPARE(title->property("maximumLineCount").toInt(), 1);
            QCOMPARE(topOf(lead) - above, 8.0);
            QCOMPARE(title->x(), lead->width());
            above = bottomOf(lines[i]);
        }
    }
    shoot(u"epg_panel_guide.png"_s);
}

void TestEpgPanel::withoutGuide()
{
    show(u"x102"_s);
    for (const bool compact : { false, true }) {
        QCOMPARE(textOf(part(compact, u"epgChannelLine"_s)), u"2 · Show Tv"_s);
        QCOMPARE(textOf(part(compact, u"epgHeadline"_s)), u"Yayın bilgisi yok"_s);
        QVERIFY(!part(compact, u"epgProgressRow"_s)->isVisible());
        QVERIFY(upcomingLines(compact).isEmpty());
        // Nothing below the title.
        QCOMPARE(panel(compact)->height(),
            part(compact, u"epgChannelLine"_s)->height() + part(compact, u"epgHeadline"_s)->height());
    }
    shoot(u"epg_panel_no_guide.png"_s);
}

void TestEpgPanel::longTitlesAreCut()
{
    show(u"x103"_s);
    for (const bool compact : { false, true }) {
        QQuickItem* headline = part(compact, u"epgHeadline"_s);
        QCOMPARE(headline->property("lineCount").toInt(), 2);
        QVERIFY(headline->property("truncated").toBool());
        QQuickItem* title = findItem(upcomingLines(compact).value(0), u"epgUpcomingTitle"_s);
        QVERIFY(title);
        QCOMPARE(title->property("lineCount").toInt(), 1);
        QVERIFY(title->property("truncated").toBool());
    }
    shoot(u"epg_panel_long_titles.png"_s);
}

void TestEpgPanel::redrawMovesTheProgress()
{
    const qsizetype asked = m_xtream.guideRequests(101);
    show(u"x101"_s);
    QQuickItem* fill = part(false, u"epgProgressFill"_s);
    QQuickItem* bar = part(false, u"epgProgressTrack"_s);
    QCOMPARE(fill->width(), bar->width() * 0.5);

    // No timer: the bar stands until something makes the screen redraw.
    m_clock->advance(15min);
    QCOMPARE(fill->width(), bar->width() * 0.5);
    state()->toggleFavorite(u"x104"_s); // the application state notifies
    QCOMPARE(fill->width(), bar->width() * 0.75);

    m_clock->advance(6min);
    const Channel* other = state()->live().channelById(u"x102");
    QVERIFY(other);
    Playback* playback = Playback::create(nullptr, nullptr);
    playback->play(PlayedChannel::of(*other)); // the live player notifies
    QCOMPARE(fill->width(), bar->width() * 0.85);
    playback->stop();
    QCOMPARE(m_xtream.guideRequests(101), asked + 2); // one per panel, none for the redraws
    // The last case: the clock is left where it is.
}

ORVIA_WINDOW_TEST_MAIN(TestEpgPanel)
#include "test_epg_panel.moc"
