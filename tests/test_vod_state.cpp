// The VOD state against a loopback Xtream provider: following the active
// playlist, the parallel movie and series loads and their failures, the
// favourites and hidden categories in the preferences, the newest items, the
// details caches and the watch progress.

#include "await_task.h"
#include "services/prefs_store.h"
#include "services/watch_progress.h"
#include "state/app_state.h"
#include "state/vod_state.h"
#include "state_fixtures.h"
#include "state_harness.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace orvia;
using namespace state_test;
using orvia::testing::awaitTask;
using orvia::testing::runTask;

namespace {

// Compared word for word with moviesError(): a 401 or 403 must give the first text, a 500 the
// second.
const QString expiredText
    = u"Liste sağlayıcısı erişime izin vermiyor. Hesabının süresi dolmuş olabilir; liste sağlayıcınla görüş."_s;
const QString unavailableText = u"Liste sunucusu şu an yanıt vermiyor. Biraz sonra tekrar dene."_s;

// One record type serves both kinds; items() decides whether it goes out as a movie or as a
// series, so a test can give the same list to both.
struct Item {
    qint64 id = 0;
    QString name;
    // Matches the id of the single category each Account starts with, so an item written with just
    // an id and a name still lands in a listed category.
    QString categoryId = u"1"_s;
    qint64 added = 0; // seconds; 0: no date
};

// Xtream accounts under path prefixes of one loopback server, with scripted
// movies, series and details; live requests get one channel.
class VodProvider {
public:
    // Read afresh for each request, so a test can change statuses, lists or delays between two
    // loads. Delays are in milliseconds. A failure status still goes out with the full item list
    // as its body.
    struct Account {
        QList<Item> movies;
        QList<Item> series;
        QList<std::pair<QString, QString>> movieCategories { { u"1"_s, u"Aksiyon"_s } };
        QList<std::pair<QString, QString>> seriesCategories { { u"1"_s, u"Dram"_s } };
        int moviesStatus = 200;
        int seriesStatus = 200;
        int moviesDelay = 0;
        int seriesDelay = 0;
        int movieInfoStatus = 200;
        int seriesInfoStatus = 200;
        int infoDelay = 0;
    };

    VodProvider()
    {
        m_server.setHandler([this](const RecordedRequest& request) { return answer(request); });
    }

    // The prefix stands in for a provider address: "/a" and "/b" act as two separate accounts on
    // one port.
    QString url(const QString& prefix) const { return m_server.baseUrl() + prefix; }
    // Asking for a prefix creates its account, and that is also what makes answer() know it; an
    // unknown prefix gets a 404.
    Account& account(const QString& prefix) { return m_accounts[prefix]; }
    // Counts requests that reached the server, whatever status they got. Tests use it to tell a
    // cached answer from a repeated request.
    qsizetype count(const QString& prefix, const QString& action) const
    {
        qsizetype n = 0;
        for (const RecordedRequest& request : m_server.requests())
            if (request.path == (prefix + u"/player_api.php"_s).toUtf8()
                && request.queryItems().queryItemValue(u"action"_s) == action)
                ++n;
        return n;
    }

private:
    static QByteArray categories(const QList<std::pair<QString, QString>>& list)
    {
        QJsonArray array;
        for (const auto& [id, name] : list)
            array.append(QJsonObject { { u"category_id"_s, id }, { u"category_name"_s, name } });
        return jsonBytes(array);
    }
    // Movies and series differ in field names: stream_id and added for a movie, series_id and
    // last_modified for a series.
    static QByteArray items(const QList<Item>& list, bool series)
    {
        QJsonArray array;
        for (const Item& item : list) {
            QJsonObject object { { u"name"_s, item.name }, { u"category_id"_s, item.categoryId } };
            // A JSON number is held as a double, which is exact for whole numbers up to 2^53, far
            // above the ids used here.
            object.insert(series ? u"series_id"_s : u"stream_id"_s, double(item.id));
            // A date of 0 leaves the field out altogether, which is how an undated item is made.
            if (item.added)
                object.insert(series ? u"last_modified"_s : u"added"_s, QString::number(item.added));
            // This extension comes back in the movie address: item 201 ends in 201.mkv.
            if (!series)
                object.insert(u"container_extension"_s, u"mkv"_s);
            array.append(object);
        }
        return jsonBytes(array);
    }
    static ScriptedResponse delayed(ScriptedResponse response, int delay)
    {
        response.headerDelay = std::chrono::milliseconds(delay);
        return response;
    }

