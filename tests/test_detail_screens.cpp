// The movie and series detail screens in the real application window under
// Xvfb, over an Xtream list scripted on a loopback server: the play and
// resume labels from the watch progress, the details shown or left out, the
// series' resume point, season chips and play queue, a failed episode list,
// the wide and narrow header, and one movie played for real (orvia-provider's
// movie 201 through libmpv) and shown again with its new progress.

#include "await_task.h"
#include "provider_process.h"
#include "quick_support.h"
#include "services/mpv_player.h"
#include "state/app_state.h"
#include "state/episode_list_model.h"
#include "state/lifecycle.h"
#include "state/movie_detail_flow.h"
#include "state/series_detail_flow.h"
#include "state/vod_player_session.h"
#include "state/vod_state.h"
#include "state_fixtures.h"
#include "widgets/poster_image_provider.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace orvia;
using namespace orvia::testing;
using namespace state_test;

namespace {

// Milliseconds for waits that depend on an answer from a server or on a loaded picture. Waits
// without a timeout of their own use Qt Test's default instead.
constexpr int LoadTimeout = 15000;
constexpr int PlayTimeout = 20000;
constexpr int ProviderStartLimitMs = 180000;
const QString pages = QStringLiteral(ORVIA_DETAIL_PAGES);

struct MovieRecord {
    // The page and progress key of a movie is "m" followed by this number, so 203 is opened and
    // saved as "m203".
    qint64 id = 0;
    QString name;
    QString rating; // empty: unrated
};

struct SeriesRecord {
    qint64 id = 0;
    QString name;
    // Season number and its episode count, in the order the server lists them.
    QList<std::pair<int, int>> seasons;
    QString plot;
    QString genre;
};

// An episode's provider id: the series id, the season and the number.
QString episodeId(qint64 seriesId, int season, int number)
{
    // Series 311, season 1, episode 3 gives 3110000 + 100 + 3 = "3110103". Ids stay distinct as
    // long as seasons and episode numbers are below 100. The progress key is this id behind an
    // "e".
    return QString::number(seriesId * 10000 + season * 100 + number);
}

QByteArray posterPng(QColor top, QColor bottom)
{
    // Twice as wide and high as 120 by 180, the 2:3 shape that headerWidthAtTheBreakpoint also
    // expects of the poster item.
    QImage image(240, 360, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, 360);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(image.rect(), gradient);
    // Painting has to be finished before the image is encoded, since the painter is still active
    // on it until here.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into bytes, so the array holds the whole PNG as soon as save
    // returns.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One Xtream account ("user" / "pass-secret") on a loopback server: the
// movies and series below, their details, poster pictures, and movie 201's
// stream sent on to orvia-provider.
class ScriptedXtream {
public:
    // The part of a name behind " - " is where the pages get the year and the quality from: "Yarım
    // Kalan - 2019 4K" becomes the fact "2019" and the badge "4K". Movie 205 has neither, and 202
    // and 205 have no rating. The application has to report exactly this many movies before the
    // first case runs.
    static inline const QList<MovieRecord> movies {
        { 201, u"Deneme Filmi - 2024"_s, u"7.8"_s },
        { 202, u"Kısa Bakış - 2021"_s, {} },
        { 203, u"Yarım Kalan - 2019 4K"_s, u"8.1"_s },
        { 204, u"Bilgisiz Film - 2020"_s, u"6.5"_s },
        { 205, u"Dokunulmamış"_s, {} },
    };
    // Series 311 to 314 have the same shape, two seasons of ten, so that each row of
    // seriesResumePoint can save progress under a series of its own without touching the others.
    // 320 has one season, 330 has seasons 2 and 5 with a gap between them, 340 is made to fail in
    // initTestCase, and 350 has no season at all.
    static inline const QList<SeriesRecord> series {
        { 311, u"Uzun Yol"_s, { { 1, 10 }, { 2, 10 } }, u"İki sezonluk bir yol hikâyesi."_s, u"Dram"_s },
        { 312, u"Yarıda Kalan"_s, { { 1, 10 }, { 2, 10 } }, {}, {} },
        { 313, u"Sezon Sonu"_s, { { 1, 10 }, { 2, 10 } }, {}, {} },
        { 314, u"Hepsi Bitti"_s, { { 1, 10 }, { 2, 10 } }, {}, {} },
        { 320, u"Tek Sezon"_s, { { 1, 4 } }, {}, {} },
        { 330, u"Seçmeli Sezonlar - 2018"_s, { { 5, 3 }, { 2, 4 } },
            u"Sezonları atlayarak yayınlanan dizi."_s, u"Macera"_s },
        { 340, u"Kırık Dizi"_s, { { 1, 2 } }, {}, {} },
        { 350, u"Boş Dizi"_s, {}, {}, {} },
    };

    ScriptedXtream()
    {
        // The handler keeps a pointer to this object, so the object must stay where it is while
        // the server runs. answer() knows neither of the two picture paths below and would give
        // 404 for them, which is why they are registered on their own.
        m_server.setHandler([this](const RecordedRequest& request) { return answer(request); });
        m_server.on(
            "GET", "/poster/203.png", pictureAnswer(QColor(0x7C, 0x3A, 0xED), QColor(0x1E, 0x1B, 0x4B)));
        m_server.on(
            "GET", "/cover/330.png", pictureAnswer(QColor(0x0E, 0xA5, 0xE9), QColor(0x0C, 0x4A, 0x6E)));
    }

    QString baseUrl() const { return m_server.baseUrl(); }
    // Has to be called before movie 201 is played, because answer() puts this address in front of
    // the redirect's path.
    void setProvider(const QString& providerUrl) { m_provider = providerUrl; }
    // Changes the status of one series' details. The body is still sent, so the status is what
    // tells the application of a failure.
    void setSeriesInfoStatus(qint64 seriesId, int status) { m_seriesInfoStatus.insert(seriesId, status); }
    void setMovieInfoStatus(qint64 streamId, int status) { m_movieInfoStatus.insert(streamId, status); }
    // Counts the recorded requests whose action and id both match. Callers take a count beforehand
    // and compare against it, so earlier requests for the same id do not disturb them.
    qsizetype count(const QString& action, const QString& idName, qint64 id) const
    {
        qsizetype n = 0;
        for (const RecordedRequest& request : m_server.requests()) {
            const QUrlQuery query = request.queryItems();
            if (query.queryItemValue(u"action"_s) == action
                && query.queryItemValue(idName) == QString::number(id))
                ++n;
        }
        return n;
    }

private:
    static ScriptedResponse pictureAnswer(QColor top, QColor bottom)
    {
        return { .headers = { { "Content-Type", "image/png" } }, .body = posterPng(top, bottom) };
    }

    // Builds the list anew for each request. These facts are known to the application without
    // asking for a movie's details, which is what the "details failing" row relies on.
    QByteArray movieList() const
    {
        QJsonArray array;
        for (const MovieRecord& movie : movies) {
            QJsonObject object { { u"stream_id"_s, double(movie.id) }, { u"name"_s, movie.name },
                { u"category_id"_s, u"1"_s }, { u"container_extension"_s, u"mp4"_s } };
            // An unrated movie has no "rating" member at all, rather than an empty one.
            if (!movie.rating.isEmpty())
                object.insert(u"rating"_s, movie.rating);
            array.append(object);
        }
        return jsonBytes(array);
    }

    // Repeats plot and genre in the list, where 312 to 350 mostly send them as empty strings; only
    // 311 and 330 have text.
    QByteArray seriesList() const
    {
        QJsonArray array;
        for (const SeriesRecord& record : series) {
            QJsonObject object { { u"series_id"_s, double(record.id) }, { u"name"_s, record.name },
                { u"category_id"_s, u"1"_s }, { u"plot"_s, record.plot }, { u"genre"_s, record.genre } };
            // The address has to be a full one with the server's own port, which is known only
            // while the server runs, so it cannot be part of the static record.
            if (record.id == 330)
                object.insert(u"cover"_s, m_server.baseUrl() + u"/cover/330.png"_s);
            array.append(object);
        }
        return jsonBytes(array);
    }

    // Only 203 and 201 have details; any other id gets an empty "info" object, which is still a
    // valid answer. For 203, 5400 seconds become "1 sa 30 dk" on the page.
    QByteArray movieInfo(qint64 id) const
    {
        QJsonObject info;
        if (id == 203) {
            info = { { u"plot"_s, u"Yarıda bırakılmış bir yolculuğun hikâyesi."_s },
                { u"genre"_s, u"Dram, Gerilim"_s }, { u"cast"_s, u"Ayşe Yılmaz, Mehmet Öz"_s },
                { u"director"_s, u"İpek Şen"_s }, { u"duration_secs"_s, 5400 },
                { u"movie_image"_s, m_server.baseUrl() + u"/poster/203.png"_s } };
        } else if (id == 201) {
            // The same length as the file orvia-provider plays, which
            // playingShowsTheNewProgressOnReturn finds again as the saved duration.
            info = { { u"plot"_s, u"Kısa bir deneme filmi."_s }, { u"duration_secs"_s, 30 } };
        }
        return jsonBytes(QJsonObject {
            { u"info"_s, info }, { u"movie_data"_s, QJsonObject { { u"stream_id"_s, double(id) } } } });
    }

    // Groups the episodes under their season number as a string key. An id that is not in the
    // table, and a series without seasons such as 350, both end with an empty "episodes" object.
    QByteArray seriesInfo(qint64 id) const
    {
        QJsonObject episodes;
        QJsonObject info;
        for (const SeriesRecord& record : series) {
            if (record.id != id)
                continue;
            // A cast is sent for 311 only; the other series send an empty string.
            info = { { u"plot"_s, record.plot }, { u"genre"_s, record.genre },
                { u"cast"_s, record.id == 311 ? u"Ali Veli, Zeynep Kaya"_s : QString() } };
            // Every episode gets 2700 seconds, shown as "45 dk", and a title made from its number
            // alone. "Yol ayrımı 3" therefore exists in both seasons of 311, and the id or the
            // code has to tell the two apart.
            for (const auto& [season, count] : record.seasons) {
                QJsonArray list;
                for (int number = 1; number <= count; ++number)
                    list.append(QJsonObject { { u"id"_s, episodeId(id, season, number) },
                        { u"episode_num"_s, number }, { u"season"_s, season },
                        { u"title"_s, u"Yol ayrımı %1"_s.arg(number) },
                        { u"container_extension"_s, u"mp4"_s },
                        { u"info"_s,
                            QJsonObject { { u"duration_secs"_s, 2700 },
                                { u"plot"_s,
                                    u"Bölüm %1 konusu: ekip yeniden yola çıkar."_s.arg(number) } } } });
                episodes.insert(QString::number(season), list);
            }
        }
        return jsonBytes(QJsonObject { { u"info"_s, info }, { u"episodes"_s, episodes } });
    }

    // Answers in order of the tests below: the one stream, then anything that is not the Xtream
    // interface, then the interface by its action. An action without a branch gets an empty list
    // with status 200.
    ScriptedResponse answer(const RecordedRequest& request) const
    {
        // Takes "/movie/user/pass-secret/201.mp4" and sends the player on to the provider's own
        // account path. Streams of the other movies end in the 404 below, so only 201 can be
        // played for real.
        if (request.path.startsWith("/movie/") && request.path.endsWith("/201.mp4"))
            return { .status = 302,
                .headers = { { "Location", (m_provider + u"/movie/demo/demo/201.mp4"_s).toUtf8() } } };
        if (request.path != "/player_api.php")
            return { .status = 404 };
        const QUrlQuery query = request.queryItems();
        const QString action = query.queryItemValue(u"action"_s);
        // A request without an action is the login, whose answer has to report an active account
        // before the lists are asked for.
        if (action.isEmpty())
            return ScriptedResponse::json(200,
                R"({"user_info":{"auth":1,"status":"Active","exp_date":"4102444800"},"server_info":{}})");
        if (action == u"get_live_categories")
            return ScriptedResponse::json(200, R"([{"category_id":"1","category_name":"Ulusal"}])");
        if (action == u"get_live_streams")
            return ScriptedResponse::json(
                200, R"([{"num":1,"name":"Trt 1","stream_id":1,"category_id":"1"}])");
        if (action == u"get_vod_categories")
            return ScriptedResponse::json(200, R"([{"category_id":"1","category_name":"Filmler"}])");
        if (action == u"get_series_categories")
            return ScriptedResponse::json(200, R"([{"category_id":"1","category_name":"Diziler"}])");
        if (action == u"get_vod_streams")
            return ScriptedResponse::json(200, movieList());
        if (action == u"get_series")
            return ScriptedResponse::json(200, seriesList());
        if (action == u"get_vod_info") {
            const qint64 id = query.queryItemValue(u"vod_id"_s).toLongLong();
            // An id without an entry in the status table answers 200. A missing or unreadable id
            // becomes 0, which has no entry and no details.
            return ScriptedResponse::json(m_movieInfoStatus.value(id, 200), movieInfo(id));
        }
        if (action == u"get_series_info") {
            const qint64 id = query.queryItemValue(u"series_id"_s).toLongLong();
            return ScriptedResponse::json(m_seriesInfoStatus.value(id, 200), seriesInfo(id));
        }
        return ScriptedResponse::json(200, "[]");
    }

    FixtureHttpServer m_server;
    QString m_provider;
    // Holds only the ids that differ from 200.
    QHash<qint64, int> m_seriesInfoStatus;
    QHash<qint64, int> m_movieInfoStatus;
};

// Delivers the press and the release directly and returns when both are handled, so no window
// manager focus is needed. The window passes the key to its item with active focus, which has to
// be the intended one before the call.
void sendKey(QWindow* window, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QGuiApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QGuiApplication::sendEvent(window, &release);
}

// Cuts "S01B03 · Yol ayrımı 3" down to "S01B03". A subtitle without the separator comes back
// whole, and the order of the queue is kept.
QStringList codesOf(const QList<VodItemRequest>& items)
{
    QStringList codes;
    for (const VodItemRequest& item : items)
        codes.append(item.subtitleText().section(u" · "_s, 0, 0));
    return codes;
}

} // namespace

// All cases share one running application, one account and one store of progress and favourites.
// cleanup() puts the page stack and the window size back but not the saved entries, so cases
// either use ids of their own, write the entry they need first, or depend on the order of the
// slots: seasonChips opens 320 before episodeTilesFollowTheirProgress saves anything for it. A new
// case should pick its ids with that in mind.
class TestDetailScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void moviePlayLabelFollowsProgress_data();
    void moviePlayLabelFollowsProgress();
    void movieDetailsShownOrLeftOut_data();
    void movieDetailsShownOrLeftOut();
    void favouriteButtonToggles_data();
    void favouriteButtonToggles();
    void seriesResumePoint_data();
    void seriesResumePoint();
    void seasonChips_data();
    void seasonChips();
    void failedEpisodesKeepPlayDisabledAndAreAskedAgain();
    void openWithAnIdOfAnotherKindPushesNothing();
    void seriesWithoutEpisodes();
    void episodeTilePlaysTheRestOfTheSeries();
    void episodeTilesFollowTheirProgress();
    void headerWidthAtTheBreakpoint_data();
    void headerWidthAtTheBreakpoint();
    void playingShowsTheNewProgressOnReturn();
    void screenshots();

private:
    AppState* state() const { return AppState::create(nullptr, nullptr); }
    // Gives the tests the same state the pages work on: a favourite toggled by a click on a page
    // is read back through this.
    VodState* vod() const { return VodState::create(nullptr, nullptr); }
    // The application's StackView, from which depth, currentItem and busy are read below.
    QQuickItem* navigation() const { return findItem(m_view->rootObject(), u"navigation"_s); }
    int depth() const { return navigation()->property("depth").toInt(); }
    QQuickItem* topPage() const { return navigation()->property("currentItem").value<QQuickItem*>(); }
    // Searches the top page alone, so an item of the same name on the page beneath cannot match.
    // Hidden items are found too, which lets a case check isVisible() on them; use visibleOnTop to
    // ask that nothing visible has the name.
    QQuickItem* onTop(const QString& name) const { return findItem(topPage(), name); }
    QQuickItem* visibleOnTop(const QString& name) const { return findVisible(topPage(), name); }
    // Opens the page through VodDetails.open, as the other screens do.
    void openDetails(const QString& itemId);
    // The page with a launcher that only records (tests/detail_screens).
    void openRecorded(const QString& itemId);
    // The stack is busy while a page slides in or out. Clicking or measuring during that time
    // would use positions that are still changing.
    void waitSettled() { QTRY_VERIFY(!navigation()->property("busy").toBool()); }
    // The flow belongs to the page on top, so it has to be fetched again after another page was
    // opened.
    MovieDetailFlow* movieFlow() const { return topPage()->property("flow").value<MovieDetailFlow*>(); }
    SeriesDetailFlow* seriesFlow() const { return topPage()->property("flow").value<SeriesDetailFlow*>(); }
    // Position and duration are in seconds. Movies leave seriesId out; for an episode it is what
    // ties the entry to its series' resume point.
    void saveProgress(
        const QString& key, qint64 position, qint64 duration, std::optional<qint64> seriesId = {});
    QQuickItem* episodeTile(const QString& code) const;
    void shoot(const QString& name);