    // The path before "/player_api.php" picks the account and the action query item picks the
    // answer. "/a/player_api.php?action=get_series" thus returns the series of account "/a", with
    // its status and delay.
    ScriptedResponse answer(const RecordedRequest& request)
    {
        const QByteArray suffix = "/player_api.php";
        const QString prefix = QString::fromUtf8(request.path.chopped(suffix.size()));
        if (!request.path.endsWith(suffix) || !m_accounts.contains(prefix))
            return { .status = 404 };
        // The contains() check above has already passed, so this lookup cannot add an empty
        // account.
        const Account& account = m_accounts[prefix];
        const QString action = request.queryItems().queryItemValue(u"action"_s);
        // A request without an action gets an active account, whatever the scripted statuses are.
        // Failures in these tests therefore come from the list and details requests.
        if (action.isEmpty())
            return ScriptedResponse::json(200,
                R"({"user_info":{"auth":1,"status":"Active","exp_date":"4102444800"},"server_info":{}})");
        if (action == u"get_live_categories")
            return ScriptedResponse::json(200, R"([{"category_id":"1","category_name":"Ulusal"}])");
        if (action == u"get_live_streams")
            return ScriptedResponse::json(
                200, R"([{"num":1,"name":"Trt 1","stream_id":1,"category_id":"1"}])");
        if (action == u"get_vod_categories")
            return ScriptedResponse::json(200, categories(account.movieCategories));
        if (action == u"get_series_categories")
            return ScriptedResponse::json(200, categories(account.seriesCategories));
        if (action == u"get_vod_streams")
            return delayed(ScriptedResponse::json(account.moviesStatus, items(account.movies, false)),
                account.moviesDelay);
        if (action == u"get_series")
            return delayed(ScriptedResponse::json(account.seriesStatus, items(account.series, true)),
                account.seriesDelay);
        if (action == u"get_vod_info")
            return delayed(ScriptedResponse::json(account.movieInfoStatus,
                               R"({"info":{"plot":"Film konusu"},"movie_data":{"stream_id":1}})"),
                account.infoDelay);
        // The two raw strings join into one JSON text. Its episodes object has the single key "1",
        // which the details test expects back as the season list { 1 }.
        if (action == u"get_series_info")
            return delayed(ScriptedResponse::json(account.seriesInfoStatus,
                               R"({"info":{"plot":"Dizi konusu"},"episodes":{"1":[{"id":"5000",)"
                               R"("episode_num":1,"title":"Bir","container_extension":"mp4","season":1}]}})"),
                account.infoDelay);
        // Other actions succeed with an empty list, so an extra request does not turn into a load
        // error.
        return ScriptedResponse::json(200, "[]");
    }

    FixtureHttpServer m_server;
    QHash<QString, Account> m_accounts;
};

// Works on containers that iterate as pointers to records. Order is kept, so comparing the result
// also checks the sorting.
QStringList idsOf(const auto& items)
{
    QStringList ids;
    for (const auto* item : items)
        ids.append(item->id());
    return ids;
}

// A playlist state with a VOD state beside it, against the loopback provider.
struct VodHarness {
    VodHarness() { h.registered(); }

    // The playlist id is part of the password, so a built address shows which playlist's login
    // went into it.
    QJsonObject xtream(qint64 id, const QString& prefix)
    {
        return playlistJson(
            id, u"Xtream %1"_s.arg(id), vod.url(prefix), u"xtream"_s, u"user"_s, u"pass-secret-%1"_s.arg(id));
    }
    // Boots over these playlists (the first is active) and makes the VOD state.
    VodState& start(const QList<QJsonObject>& playlists, const std::function<void(PrefsStore&)>& before = {})
    {
        h.companion.setPlaylists(playlists);
        AppState& state = h.make();
        h.boot();
        // Runs after the boot, when the preferences can be opened, and before the VOD state
        // exists, so the state finds these values from its very start.
        if (before)
            before(store());
        vodState = std::make_unique<VodState>(&state, nullptr);
        return *vodState;
    }
    // This and app() go through h.state, so a test that does not use start() has to call h.make()
    // first.
    PrefsStore& store() { return *awaitTask(h.state->preferences()); }
    AppState& app() { return *h.state; }
    // Needs a state made by start(). It waits until neither kind is loading, and a failed load
    // ends the wait as well, so callers check the error texts themselves. An idle state passes at
    // once, so call it after a load has begun.
    void waitLoaded()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!vodState->moviesLoading() && !vodState->seriesLoading(), 10000);
    }

    // Members are destroyed in reverse order: the VOD state goes first, then the provider, then
    // the harness with the application state that the VOD state was given a pointer to.
    Harness h;
    VodProvider vod;
    std::unique_ptr<VodState> vodState;
};