    ProviderProcess m_provider;
    QTemporaryDir m_providerMedia;
    ScriptedXtream m_xtream;
    FakeCompanion m_companion;
    QTemporaryDir m_dir;
    ApplicationLifecycle m_lifecycle { Qt::ApplicationActive };
    std::unique_ptr<QQuickView> m_view;
    // Raised before each save, so a later call has a later time whatever the clock says. The
    // resume point depends on this order.
    qint64 m_savedAt = 1'700'000'000'000;
};

// The order matters throughout: the provider's address exists once it has started, and the
// server's failures and the companion's playlist have to be in place before the application starts
// and begins to load.
void TestDetailScreens::initTestCase()
{
    QVERIFY(m_providerMedia.isValid());
    // Port 0 lets the system choose a free one, so runs next to each other do not collide;
    // baseUrl() then gives the chosen address.
    QVERIFY2(m_provider.start(
                 { u"--port"_s, u"0"_s, u"--media-dir"_s, m_providerMedia.path() }, ProviderStartLimitMs),
        m_provider.standardError().constData());
    m_xtream.setProvider(m_provider.baseUrl());
    // Two different server errors: the movie page has to stay usable without details, while the
    // series page has to show a failure.
    m_xtream.setMovieInfoStatus(204, 500);
    m_xtream.setSeriesInfoStatus(340, 503);
    m_companion.setPlaylists(
        { playlistJson(1, u"Xtream"_s, m_xtream.baseUrl(), u"xtream"_s, u"user"_s, u"pass-secret"_s) });

    startApplication(m_view, m_companion.baseUrl(), m_dir, m_lifecycle);
    // Clicks, focus and window grabs need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QTRY_VERIFY_WITH_TIMEOUT(state()->phase() == AppState::Phase::Ready, LoadTimeout);
    // Ready alone is not enough here. The pages look their item up in these lists, so opening one
    // before the lists are complete could miss it.
    QTRY_VERIFY_WITH_TIMEOUT(vod()->movieCount() == ScriptedXtream::movies.size()
            && vod()->seriesCount() == ScriptedXtream::series.size(),
        LoadTimeout);
    // saveProgress and the pages' labels depend on the progress being there, so a missing one is
    // reported here instead of in some later case.
    QVERIFY(vod()->progress());
}

// Qt Test drops such a pattern at the end of each test function, so it has to be set again before
// each one rather than once in initTestCase.
void TestDetailScreens::init()
{
    // A warning of the QML engine (a failed binding, a type error) fails the case.
    QTest::failOnWarning(QRegularExpression(u"qrc:/Orvia/|detail_screens"_s));
}

// Runs after failed cases too, which may leave several pages open.
void TestDetailScreens::cleanup()
{
    // Pops without a transition until the first page alone is left. The expression runs in the
    // navigation's own QML context, where depth, pop and StackView can be resolved.
    QQmlExpression pop(qmlContext(navigation()), navigation(),
        u"{ while (depth > 1) pop(undefined, StackView.Immediate); }"_s);
    pop.evaluate();
    waitSettled();
    // The screenshots case narrows the window to 900 points, and clicks and layouts elsewhere
    // expect the usual size.
    m_view->resize(1280, 800);
}

// The window goes first, so that no page or player is still using the provider when it stops.
void TestDetailScreens::cleanupTestCase()
{
    m_view.reset();
    m_provider.stop();
}

// A failed check returns from this helper alone, which is why the cases call it through CHECKED.
void TestDetailScreens::openDetails(const QString& itemId)
{
    const int below = depth();
    // The comparison is made in QML, so that C++ gets a plain boolean instead of having to
    // interpret the returned object.
    QQmlExpression open(
        qmlContext(navigation()), navigation(), u"VodDetails.open(\"%1\") !== null"_s.arg(itemId));
    const bool opened = open.evaluate().toBool();
    // Checked before the result: an expression that could not run also evaluates to false and
    // would otherwise look like a refused id.
    QVERIFY2(!open.hasError(), qPrintable(open.error().toString()));
    QVERIFY(opened);
    QTRY_COMPARE(depth(), below + 1);
    waitSettled();
}