// The length is fixed at 6000 seconds, so a position of 120 is 2 percent watched and 300 is 5
// percent.
ProgressEntry entry(const QString& key, qint64 position, qint64 updatedAt)
{
    return ProgressEntry {
        .key = key, .positionSecs = position, .durationSecs = 6000, .updatedAt = updatedAt, .title = u"Film"_s
    };
}

} // namespace

// Tests build their own harness, so servers and preferences start fresh each time. Qt Test runs
// the slots in the order they are declared here, and the last two depend on that.
class TestVodState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadsBothKindsOfAnXtreamPlaylist();
    void switchingPlaylistsDropsTheOldSeries();
    void failedMovieLoadKeepsSeriesAndLibrary_data();
    void failedMovieLoadKeepsSeriesAndLibrary();
    void favouritesToggleAndStayStored();
    void recentItemsAreCachedPerAdultFlag();
    void hidingCategoriesRemovesItemsAtOnce_data();
    void hidingCategoriesRemovesItemsAtOnce();
    void detailsAreAskedOnce_data();
    void detailsAreAskedOnce();
    void m3uPlaylistHasListsButNoLibraries();
    void saveProgressNotifiesOnlyWhenAsked_data();
    void saveProgressNotifiesOnlyWhenAsked();
    // Has to stay before the QML singleton test: it expects no port once its own state is gone,
    // while that test ends with a port in place.
    void isThePlayersProgressPortWhileItExists();
    // Last: the singleton lives on until the process ends.
    void isAQmlSingletonOverTheApplicationState();
};

void TestVodState::loadsBothKindsOfAnXtreamPlaylist()
{
    VodHarness t;
    t.vod.account(u"/a"_s).movies = { { 201, u"Dune (2021)"_s }, { 202, u"Matrix"_s } };
    t.vod.account(u"/a"_s).series = { { 301, u"Diriliş"_s } };
    // From here on "vod" is the state under test, while "t.vod" is the provider it talks to. The
    // other tests that call start() use the names the same way.
    VodState& vod = t.start({ t.xtream(1, u"/a"_s) });
    // Checked before any waiting: the active playlist is known as soon as the state is
    // constructed.
    QCOMPARE(vod.playlistId(), std::optional<qint64>(1));
    t.waitLoaded();

    QCOMPARE(idsOf(vod.movies().all(false)), (QStringList { u"m201"_s, u"m202"_s }));
    QCOMPARE(idsOf(vod.series().all(false)), QStringList { u"s301"_s });
    QCOMPARE(vod.movieCount(), 2);
    QCOMPARE(vod.seriesCount(), 1);
    QVERIFY(vod.moviesError().isEmpty());
    QVERIFY(vod.seriesError().isEmpty());
    QVERIFY(!vod.listExpired());
    // The test never calls load(), so this one request per kind comes from the state following the
    // active playlist by itself.
    QCOMPARE(t.vod.count(u"/a"_s, u"get_vod_streams"_s), 1);
    QCOMPARE(t.vod.count(u"/a"_s, u"get_series"_s), 1);

    const QString base = t.vod.url(u"/a"_s);
    // The address uses the provider's own number, without the "m" that the library puts in front:
    // m201 becomes 201.
    QCOMPARE(vod.movieUrl(*vod.movies().byId(u"m201")), base + u"/movie/user/pass-secret-1/201.mkv"_s);
    // Just the id is set, so this also covers the extension used when the episode is given none:
    // mp4.
    Episode episode;
    episode.id = u"5000"_s;
    QCOMPARE(vod.episodeUrl(episode), base + u"/series/user/pass-secret-1/5000.mp4"_s);
}