// An id starting with "m" opens the movie page and any other id the series page. The page is
// pushed with its itemId as an initial property, so its flow has the id from the start.
void TestDetailScreens::openRecorded(const QString& itemId)
{
    const QString page
        = itemId.startsWith(u'm') ? u"RecordedMovieDetail.qml"_s : u"RecordedSeriesDetail.qml"_s;
    pushPage(navigation(), u"\"file://%1/%2\", { itemId: \"%3\" }"_s.arg(pages, page, itemId), depth() + 1);
}

// Waits for the save to finish, so the entry is stored when this returns and a case can open a
// page or count signals right after it. Key and duration are taken as given, without comparing
// them to the server's lists.
void TestDetailScreens::saveProgress(
    const QString& key, qint64 position, qint64 duration, std::optional<qint64> seriesId)
{
    const ProgressEntry entry { .key = key,
        .positionSecs = position,
        .durationSecs = duration,
        .updatedAt = ++m_savedAt,
        .title = u"Kayıt"_s,
        .seriesId = seriesId };
    awaitTask(vod()->saveProgress(entry, true));
}

// All tiles share one object name and differ by their code. An episode of a season that is not
// shown has no tile, so the result may be null.
QQuickItem* TestDetailScreens::episodeTile(const QString& code) const
{
    return findFirst(
        topPage(),
        [&code](const QQuickItem* item) {
            return item->objectName() == u"episodeTile"_s && item->property("code").toString() == code;
        },
        true);
}

void TestDetailScreens::shoot(const QString& name)
{
    // No tooltip of a control the pointer last stopped over.
    QTest::mouseMove(m_view.get(), QPoint(m_view->width() - 2, m_view->height() - 2));
    // Pending layout work has to be done before the grab, or the picture may show items at their
    // former places.
    QVERIFY(QQuickTest::qWaitForPolish(m_view.get()));
    QVERIFY(saveScreenshot(m_view->grabWindow(), name));
}

// ---- movies ------------------------------------------------------------------

void TestDetailScreens::moviePlayLabelFollowsProgress_data()
{
    QTest::addColumn<QString>("itemId");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<QString>("label");
    // The second the player is asked to start at, where 0 also stands for an entry that cannot be
    // resumed.
    QTest::addColumn<double>("start");

    // Under 30 s nothing is resumable yet.
    QTest::addRow("watched 10 s") << u"m202"_s << qint64(10) << qint64(6000) << u"İzle"_s << 0.0;
    // 6000 - 3000 leaves 3000 seconds, which are the 50 minutes in the label.
    QTest::addRow("watched to 50 %") << u"m203"_s << qint64(3000) << qint64(6000)
                                     << u"Devam et · 50 dk kaldı"_s << 3000.0;
    // From 92 % on it counts as seen to the end.
    QTest::addRow("watched to the end") << u"m205"_s << qint64(5600) << qint64(6000) << u"İzle"_s << 0.0;
}

// The play button's label and start follow the saved entry; "Baştan başla"
// and the progress bar come only with a resumable one, and restart from 0.
void TestDetailScreens::moviePlayLabelFollowsProgress()
{
    QFETCH(QString, itemId);
    QFETCH(qint64, position);
    QFETCH(qint64, duration);
    QFETCH(QString, label);
    QFETCH(double, start);
    // Saved before the page opens, so the label is tested as a visitor coming back would see it.
    CHECKED(saveProgress(itemId, position, duration));
    CHECKED(openRecorded(itemId));
    QQuickItem* recorder = onTop(u"recordingLauncher"_s);
    QVERIFY(recorder);
    // The flow exists once the page is open, and the spy has to be there before the click.
    QSignalSpy plays(movieFlow(), &MovieDetailFlow::playRequested);

    QQuickItem* play = onTop(u"playButton"_s);
    QTRY_COMPARE(play->property("text").toString(), label);
    // True for the 50 % row alone. 10 seconds are below the 30 second limit, and 5600 of 6000 are
    // 93.3 %, above the 92 % at which a movie counts as finished.
    const bool resumable = start > 0;
    QCOMPARE(onTop(u"restartButton"_s)->isVisible(), resumable);
    QCOMPARE(onTop(u"movieProgress"_s)->isVisible(), resumable);
    if (resumable) {
        QQuickItem* track = onTop(u"movieProgress"_s);
        // At 3000 of 6000 seconds the bar has to fill exactly half of its track.
        QCOMPARE(onTop(u"movieProgressBar"_s)->width(), track->width() * double(position) / double(duration));
    }

    clickCentre(play);
    QTRY_COMPARE(plays.size(), 1);
    QCOMPARE(recorder->property("opened").toInt(), 1);
    // playRequested carries the queue first and the start second.
    QCOMPARE(plays.at(0).at(1).toDouble(), start);
    const auto items = plays.at(0).at(0).value<QList<VodItemRequest>>();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.at(0).key, itemId);
    // The address is made of the account, the id without its "m" and the extension from the movie
    // list: "m202" gives "/movie/user/pass-secret/202.mp4".
    QCOMPARE(items.at(0).url, m_xtream.baseUrl() + u"/movie/user/pass-secret/%1.mp4"_s.arg(itemId.mid(1)));
    QCOMPARE(recorder->property("lastStart").toDouble(), start);

    if (resumable) {
        clickCentre(onTop(u"restartButton"_s));
        QTRY_COMPARE(plays.size(), 2);
        QCOMPARE(plays.at(1).at(1).toDouble(), 0.0);
        // Restarting asks for the same queue as resuming; the start is the one difference.
        QCOMPARE(plays.at(1).at(0).value<QList<VodItemRequest>>(), items);
    }
}

void TestDetailScreens::movieDetailsShownOrLeftOut_data()
{
    QTest::addColumn<QString>("itemId");
    QTest::addColumn<QStringList>("facts");
    QTest::addColumn<QString>("quality");
    QTest::addColumn<QString>("plot");
    QTest::addColumn<QStringList>("blocks");
    QTest::addColumn<QString>("poster");

    // The facts have a fixed order: kind, year, running time, rating. Year and quality come from
    // the name, the rating from the list, and the running time from the details, which is why the
    // failing row below lacks it.
    QTest::addRow("details") << u"m203"_s << QStringList { u"Film"_s, u"2019"_s, u"1 sa 30 dk"_s, u"★ 8.1"_s }
                             << u"4K"_s << u"Yarıda bırakılmış bir yolculuğun hikâyesi."_s
                             << QStringList { u"TÜR"_s, u"Dram, Gerilim"_s, u"OYUNCULAR"_s,
                                    u"Ayşe Yılmaz, Mehmet Öz"_s, u"YÖNETMEN"_s, u"İpek Şen"_s }
                             << u"/poster/203.png"_s;
    // The details fail: the list's facts, no error, nothing else.
    QTest::addRow("details failing") << u"m204"_s << QStringList { u"Film"_s, u"2020"_s, u"★ 6.5"_s }
                                     << QString() << QString() << QStringList() << QString();
}

void TestDetailScreens::movieDetailsShownOrLeftOut()
{
    QFETCH(QString, itemId);
    QFETCH(QStringList, facts);
    QFETCH(QString, quality);
    QFETCH(QString, plot);
    QFETCH(QStringList, blocks);
    QFETCH(QString, poster);
    CHECKED(openRecorded(itemId));
    MovieDetailFlow* flow = movieFlow();
    // Everything below has to wait for the end of loading. Before that, a missing block or a
    // hidden error would prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!flow->loading(), LoadTimeout);
    QVERIFY(!visibleOnTop(u"detailSpinner"_s));

    // Compared as a whole first, so an extra fact or a changed order fails; the loop then checks
    // that each one is really drawn.
    QCOMPARE(flow->facts(), facts);
    for (const QString& fact : facts)
        QVERIFY2(findText(onTop(u"detailFacts"_s), fact), qPrintable(fact));
    QCOMPARE(onTop(u"detailQuality"_s)->isVisible(), !quality.isEmpty());
    if (!quality.isEmpty())
        QCOMPARE(onTop(u"qualityBadgeText"_s)->property("text").toString(), quality);
    QCOMPARE(onTop(u"detailPlot"_s)->isVisible(), !plot.isEmpty());
    QCOMPARE(onTop(u"detailPlot"_s)->property("text").toString(), plot);
    for (const QString& text : blocks)
        QVERIFY2(findText(topPage(), text), qPrintable(text));
    // Without details no heading may stay behind, so the labels are looked for by name and not by
    // text.
    if (blocks.isEmpty())
        QVERIFY(!visibleOnTop(u"infoBlockLabel"_s));
    QCOMPARE(flow->posterUrl(), poster.isEmpty() ? QString() : m_xtream.baseUrl() + poster);
    QVERIFY(!findText(topPage(), u"Bölümler yüklenemedi. "_s));
    // Failed details do not stop the movie from being played: the list already carries the id and
    // the extension its address is made of.
    QVERIFY(onTop(u"playButton"_s)->isEnabled());
}

void TestDetailScreens::favouriteButtonToggles_data()
{
    QTest::addColumn<QString>("itemId");
    QTest::addRow("movie") << u"m205"_s;
    QTest::addRow("series") << u"s320"_s;
}

// "Favori" with an outlined star becomes "Favorilerde" with the filled
// accent star, in the VOD state too, and back.
void TestDetailScreens::favouriteButtonToggles()
{
    QFETCH(QString, itemId);
    // The toggle is tested from a known state. A favourite left over from another case would turn
    // every expectation below around.
    QVERIFY(!vod()->isFavorite(itemId));
    CHECKED(openRecorded(itemId));
    QQuickItem* button = onTop(u"favButton"_s);
    QTRY_VERIFY(button->isVisible());
    QCOMPARE(button->property("text").toString(), u"Favori"_s);
    QCOMPARE(onTop(u"favStar"_s)->property("name").toString(), u"star_border"_s);

    // The same interface is read before and after the click, so its name has to follow the
    // button's text by itself.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), u"Favori"_s);

    clickCentre(button);
    QTRY_COMPARE(button->property("text").toString(), u"Favorilerde"_s);
    QCOMPARE(accessible->text(QAccessible::Name), u"Favorilerde"_s);
    QVERIFY(vod()->isFavorite(itemId));
    QCOMPARE(onTop(u"favStar"_s)->property("name").toString(), u"star"_s);
    QCOMPARE(onTop(u"favStar"_s)->property("color").value<QColor>(), QColor(u"#FBBF24"_s));

    // The second click also leaves the item as it was found, for the cases that use it later.
    clickCentre(button);
    QTRY_COMPARE(button->property("text").toString(), u"Favori"_s);
    QVERIFY(!vod()->isFavorite(itemId));
}

// ---- series ------------------------------------------------------------------

void TestDetailScreens::seriesResumePoint_data()
{
    QTest::addColumn<qint64>("seriesId");
    // The last saved episode (season, number) with its position of 2700 s; none when 0.
    QTest::addColumn<int>("season");
    // A season of 0 in a row below means that nothing is saved for that series.
    QTest::addColumn<int>("number");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("shownSeason");
    QTest::addColumn<QString>("resumeCode");

    QTest::addRow("nothing watched") << qint64(311) << 0 << 0 << qint64(0) << u"S01B01 izle"_s << 0.0 << 1
                                     << u"S01B01"_s;
    // 1200 of 2700 seconds is 44 %, so the episode itself is resumed at that second.
    QTest::addRow("half way through")
        << qint64(312) << 1 << 3 << qint64(1200) << u"S01B03 devam et"_s << 1200.0 << 1 << u"S01B03"_s;
    // 2690 of 2700 seconds is 99.6 %, past the finished mark. The play button moves on to the next
    // episode, across the season's end, and the page opens on season 2.
    QTest::addRow("season's last finished")
        << qint64(313) << 1 << 10 << qint64(2690) << u"S02B01 izle"_s << 0.0 << 2 << u"S02B01"_s;
    // No episode follows the very last one, so the series starts again from its first.
    QTest::addRow("very last finished")
        << qint64(314) << 2 << 10 << qint64(2700) << u"S01B01 izle"_s << 0.0 << 1 << u"S01B01"_s;
}

// The play button continues where the series' last saved entry leaves off;
// the season shown is the resume point's, whose tile lies on the raised surface.
void TestDetailScreens::seriesResumePoint()
{
    QFETCH(qint64, seriesId);
    QFETCH(int, season);
    QFETCH(int, number);
    QFETCH(qint64, position);
    QFETCH(QString, label);
    QFETCH(double, start);
    QFETCH(int, shownSeason);
    QFETCH(QString, resumeCode);
    // The entry of episode 5 is written first and so gets the earlier time. At 600 of 2700 seconds
    // it could be resumed itself, so a page that ignored the time could pick it and fail the row.
    if (season > 0) {
        // An older entry of another episode does not count.
        CHECKED(saveProgress(u'e' + episodeId(seriesId, 1, 5), 600, 2700, seriesId));
        CHECKED(saveProgress(u'e' + episodeId(seriesId, season, number), position, 2700, seriesId));
    }
    CHECKED(openRecorded(u's' + QString::number(seriesId)));
    SeriesDetailFlow* flow = seriesFlow();
    QSignalSpy plays(flow, &SeriesDetailFlow::playRequested);
    QQuickItem* play = onTop(u"playButton"_s);
    // The resume point can be known only after the episodes have arrived from the server.
    QTRY_VERIFY_WITH_TIMEOUT(flow->hasResumePoint(), LoadTimeout);
    QTRY_COMPARE(play->property("text").toString(), label);
    QVERIFY(play->isEnabled());
    QCOMPARE(flow->shownSeason(), shownSeason);
    QVERIFY(findText(onTop(u"detailFacts"_s), u"2 sezon"_s));
    QQuickItem* resumeTile = episodeTile(resumeCode);
    QVERIFY(resumeTile);
    QVERIFY(resumeTile->property("isResumePoint").toBool());
    QCOMPARE(findItem(resumeTile, u"episodeTileBackground"_s)->property("color").value<QColor>(),
        QColor(u"#1E1E27"_s));
    // Ten, not twenty: the model holds the shown season alone, while the play queue may reach into
    // the next one.
    QCOMPARE(seriesFlow()->episodes()->count(), 10);

    clickCentre(play);
    QTRY_COMPARE(plays.size(), 1);
    QCOMPARE(plays.at(0).at(1).toDouble(), start);
    const auto items = plays.at(0).at(0).value<QList<VodItemRequest>>();
    // The queue starts at the resume point itself, so the player begins with the episode named on
    // the button.
    QCOMPARE(codesOf(items).first(), resumeCode);
}