void TestVodState::switchingPlaylistsDropsTheOldSeries()
{
    VodHarness t;
    VodProvider::Account& first = t.vod.account(u"/a"_s);
    first.movies = { { 201, u"Eski film"_s } };
    first.series = { { 301, u"Eski dizi"_s } };
    // Holds back the first playlist's series while its movies arrive, so the switch below happens
    // in the middle of a load.
    first.seriesDelay = 700;
    VodProvider::Account& second = t.vod.account(u"/b"_s);
    second.movies = { { 211, u"Yeni film"_s } };
    second.series = { { 311, u"Yeni dizi"_s }, { 312, u"Yeni dizi 2"_s } };
    VodState& vod = t.start({ t.xtream(1, u"/a"_s), t.xtream(2, u"/b"_s) });
    // Movies show up while the series are still pending: each kind is published when its own
    // answer is in.
    QTRY_COMPARE(vod.movieCount(), 1);
    QVERIFY(vod.seriesLoading());

    // What the screens find the moment the playlist changes.
    std::optional<std::pair<int, int>> countsAtSwitch;
    // Sampled inside the signal, so both libraries must already be empty when it is sent;
    // otherwise a screen reacting to it would show old items under the new playlist. If the signal
    // never came, the optional would stay empty and the comparison would fail.
    connect(&vod, &VodState::playlistIdChanged, &vod,
        [&] { countsAtSwitch.emplace(vod.movieCount(), vod.seriesCount()); });
    awaitTask(t.app().selectPlaylist(t.h.source(2)));
    QCOMPARE(vod.playlistId(), std::optional<qint64>(2));
    QCOMPARE(countsAtSwitch, (std::optional<std::pair<int, int>>({ 0, 0 })));

    t.waitLoaded();
    QCOMPARE(idsOf(vod.series().all(false)), (QStringList { u"s311"_s, u"s312"_s }));
    QCOMPARE(idsOf(vod.movies().all(false)), QStringList { u"m211"_s });
    // The old series answer is due by now; it must not land.
    QTest::qWait(first.seriesDelay);
    QCOMPARE(idsOf(vod.series().all(false)), (QStringList { u"s311"_s, u"s312"_s }));
    QVERIFY(!vod.seriesLoading());
}

// 401 and 403 share one text and mark the list as expired; 500 has its own text and must leave
// that mark off.
void TestVodState::failedMovieLoadKeepsSeriesAndLibrary_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("expired");
    QTest::newRow("401: account ended") << 401 << expiredText << true;
    QTest::newRow("403: account ended") << 403 << expiredText << true;
    QTest::newRow("500: server down") << 500 << unavailableText << false;
}

void TestVodState::failedMovieLoadKeepsSeriesAndLibrary()
{
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(bool, expired);
    VodHarness t;
    VodProvider::Account& account = t.vod.account(u"/a"_s);
    account.movies = { { 201, u"Dune"_s } };
    account.series = { { 301, u"Diriliş"_s } };
    // The failing answer still carries Dune in its body, so the count of 0 below also shows that
    // items of a failed answer are not taken.
    account.moviesStatus = status;

    // After a playlist change the failed kind stays empty.
    VodState& vod = t.start({ t.xtream(1, u"/a"_s) });
    t.waitLoaded();
    QCOMPARE(vod.moviesError(), error);
    QCOMPARE(vod.listExpired(), expired);
    QVERIFY(vod.seriesError().isEmpty());
    QCOMPARE(vod.movieCount(), 0);
    QCOMPARE(vod.seriesCount(), 1);

    // A good load clears both; a failed one after it keeps its library.
    account.moviesStatus = 200;
    // The awaited task covers both kinds, so the results can be checked right after it without
    // waitLoaded().
    awaitTask(vod.load(true));
    QVERIFY(vod.moviesError().isEmpty());
    QVERIFY(!vod.listExpired());
    QCOMPARE(vod.movieCount(), 1);
    account.moviesStatus = status;
    // Lets one load prove both halves: the series count goes from 1 to 2 while the movies fail and
    // stay as they were.
    account.series.append({ 302, u"Kuruluş"_s });
    awaitTask(vod.load(true));
    QCOMPARE(vod.moviesError(), error);
    QCOMPARE(vod.listExpired(), expired);
    QCOMPARE(idsOf(vod.movies().all(false)), QStringList { u"m201"_s });
    QCOMPARE(vod.seriesCount(), 2);
    QVERIFY(!vod.moviesLoading());
}