void TestDetailScreens::seasonChips_data()
{
    QTest::addColumn<qint64>("seriesId");
    QTest::addColumn<QStringList>("chips");
    QTest::addColumn<QString>("firstShown");

    QTest::addRow("one season") << qint64(320) << QStringList() << u"S01B01"_s;
    // Listed by the server as 5, then 2: the chips ascend, the lowest shows.
    QTest::addRow("seasons 2 and 5") << qint64(330) << QStringList { u"Sezon 2"_s, u"Sezon 5"_s }
                                     << u"S02B01"_s;
}

// Chips only from two seasons on, ascending; choosing one shows its episodes.
void TestDetailScreens::seasonChips()
{
    QFETCH(qint64, seriesId);
    QFETCH(QStringList, chips);
    QFETCH(QString, firstShown);
    CHECKED(openRecorded(u's' + QString::number(seriesId)));
    SeriesDetailFlow* flow = seriesFlow();
    // A failed load would end loading as well; waiting for episodes too makes sure that there are
    // tiles to look at.
    QTRY_VERIFY_WITH_TIMEOUT(!flow->loading() && flow->episodes()->count() > 0, LoadTimeout);
    // Watches the chip model for broken signals or indexes from here to the end of the case,
    // including the change of season.
    QAbstractItemModelTester chipsTester(flow->seasonChips());
    QVERIFY(episodeTile(firstShown));
    QQuickItem* strip = onTop(u"seasonChips"_s);
    QCOMPARE(strip->isVisible(), !chips.isEmpty());
    // With one season the model is empty as well, so the strip is not merely hidden with a chip
    // inside.
    QCOMPARE(flow->seasonChips()->count(), chips.size());
    for (const QString& chip : chips)
        QVERIFY2(findText(strip, chip), qPrintable(chip));
    if (chips.isEmpty())
        return;

    QQuickItem* first = findText(strip, chips.first());
    QQuickItem* last = findText(strip, chips.last());
    QVERIFY(first->property("selected").toBool());
    QVERIFY(!last->property("selected").toBool());
    // Installed before the click so that the change of season is counted from its start.
    QSignalSpy resets(flow->episodes(), &QAbstractItemModel::modelReset);
    clickCentre(last);
    QTRY_VERIFY(last->property("selected").toBool());
    QVERIFY(!first->property("selected").toBool());
    // The season's rows are exchanged in one reset, so the view does not pass through a mixture of
    // two seasons.
    QCOMPARE(resets.size(), 1);
    QTRY_VERIFY(episodeTile(u"S05B03"_s));
    QVERIFY(!episodeTile(firstShown));
    // Season 5 has three episodes and season 2 four, so this count also shows that the rows were
    // replaced and not added.
    QCOMPARE(flow->episodes()->count(), 3);
    QVERIFY(findText(onTop(u"detailFacts"_s), u"2 sezon"_s));
}