void TestVodState::favouritesToggleAndStayStored()
{
    VodHarness t;
    t.vod.account(u"/a"_s).movies = { { 201, u"Dune"_s }, { 202, u"Matrix"_s }, { 203, u"Alien"_s } };
    t.vod.account(u"/a"_s).series = { { 301, u"Diriliş"_s } };
    // Favourites are stored per playlist and per kind; the number in the key is the playlist id.
    const QString favMovies = u"pl.1.favMovies"_s;
    const QString favSeries = u"pl.1.favSeries"_s;
    VodState& vod = t.start({ t.xtream(1, u"/a"_s) }, [&](PrefsStore& store) {
        // Stored earlier: one movie this library no longer has.
        awaitTask(store.setList(favMovies, { u"m203"_s, u"m999"_s, u"m201"_s }));
    });
    t.waitLoaded();
    PrefsStore& store = t.store();

    // The order is that of the stored list, m203 before m201, not that of the library. m999 has no
    // record to show, so it is left out.
    QCOMPARE(idsOf(vod.favoriteMovies()), (QStringList { u"m203"_s, u"m201"_s }));
    // Answered from the stored ids, so it holds even for a movie the library does not have.
    QVERIFY(vod.isFavorite(u"m999"_s));

    QSignalSpy changed(&vod, &VodState::changed);
    // The return value is the new condition: true once added, false once removed. Adding appends
    // to the end of the stored list, and removing must leave the unlisted m999 in place.
    QCOMPARE(vod.toggleFavorite(*vod.movies().byId(u"m202")), true);
    QCOMPARE(store.list(favMovies), (QStringList { u"m203"_s, u"m999"_s, u"m201"_s, u"m202"_s }));
    QCOMPARE(vod.toggleFavorite(*vod.movies().byId(u"m202")), false);
    QCOMPARE(store.list(favMovies), (QStringList { u"m203"_s, u"m999"_s, u"m201"_s }));
    QCOMPARE(changed.count(), 2);

    // The overload that takes a bare id; s301 must end up in the series list, not among the
    // movies.
    QCOMPARE(vod.toggleFavorite(u"s301"_s), true);
    QCOMPARE(store.list(favSeries), QStringList { u"s301"_s });
    QCOMPARE(idsOf(vod.favoriteSeries()), QStringList { u"s301"_s });
    QVERIFY(vod.isFavorite(*vod.series().byId(u"s301")));
    QCOMPARE(vod.favoriteMovieCount(), 2); // m999 is stored but not listed
    QCOMPARE(vod.favoriteSeriesCount(), 1);

    // The missing one comes back with a library that has it.
    t.vod.account(u"/a"_s).movies.append({ 999, u"Geri gelen"_s });
    // An unforced load asks the provider for the lists again too, or the new movie could not
    // appear. It returns to its old place between m203 and m201.
    awaitTask(vod.load());
    QCOMPARE(idsOf(vod.favoriteMovies()), (QStringList { u"m203"_s, u"m999"_s, u"m201"_s }));
}