// Failed details: the error's text, the play button disabled; leaving and
// opening the page again asks the server again.
void TestDetailScreens::failedEpisodesKeepPlayDisabledAndAreAskedAgain()
{
    const qsizetype before = m_xtream.count(u"get_series_info"_s, u"series_id"_s, 340);
    CHECKED(openDetails(u"s340"_s));
    QCOMPARE(topPage()->objectName(), u"seriesDetailScreen"_s);
    QQuickItem* error = onTop(u"episodesError"_s);
    QTRY_VERIFY_WITH_TIMEOUT(error->isVisible(), LoadTimeout);
    const QString text = error->property("text").toString();
    // The fixed beginning is 22 characters long, its last space included, so a longer text means
    // that a reason follows it.
    QVERIFY2(text.startsWith(u"Bölümler yüklenemedi. "_s) && text.size() > 22, qPrintable(text));
    // The account's password is part of the request's address, and an error text built from that
    // address would put it on the screen.
    QVERIFY(!text.contains(u"pass-secret"_s));
    QCOMPARE(error->property("color").value<QColor>(), QColor(u"#A1A1AA"_s));
    QQuickItem* play = onTop(u"playButton"_s);
    QCOMPARE(play->property("text").toString(), u"İzle"_s);
    QVERIFY(!play->isEnabled());
    QVERIFY(!visibleOnTop(u"detailSpinner"_s));
    QVERIFY(!visibleOnTop(u"episodeTile"_s));
    // One opened page leads to one request: by the time the error shows, the failure has not been
    // followed by another try.
    QCOMPARE(m_xtream.count(u"get_series_info"_s, u"series_id"_s, 340), before + 1);

    // A rebuild asks nothing more; a new page does.
    vod()->toggleFavorite(u"s340"_s);
    // The second toggle takes the first back, so the series is no favourite afterwards, and the
    // page has been through two changes of state.
    vod()->toggleFavorite(u"s340"_s);
    QCOMPARE(m_xtream.count(u"get_series_info"_s, u"series_id"_s, 340), before + 1);
    clickCentre(onTop(u"backButton"_s));
    QTRY_COMPARE(depth(), 1);
    CHECKED(openDetails(u"s340"_s));
    // The third count proves that the failed answer was not kept: closing the page and opening it
    // again sends a new request.
    QTRY_COMPARE_WITH_TIMEOUT(
        m_xtream.count(u"get_series_info"_s, u"series_id"_s, 340), before + 2, LoadTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(onTop(u"episodesError"_s)->isVisible(), LoadTimeout);
}

// Details without a season: the text that says so, no chips, nothing to play.
void TestDetailScreens::seriesWithoutEpisodes()
{
    CHECKED(openRecorded(u"s350"_s));
    SeriesDetailFlow* flow = seriesFlow();
    // The text may only be judged once loading is over, since an empty list looks the same while
    // the answer is still on its way.
    QTRY_VERIFY_WITH_TIMEOUT(!flow->loading(), LoadTimeout);
    QQuickItem* none = onTop(u"noEpisodes"_s);
    QVERIFY(none->isVisible());
    QCOMPARE(none->property("text").toString(), u"Bu dizide bölüm yok."_s);
    QCOMPARE(none->property("color").value<QColor>(), QColor(u"#A1A1AA"_s));
    // Neither "0 sezon" nor an empty genre may turn up among the facts.
    QCOMPARE(flow->facts(), QStringList { u"Dizi"_s });
    QVERIFY(!onTop(u"seasonChips"_s)->isVisible());
    // An empty answer is a success, so it has a text of its own and the error stays hidden.
    QVERIFY(!onTop(u"episodesError"_s)->isVisible());
    QQuickItem* play = onTop(u"playButton"_s);
    QCOMPARE(play->property("text").toString(), u"İzle"_s);
    QVERIFY(!play->isEnabled());
}

// Only "m" and "s" ids have detail pages.
void TestDetailScreens::openWithAnIdOfAnotherKindPushesNothing()
{
    // Tests the refusal from the other side of openDetails: null is expected here, and a QML error
    // is told apart from it by the check below.
    QQmlExpression open(qmlContext(navigation()), navigation(), u"VodDetails.open(\"x1\") === null"_s);
    const bool refused = open.evaluate().toBool();
    QVERIFY2(!open.hasError(), qPrintable(open.error().toString()));
    QVERIFY(refused);
    QCOMPARE(depth(), 1);
}

// Episode 3 of season 1 in two seasons of ten: the launcher gets the 18
// episodes S01B03 to S02B10, each a request of its own.
void TestDetailScreens::episodeTilePlaysTheRestOfTheSeries()
{
    CHECKED(openRecorded(u"s311"_s));
    SeriesDetailFlow* flow = seriesFlow();
    QSignalSpy plays(flow, &SeriesDetailFlow::playRequested);
    QTRY_VERIFY_WITH_TIMEOUT(episodeTile(u"S01B03"_s), LoadTimeout);
    QQuickItem* tile = episodeTile(u"S01B03"_s);
    // Screen readers hear the tile as a button named by its code and title.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(tile);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Button);
    QCOMPARE(accessible->text(QAccessible::Name), u"S01B03 Yol ayrımı 3"_s);
    // Below the window's edge at first: keyboard focus scrolls it into view.
    tile->forceActiveFocus();
    QTRY_VERIFY(QRect(QPoint(), m_view->size()).contains(sceneCentre(tile)));
    clickCentre(tile);
    QTRY_COMPARE(plays.size(), 1);
    QCOMPARE(onTop(u"recordingLauncher"_s)->property("opened").toInt(), 1);

    const auto items = plays.at(0).at(0).value<QList<VodItemRequest>>();
    // Built from season and number instead of being read from the page: episodes 3 to 10 of season
    // 1 are 8, and season 2 adds 10, which makes the 18 below.
    QStringList expected;
    for (int season : { 1, 2 })
        for (int number = season == 1 ? 3 : 1; number <= 10; ++number)
            expected.append(u"S%1B%2"_s.arg(season, 2, 10, QChar(u'0')).arg(number, 2, 10, QChar(u'0')));
    QCOMPARE(items.size(), 18);
    QCOMPARE(codesOf(items), expected);
    // Nothing has been saved for 311, so the chosen tile starts at its beginning.
    QCOMPARE(plays.at(0).at(1).toDouble(), 0.0);
    const VodItemRequest& first = items.first();
    // "e3110103" is the key under which this episode's progress is saved, and the address below
    // holds the same id without the "e".
    QCOMPARE(first.key, u'e' + episodeId(311, 1, 3));
    QCOMPARE(first.url, m_xtream.baseUrl() + u"/series/user/pass-secret/%1.mp4"_s.arg(episodeId(311, 1, 3)));
    QCOMPARE(first.title, u"Uzun Yol"_s);
    QCOMPARE(first.subtitle, std::optional(u"S01B03 · Yol ayrımı 3"_s));
    QCOMPARE(first.seriesId, std::optional<qint64>(311));
    QCOMPARE(items.last().key, u'e' + episodeId(311, 2, 10));

    // Enter on the focused tile plays it too.
    QVERIFY(tile->hasActiveFocus());
    // The click left the focus on the tile, so the key reaches it and leads to a second request.
    sendKey(m_view.get(), Qt::Key_Return);
    QTRY_COMPARE(plays.size(), 2);
}

// A tile follows only its own entry: a bar while watched part way, the check
// and "İzlendi" in the success colour once finished; other rows stay as
// they are, and a resumable tile starts at its entry.
void TestDetailScreens::episodeTilesFollowTheirProgress()
{
    CHECKED(openRecorded(u"s320"_s));
    SeriesDetailFlow* flow = seriesFlow();
    QTRY_VERIFY_WITH_TIMEOUT(flow->episodes()->count() == 4, LoadTimeout);
    QAbstractItemModelTester tester(flow->episodes());
    // Set up before the first save, so that each row the model announces as changed is counted.
    QSignalSpy changes(flow->episodes(), &QAbstractItemModel::dataChanged);
    QQuickItem* second = episodeTile(u"S01B02"_s);
    QVERIFY(!findItem(second, u"episodeProgressTrack"_s)->isVisible());
    QCOMPARE(findItem(second, u"episodeLine"_s)->property("text").toString(), u"Bölüm 2 · 45 dk"_s);

    CHECKED(saveProgress(u'e' + episodeId(320, 1, 2), 900, 2700, 320));
    QTRY_VERIFY(findItem(second, u"episodeProgressTrack"_s)->isVisible());
    // The row of the new entry, and the resume point moving from the first to it.
    QCOMPARE(changes.size(), 2);
    QQuickItem* bar = findItem(second, u"episodeProgressBar"_s);
    // 900 of 2700 seconds is one third.
    QCOMPARE(bar->width(), findItem(second, u"episodeProgressTrack"_s)->width() / 3);
    QCOMPARE(findItem(second, u"episodeStillIcon"_s)->property("name").toString(), u"play_circle_outline"_s);

    QSignalSpy plays(flow, &SeriesDetailFlow::playRequested);
    clickCentre(second);
    QTRY_COMPARE(plays.size(), 1);
    QCOMPARE(plays.at(0).at(1).toDouble(), 900.0);
    // Episodes 2, 3 and 4 of the season's four: the queue runs from the clicked tile to the end.
    QCOMPARE(plays.at(0).at(0).value<QList<VodItemRequest>>().size(), 3);

    // Forgets the two changes of the first save, so the row check below sees only those of the
    // next one.
    changes.clear();
    // 2650 of 2700 seconds is 98.1 %, so the episode counts as finished and the resume point moves
    // on to S01B03.
    CHECKED(saveProgress(u'e' + episodeId(320, 1, 2), 2650, 2700, 320));
    QTRY_COMPARE(
        findItem(second, u"episodeLine"_s)->property("text").toString(), u"Bölüm 2 · 45 dk · İzlendi"_s);
    QCOMPARE(findItem(second, u"episodeLine"_s)->property("color").value<QColor>(), QColor(u"#6EE7B7"_s));
    QVERIFY(!findItem(second, u"episodeProgressTrack"_s)->isVisible());
    QCOMPARE(findItem(second, u"episodeStillIcon"_s)->property("name").toString(), u"check_circle"_s);
    QCOMPARE(onTop(u"playButton"_s)->property("text").toString(), u"S01B03 izle"_s);
    // Rows count from 0: row 1 is the saved S01B02 and row 2 is S01B03, the new resume point. A
    // change of row 0 or 3 would mean that tiles without any news are redrawn.
    for (const QList<QVariant>& change : std::as_const(changes)) {
        const int row = change.at(0).toModelIndex().row();
        QVERIFY2(row == 1 || row == 2, qPrintable(QString::number(row)));
    }

    // A save that changes neither fraction nor finished mark announces nothing.
    changes.clear();
    // The same position with a later time. The save has finished when the helper returns, so a
    // zero right after it is meaningful.
    CHECKED(saveProgress(u'e' + episodeId(320, 1, 2), 2650, 2700, 320));
    QCOMPARE(changes.size(), 0);
}

// ---- layout ------------------------------------------------------------------

void TestDetailScreens::headerWidthAtTheBreakpoint_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<double>("posterWidth");
    QTest::addColumn<int>("titleSize");

    // 700 itself already belongs to the wide header; one point less gives the narrow one, with the
    // smaller poster and title.
    QTest::addRow("699 points") << 699 << 116.0 << 22;
    QTest::addRow("700 points") << 700 << 180.0 << 28;
}