void TestVodState::recentItemsAreCachedPerAdultFlag()
{
    VodHarness t;
    VodProvider::Account& account = t.vod.account(u"/a"_s);
    // The served data has no adult flag, so names are the one thing that can mark these movies as
    // adult.
    account.movieCategories = { { u"1"_s, u"Aksiyon"_s }, { u"9"_s, u"XXX Yetişkin"_s } };
    // 230 dated movies (newest has the highest id), 5 undated, and 3 adult
    // ones newer than all of them.
    for (int i = 1; i <= 230; ++i)
        account.movies.append({ 1000 + i, u"Film %1"_s.arg(i), u"1"_s, 1'600'000'000 + i * 60 });
    for (int i = 1; i <= 5; ++i)
        account.movies.append({ 2000 + i, u"Tarihsiz %1"_s.arg(i) });
    for (int i = 1; i <= 3; ++i)
        account.movies.append({ 3000 + i, u"Yetişkin %1"_s.arg(i), u"9"_s, 1'700'000'000 + i });
    // Listed out of date order and with one undated entry, so the expected s303, s301 needs both
    // sorting and leaving out the undated one.
    account.series = { { 301, u"Eski"_s, u"1"_s, 1'500'000'000 }, { 302, u"Tarihsiz"_s },
        { 303, u"Yeni"_s, u"1"_s, 1'650'000'000 } };
    VodState& vod = t.start({ t.xtream(1, u"/a"_s) });
    t.waitLoaded();

    const VodItems<Movie> all = vod.recentMovies(200);
    // 230 dated movies exceed the limit of 200, so the list runs from m1230 down to m1031 and the
    // 30 oldest fall off.
    QCOMPARE(all.size(), 200);
    QCOMPARE(all.at(0).id(), u"m1230"_s);
    QCOMPARE(all.at(199).id(), u"m1031"_s);
    const VodItems<Movie> ten = vod.recentMovies(10);
    QCOMPARE(ten.size(), 10);
    for (qsizetype i = 0; i < 10; ++i)
        QCOMPARE(&ten.at(i), &all.at(i)); // the same cached records, not a new pick
    // Asking for more than the limit gives the 200 there are, without an error.
    QCOMPARE(vod.recentMovies(500).size(), 200);
    QCOMPARE(idsOf(vod.recentSeries(10)), (QStringList { u"s303"_s, u"s301"_s }));

    t.app().setShowAdult(true);
    // The flag takes effect with no load in between. The three adult movies come first because
    // they are newer, and m1230 follows; a list kept from before the change would start with
    // m1230.
    QCOMPARE(idsOf(vod.recentMovies(4)), (QStringList { u"m3003"_s, u"m3002"_s, u"m3001"_s, u"m1230"_s }));
    t.app().setShowAdult(false);
    QCOMPARE(vod.recentMovies(1).at(0).id(), u"m1230"_s);
}

void TestVodState::hidingCategoriesRemovesItemsAtOnce_data()
{
    QTest::addColumn<bool>("series");
    QTest::newRow("movies") << false;
    QTest::newRow("series") << true;
}

void TestVodState::hidingCategoriesRemovesItemsAtOnce()
{
    QFETCH(bool, series);
    VodHarness t;
    VodProvider::Account& account = t.vod.account(u"/a"_s);
    const QList<std::pair<QString, QString>> categories { { u"1"_s, u"Aksiyon"_s }, { u"2"_s, u"Komedi"_s } };
    account.movieCategories = categories;
    account.seriesCategories = categories;
    // Category 2 holds the two newest items, so hiding it has to change the top of the recent
    // list, not just its tail.
    const QList<Item> items { { 1, u"Bir"_s, u"1"_s, 1'600'000'001 }, { 2, u"İki"_s, u"2"_s, 1'600'000'002 },
        { 3, u"Üç"_s, u"2"_s, 1'600'000'003 } };
    account.movies = items;
    account.series = items;
    const QString prefix = series ? u"s"_s : u"m"_s;
    const QString key = series ? u"pl.1.hiddenSeriesCats"_s : u"pl.1.hiddenMovieCats"_s;
    const VodKind kind = series ? VodKind::series : VodKind::movies;
    VodState& vod = t.start({ t.xtream(1, u"/a"_s) });
    t.waitLoaded();
    // The lambdas read the state when called, so the same helper gives the picture before and
    // after each change.
    const auto shown
        = [&] { return series ? idsOf(vod.series().all(false)) : idsOf(vod.movies().all(false)); };
    const auto recent = [&] { return series ? idsOf(vod.recentSeries(10)) : idsOf(vod.recentMovies(10)); };
    // Newest first, the reverse of the served order. This call also makes the state build its
    // recent list before the hiding, so the check after it would catch an outdated one.
    QCOMPARE(recent(), (QStringList { prefix + u"3"_s, prefix + u"2"_s, prefix + u"1"_s }));

    QSignalSpy changed(&vod, &VodState::changed);
    // Nothing is awaited here: the lists, the recent items and the stored setting must be up to
    // date when the call returns, with a single changed signal.
    vod.setCategoriesHidden(kind, { u"2"_s }, true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(shown(), QStringList { prefix + u"1"_s });
    QCOMPARE(recent(), QStringList { prefix + u"1"_s });
    QCOMPARE(t.store().list(key), QStringList { u"2"_s });
    QVERIFY(vod.hiddenCategories(kind).contains(u"2"_s));

    // Kept for the next load of the playlist.
    awaitTask(vod.load());
    QCOMPARE(shown(), QStringList { prefix + u"1"_s });

    // The items return without another load, so hiding must filter them out and not discard them.
    vod.setCategoriesHidden(kind, { u"2"_s }, false);
    QCOMPARE(recent(), (QStringList { prefix + u"3"_s, prefix + u"2"_s, prefix + u"1"_s }));
    QCOMPARE(t.store().list(key), QStringList());
}

void TestVodState::detailsAreAskedOnce_data()
{
    QTest::addColumn<bool>("series");
    QTest::addColumn<int>("status");
    QTest::newRow("movie answered") << false << 200;
    QTest::newRow("movie failed") << false << 500;
    QTest::newRow("series answered") << true << 200;
    QTest::newRow("series failed") << true << 500;
}

void TestVodState::detailsAreAskedOnce()
{
    QFETCH(bool, series);
    QFETCH(int, status);
    VodHarness t;
    VodProvider::Account& account = t.vod.account(u"/a"_s);
    account.movies = { { 201, u"Dune"_s } };
    account.series = { { 301, u"Diriliş"_s } };
    // Keeps the first request open long enough for the second call to find it still pending.
    account.infoDelay = 150;
    (series ? account.seriesInfoStatus : account.movieInfoStatus) = status;
    VodState& vod = t.start({ t.xtream(1, u"/a"_s) });
    t.waitLoaded();
    const QString action = series ? u"get_series_info"_s : u"get_vod_info"_s;
    const bool fails = status != 200;

    // Two quick calls; both hear the outcome: a movie's failure as empty
    // details, a series' failure as the error.
    const auto twoQuickCalls = [&] {
        if (series) {
            // Looked up anew in each run, because a forced load comes between two of the runs and
            // a reference from before it should not be relied on.
            const Series& item = *vod.series().byId(u"s301");
            // A QCoro task starts running when it is called, not when it is awaited. Both calls
            // are therefore under way before the first result is waited for.
            QCoro::Task<SeriesInfo> firstTask = vod.seriesInfo(item);
            QCoro::Task<SeriesInfo> secondTask = vod.seriesInfo(item);
            // runTask hands back the error next to the value, which is needed because a failed
            // series request ends in an error; movies can use awaitTask.
            const auto first = runTask(std::move(firstTask));
            const auto second = runTask(std::move(secondTask));
            QCOMPARE(bool(first.error), fails);
            QCOMPARE(bool(second.error), fails);
            if (!fails) {
                QCOMPARE(first.value->plot, std::optional<QString>(u"Dizi konusu"_s));
                QCOMPARE(second.value->seasons(), QList<int> { 1 });
            }
        } else {
            const Movie& item = *vod.movies().byId(u"m201");
            QCoro::Task<MovieInfo> firstTask = vod.movieInfo(item);
            QCoro::Task<MovieInfo> secondTask = vod.movieInfo(item);
            const MovieInfo first = awaitTask(std::move(firstTask));
            const MovieInfo second = awaitTask(std::move(secondTask));
            // A failed movie request still yields a MovieInfo, just without a plot, so callers
            // have no error to handle.
            const std::optional<QString> plot
                = fails ? std::nullopt : std::optional<QString>(u"Film konusu"_s);
            QCOMPARE(first.plot, plot);
            QCOMPARE(second.plot, plot);
        }
    };
    twoQuickCalls();
    // Two calls, one request: the second call joins the pending one, and this holds for failures
    // as well.
    QCOMPARE(t.vod.count(u"/a"_s, action), qsizetype(1));
    // An answer is kept; a failure is asked again.
    twoQuickCalls();
    // After an answer the count stays at 1. After a failure the second pair asks once more,
    // together, which makes 2.
    QCOMPARE(t.vod.count(u"/a"_s, action), qsizetype(fails ? 2 : 1));
    if (fails)
        return;
    // A forced load forgets what was asked.
    awaitTask(vod.load(true));
    twoQuickCalls();
    QCOMPARE(t.vod.count(u"/a"_s, action), qsizetype(2));
}

// Does not use start(): the playlist comes from the harness itself, and the preferences are filled
// before the state is made.
void TestVodState::m3uPlaylistHasListsButNoLibraries()
{
    VodHarness t;
    t.h.companion.setPlaylists({ t.h.playlist(1, u"/a.m3u"_s) });
    AppState& state = t.h.make();
    t.h.boot();
    PrefsStore& store = t.store();
    awaitTask(store.setList(u"pl.1.favMovies"_s, { u"m5"_s }));
    awaitTask(store.setList(u"pl.1.favSeries"_s, { u"s6"_s }));
    // The stored form is a JSON array, so a single entry is wrapped in brackets.
    awaitTask(store.setText(
        WatchProgress::keyFor(1), QString::fromUtf8("[" + entry(u"m5"_s, 120, 10).toJson() + "]")));
    // Declared after the harness, so it is destroyed before the application state it points to.
    VodState vod(&state, nullptr);
    QCOMPARE(vod.playlistId(), std::optional<qint64>(1));

    QSignalSpy changed(&vod, &VodState::changed);
    QSignalSpy status(&vod, &VodState::statusChanged);
    awaitTask(vod.load());
    // The load still announces itself once, so screens pick up favourites and progress, but no
    // kind goes through a loading phase and the status signal stays silent.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(status.count(), 0);
    QVERIFY(!vod.moviesLoading() && !vod.seriesLoading());
    QCOMPARE(vod.movieCount(), 0);
    QCOMPARE(vod.seriesCount(), 0);
    // The ids come from the preferences and need no library; favoriteMovies() needs the records
    // and is therefore empty. Progress does not depend on a library either.
    QCOMPARE(vod.favoriteIds(VodKind::movies), QStringList { u"m5"_s });
    QCOMPARE(vod.favoriteIds(VodKind::series), QStringList { u"s6"_s });
    QVERIFY(vod.favoriteMovies().isEmpty());
    QCOMPARE(vod.progressOf(u"m5"_s)->positionSecs, 120);
    QCOMPARE(vod.continueWatching().size(), 1);
}

void TestVodState::saveProgressNotifiesOnlyWhenAsked_data()
{
    // Without a playlist there is no progress store, so there is nowhere to save to.
    QTest::addColumn<bool>("withPlaylist");
    QTest::addColumn<bool>("notify");
    QTest::newRow("store, notify") << true << true;
    QTest::newRow("store, quiet") << true << false;
    QTest::newRow("no store, notify") << false << true;
    QTest::newRow("no store, quiet") << false << false;
}

void TestVodState::saveProgressNotifiesOnlyWhenAsked()
{
    QFETCH(bool, withPlaylist);
    QFETCH(bool, notify);
    VodHarness t;
    if (withPlaylist)
        t.h.companion.setPlaylists({ t.h.playlist(1, u"/a.m3u"_s) });
    AppState& state = t.h.make();
    t.h.boot();
    VodState vod(&state, nullptr);
    awaitTask(vod.load());
    QCOMPARE(bool(vod.progress()), withPlaylist);

    QSignalSpy changed(&vod, &VodState::changed);
    QSignalSpy progress(&vod, &VodState::progressChanged);
    // Without a store the save still completes, and still notifies if asked, but nothing is kept.
    awaitTask(vod.saveProgress(entry(u"m7"_s, 300, 1000), notify));
    QCOMPARE(changed.count(), notify ? 1 : 0);
    QCOMPARE(progress.count(), notify ? 1 : 0);
    QCOMPARE(vod.progressOf(u"m7"_s).has_value(), withPlaylist);
    if (withPlaylist) {
        // The entry is already in the preferences when the save finishes. The quotes in the search
        // text make it match the whole key and not part of a longer one.
        QVERIFY(t.store().text(WatchProgress::keyFor(1))->contains(u"\"m7\""_s));
        QCOMPARE(vod.continueWatchingCount(), 1);
        awaitTask(vod.dismissProgress(entry(u"m7"_s, 300, 1000)));
        QCOMPARE(vod.continueWatchingCount(), 0);
        // Dismissing notifies regardless of the earlier choice: the count goes from 1 to 2, or
        // from 0 to 1 after a quiet save.
        QCOMPARE(progress.count(), notify ? 2 : 1);
    }
}

void TestVodState::isThePlayersProgressPortWhileItExists()
{
    VodHarness t;
    // Made but not booted, so no playlist is active yet; the port must be there all the same.
    AppState& state = t.h.make();
    {
        // The inner block ends the state's life before the last check, which expects its
        // destruction to clear the port.
        VodState vod(&state, nullptr);
        // The cast gives both sides the same type, and compares the address of the port base,
        // which may differ from that of the whole object.
        QCOMPARE(VodProgressPort::forPlayers(), static_cast<VodProgressPort*>(&vod));
        QVERIFY(!vod.playlistId());
    }
    QCOMPARE(VodProgressPort::forPlayers(), nullptr);
}

void TestVodState::isAQmlSingletonOverTheApplicationState()
{
    // Kept to the end of the process, like the singletons that refer to it.
    Harness& h = *new Harness;
    h.registered();
    h.companion.setPlaylists({ h.playlist(4, u"/a.m3u"_s) });
    // Has to be set before the QML below is created, since the shared application state is built
    // from these values. They include a pointer into the harness, which must therefore outlive
    // that state.
    AppState::setSharedDependencies(AppState::Dependencies { .serviceUrl = h.companion.baseUrl(),
        .serviceTimeLimit = 3s,
        .secureBackend = h.secure,
        .prefsPath = h.dir.filePath(u"prefs.ini"_s),
        .clock = h.clock,
        .lifecycle = &h.lifecycle,
        .osVersion = u"test-os"_s });
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    QQmlComponent component(&engine);
    // The bindings go through the registered QML module, so this also checks that the type can be
    // imported and its properties read from QML.
    component.setData(R"(import QtQml
import Orvia
QtObject {
    readonly property int playlist: VodState.playlistId
    readonly property bool loading: VodState.moviesLoading || VodState.seriesLoading
}
)",
        QUrl());
    std::unique_ptr<QObject> root(component.create());
    // If the import or a binding does not compile, create() gives null and the message shows the
    // QML error.
    QVERIFY2(root, qPrintable(component.errorString()));
    // The application state boots from the event loop; the VOD state follows it.
    QTRY_COMPARE(root->property("playlist").toLongLong(), qint64(4));
    QCOMPARE(root->property("loading").toBool(), false);
    QVERIFY(VodProgressPort::forPlayers());
}

// Runs with a core application and no display; the event loop it provides is what the network
// replies and the waiting macros need.
QTEST_GUILESS_MAIN(TestVodState)
#include "test_vod_state.moc"