// In a window of its own: the application's keeps at least 900 points.
void TestDetailScreens::headerWidthAtTheBreakpoint()
{
    QFETCH(int, windowWidth);
    QFETCH(double, posterWidth);
    QFETCH(int, titleSize);
    QQuickView view;
    // This view has an engine of its own, so the import path and the poster provider set up for
    // the application's window have to be added again.
    view.engine()->addImportPath(u"qrc:/"_s);
    PosterImageProvider::install(*view.engine());
    // The page has to follow the window, or its width would not be the one under test.
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(windowWidth, 700);
    // Has to come before setSource, which creates the page and gives it these properties.
    view.setInitialProperties({ { u"itemId"_s, u"m204"_s } });
    view.setSource(QUrl::fromLocalFile(pages + u"/RecordedMovieDetail.qml"_s));
    QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().value(0).toString()));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // A window system may change the requested size, and the widths below would then say nothing
    // about the breakpoint.
    QCOMPARE(view.width(), windowWidth);

    QQuickItem* root = view.rootObject();
    QQuickItem* poster = findItem(root, u"detailPoster"_s);
    QTRY_COMPARE(poster->width(), posterWidth);
    // 116 points wide gives 174 high, and 180 gives 270.
    QCOMPARE(poster->height(), posterWidth * 1.5);
    QQuickItem* title = findItem(root, u"detailTitle"_s);
    QCOMPARE(title->property("text").toString(), u"Bilgisiz Film"_s);
    QCOMPARE(title->property("font").value<QFont>().pixelSize(), titleSize);
    // The header's items sit on one bottom line.
    QQuickItem* facts = findItem(root, u"detailFacts"_s);
    // The two items may have different parents, so their bottom edges are compared in scene
    // coordinates.
    const qreal posterBottom = poster->mapToScene(QPointF(0, poster->height())).y();
    const qreal factsBottom = facts->mapToScene(QPointF(0, facts->height())).y();
    QCOMPARE(factsBottom, posterBottom);
}

// ---- playing -----------------------------------------------------------------

// From a half-watched entry, "Baştan başla" opens the real player at the
// beginning of orvia-provider's 30-second movie; closing it saves where it
// is, and the page shows that progress: too little to resume, so "İzle"
// without the bar.
void TestDetailScreens::playingShowsTheNewProgressOnReturn()
{
    // Deliberately unlike the real 30-second file: the 6000 seconds make the entry resumable now
    // and easy to tell from the one the player saves later.
    CHECKED(saveProgress(u"m201"_s, 3000, 6000));
    CHECKED(openDetails(u"m201"_s));
    QCOMPARE(topPage()->objectName(), u"movieDetailScreen"_s);
    // Kept to check that closing the player returns to this very page and not to a new one.
    QQuickItem* detail = topPage();
    QTRY_COMPARE(onTop(u"playButton"_s)->property("text").toString(), u"Devam et · 50 dk kaldı"_s);
    QTRY_VERIFY(onTop(u"restartButton"_s)->isVisible());

    clickCentre(onTop(u"restartButton"_s));
    QTRY_COMPARE(topPage()->objectName(), u"vodPlayerScreen"_s);
    waitSettled();
    auto* session = topPage()->property("session").value<VodPlayerSession*>();
    QVERIFY(session);
    // mpv then plays without a sound device, which a test machine may not have.
    session->player()->setProperty(u"ao"_s, u"null"_s);
    QCOMPARE(session->resumeTarget(), 0.0);
    QCOMPARE(session->title(), u"Deneme Filmi"_s);
    // A width is known only once the redirected stream has been opened and its video read, so this
    // covers the way through both servers.
    QTRY_VERIFY_WITH_TIMEOUT(session->player()->videoWidth() > 0, PlayTimeout);
    // Waits for a few seconds of playback so that the saved position can be told from a start at
    // 0. The length is compared loosely, as a file may report slightly less than 30.
    QTRY_VERIFY_WITH_TIMEOUT(session->position() >= 3 && session->duration() >= 29, PlayTimeout);

    // Escape goes to the item with active focus, so the player has to have it before the key is
    // sent.
    QTRY_VERIFY(topPage()->hasActiveFocus());
    sendKey(m_view.get(), Qt::Key_Escape);
    QTRY_COMPARE(topPage(), detail);
    // The player saves as it closes, after the page has left the stack.
    QTRY_COMPARE(vod()->progressOf(u"m201"_s)->durationSecs, 30);
    // The former entry had a duration of 6000, so the 30 just waited for shows that this is the
    // player's own entry.
    const std::optional<ProgressEntry> saved = vod()->progressOf(u"m201"_s);
    QVERIFY(saved->positionSecs >= 3 && saved->positionSecs < 30);
    // Whatever was reached in a 30-second movie lies below the 30 seconds needed for resuming, so
    // the page falls back to the plain label.
    QTRY_COMPARE(onTop(u"playButton"_s)->property("text").toString(), u"İzle"_s);
    QVERIFY(!onTop(u"restartButton"_s)->isVisible());
    QVERIFY(!onTop(u"movieProgress"_s)->isVisible());
}

// ---- pictures ----------------------------------------------------------------

void TestDetailScreens::screenshots()
{
    // 5400 - 2400 leaves 3000 seconds, and the length agrees with the details of 203 this time.
    CHECKED(saveProgress(u"m203"_s, 2400, 5400));
    CHECKED(openRecorded(u"m203"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!movieFlow()->loading() && movieFlow()->resumable(), LoadTimeout);
    // The picture is loaded separately from the details, and a grab made too early would show the
    // poster without it.
    QTRY_VERIFY_WITH_TIMEOUT(onTop(u"detailPoster"_s)->property("showsPicture").toBool(), LoadTimeout);
    shoot(u"detail_movie_progress.png"_s);

    // The order of the saves decides the picture: S02B01 is finished at 2690 of 2700, and S02B02,
    // saved last at 1500, becomes the resume point.
    CHECKED(saveProgress(u'e' + episodeId(330, 2, 2), 1500, 2700, 330));
    CHECKED(saveProgress(u'e' + episodeId(330, 2, 1), 2690, 2700, 330));
    CHECKED(saveProgress(u'e' + episodeId(330, 2, 2), 1500, 2700, 330));
    // Opened on top of the movie page; cleanup() pops both.
    CHECKED(openRecorded(u"s330"_s));
    QTRY_VERIFY_WITH_TIMEOUT(seriesFlow()->episodes()->count() == 4, LoadTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(onTop(u"detailPoster"_s)->property("showsPicture").toBool(), LoadTimeout);
    shoot(u"detail_series_seasons.png"_s);

    // The narrowest the application's window gets, which is still above the header's breakpoint of
    // 700.
    m_view->resize(900, 800);
    QTRY_COMPARE(m_view->width(), 900);
    shoot(u"detail_series_seasons_900.png"_s);
}

ORVIA_WINDOW_TEST_MAIN(TestDetailScreens)
#include "test_detail_screens.moc"
