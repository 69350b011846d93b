// XtreamClient against a scripted provider on loopback: request forms and
// encodings, the status and transport rules, time limits, concurrency of a
// catalogue load, the worker hand-off of large answers, and that no password
// reaches a log line or an error text.

#include "await_task.h"
#include "fixture_http_server.h"

#include "xtream_test_helpers.h"

#include "core/errors.h"
#include "core/logging.h"
#include "services/xtream_client.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QTest>
#include <QThread>

#include <ctime>
#include <functional>

using namespace orvia;
using namespace orvia::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// These texts are compared letter for letter with what describeFailure() returns after the
// exception's type name and a colon, so a change of wording in the client has to be repeated here.
const QString Invalid = u"Sunucu geçersiz yanıt verdi"_s;
const QString Unavailable = u"Liste sunucusu şu an yanıt vermiyor. Biraz sonra tekrar dene."_s;
const QString ExpiredNoDate
    = u"Liste sağlayıcısı erişime izin vermiyor. Hesabının süresi dolmuş olabilir; liste sağlayıcınla görüş."_s;
const QString Refused = u"Kullanıcı adı veya şifre hatalı"_s;

// A provider that answers /player_api.php by its "action" parameter (the
// empty action is the account request). Unscripted actions get a 404.
class Provider {
public:
    explicit Provider(FixtureHttpServer::Transport transport = FixtureHttpServer::Transport::Plain)
        : m_server(transport)
    {
        // The handler keeps a pointer to this object, so a Provider has to stay where it was
        // built. It looks the answer up for each request, which lets a test change the script
        // between two loads.
        m_server.setHandler([this](const RecordedRequest& request) {
            if (request.path != "/player_api.php")
                return ScriptedResponse { .status = 404 };
            // A missing "action" parameter reads as an empty string, and that is the key under
            // which the account answer is stored.
            return m_answers.value(
                request.queryItems().queryItemValue(u"action"_s), ScriptedResponse { .status = 404 });
        });
    }

    void answer(const QString& action, ScriptedResponse response)
    {
        // Replaces an earlier answer for the same action. Tests rely on this: they call
        // serveCatalogues() first and then override the one action they are about.
        m_answers.insert(action, std::move(response));
    }
    void answerJson(const QString& action, QByteArray body)
    {
        answer(action, ScriptedResponse::json(200, std::move(body)));
    }
    void answerAll(const ScriptedResponse& response)
    {
        for (const char* action :
            { "", "get_live_categories", "get_live_streams", "get_vod_categories", "get_vod_streams",
                "get_series_categories", "get_series", "get_series_info", "get_vod_info", "get_short_epg" })
            answer(QLatin1String(action), response);
    }
    // A complete, healthy provider. The counts, ids and titles expected by the tests come from
    // these fixtures, so editing a fixture means editing those tests too.
    void serveCatalogues()
    {
        answerJson(u""_s, fixture("account.json"));
        answerJson(u"get_live_categories"_s, fixture("get_live_categories.json"));
        answerJson(u"get_live_streams"_s, fixture("get_live_streams.json"));
        answerJson(u"get_vod_categories"_s, R"([{"category_id":"10","category_name":"Aksiyon"}])");
        answerJson(u"get_vod_streams"_s, fixture("get_vod_streams.json"));
        answerJson(u"get_series_categories"_s, R"([{"category_id":"20","category_name":"Tarih"}])");
        answerJson(u"get_series"_s, fixture("get_series.json"));
        answerJson(u"get_series_info"_s, fixture("get_series_info_seasons.json"));
        answerJson(u"get_vod_info"_s, fixture("get_vod_info.json"));
        answerJson(u"get_short_epg"_s, fixture("get_short_epg.json"));
    }

    FixtureHttpServer& server() { return m_server; }

private:
    FixtureHttpServer m_server;
    QHash<QString, ScriptedResponse> m_answers;
};

// A get_live_streams answer of `count` channels in one category.
QByteArray manyStreams(int count)
{
    // The comma follows every entry but the last, so the result is valid JSON, and a count of 0
    // gives "[]". An entry is at least 152 bytes long, so 2000 channels make more than 300000
    // bytes.
    QByteArray out = "[";
    for (int i = 1; i <= count; ++i) {
        out += "{\"num\":" + QByteArray::number(i) + ",\"name\":\"TR: KANAL " + QByteArray::number(i)
            + " HD\",\"stream_type\":\"live\",\"stream_id\":" + QByteArray::number(i)
            + ",\"stream_icon\":\"http:\\/\\/logo.example\\/" + QByteArray::number(i)
            + ".png\",\"added\":\"1700000000\",\"category_id\":\"1\"}" + (i < count ? "," : "");
    }
    return out + "]";
}

// Trailing whitespace keeps an answer the same JSON.
QByteArray paddedTo(QByteArray json, qsizetype size)
{
    // Padding can only make an answer longer, so the JSON must not be larger than the wanted size
    // already.
    Q_ASSERT(json.size() <= size);
    return json.append(QByteArray(size - json.size(), ' '));
}

// describeFailure of a task run to its end; "still running" past the limit.
template <class T> QString failureOf(QCoro::Task<T> task, std::chrono::milliseconds limit = 20s)
{
    // A task that ends well has no error, which describeFailure() turns into "no error". Tests can
    // therefore compare success, failure and a hang as one string.
    const TaskOutcome<T> outcome = runTask(std::move(task), limit);
    return outcome.finished ? describeFailure(outcome.error) : u"still running"_s;
}

// One answer read by the client: its length in bytes, which tells the answers of a load apart, and
// the thread that did the reading.
struct ReadRecord {
    qsizetype bytes;
    QThread* thread;
};
// Guards reads, because recordRead() is called on the thread that reads the answer, which may be a
// worker.
QMutex readsLock;
QList<ReadRecord> reads;

void recordRead(qsizetype bytes)
{
    const QMutexLocker lock(&readsLock);
    reads.append({ bytes, QThread::currentThread() });
}

QList<QString> capturedLog;
// Set while captureLog() is installed. It is both the handler that messages are passed on to and
// the one to put back afterwards.
QtMessageHandler previousHandler = nullptr;

void captureLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The category can be null, and it is put in front of the message so that the password search
    // covers it as well.
    capturedLog.append(QString::fromLatin1(context.category ? context.category : "") + u": "_s + message);
    previousHandler(type, context, message);
}

} // namespace

class TestXtreamClient : public QObject {
    Q_OBJECT

    XtreamClient clientFor(Provider& provider, QString username = u"kullanıcı"_s,
        QString password = u"gizli"_s, XtreamTimeLimits limits = {})
    {
        // The fixed "m3u8" is the extension that live addresses end in, as in /101.m3u8. The
        // limits default to the client's own; tests that wait for a time-out pass short ones.
        return XtreamClient(XtreamClient::normalizeServer(provider.server().baseUrl()), std::move(username),
            std::move(password), &m_http, u"m3u8"_s, limits);
    }

    // Shared by all clients of the class, which only get a pointer to it, so it has to outlive
    // them.
    QNetworkAccessManager m_http;

private Q_SLOTS:
    void initTestCase()
    {
        // The dates in the expiry messages are local dates, so the zone is fixed to make them the
        // same on every machine. tzset() makes the C library take up the changed variable.
        qputenv("TZ", "Europe/Istanbul");
        tzset();
        // The observer is set for the class, not for one client, so it records the reads of all
        // the tests. Those that look at the records clear them first.
        XtreamClient::setReadObserver(&recordRead);
    }

    void cleanupTestCase() { XtreamClient::setReadObserver(nullptr); }

    void normalizeServer_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("server");
        QTest::newRow("bare host with slash and spaces")
            << u"  example-host:8080/ "_s << u"http://example-host:8080"_s;
        QTest::newRow("script name") << u"https://h/player_api.php"_s << u"https://h"_s;
        // The slashes are removed before the script name is looked for, otherwise
        // "player_api.php//" would not be recognised as an ending. The slash left in front of the
        // name goes too.
        QTest::newRow("script name and slashes") << u"http://h/player_api.php//"_s << u"http://h"_s;
        QTest::newRow("script only once")
            << u"http://h/player_api.php/player_api.php"_s << u"http://h/player_api.php"_s;
        QTest::newRow("scheme test is case-sensitive") << u"HTTP://h"_s << u"http://HTTP://h"_s;
        QTest::newRow("path kept") << u"http://h/xtream/"_s << u"http://h/xtream"_s;
        // A no-break space, a byte order mark and an em space. QString::trimmed() would leave the
        // byte order mark, as Qt does not count it as a space.
        QTest::newRow("unicode spaces") << u"\u00a0\ufeffhttps://h\u2003"_s << u"https://h"_s;
        QTest::newRow("empty") << u""_s << u"http:"_s;
    }

    void normalizeServer()
    {
        QFETCH(QString, address);
        QFETCH(QString, server);
        QCOMPARE(XtreamClient::normalizeServer(address), server);
    }

    // ---- request forms ----

    void credentialsAreEncoded_data()
    {
        // The same credentials are written in two ways: form encoding in the query, where a space
        // becomes "+", and percent encoding in the path of a stream address, where it becomes
        // "%20".
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("credentialPath");
        QTest::newRow("space and at sign")
            << u"ali veli@ev"_s << u"p"_s << QByteArray("username=ali+veli%40ev&password=p")
            << u"ali%20veli%40ev/p"_s;
        QTest::newRow("query syntax")
            << u"a&b=c"_s << u"x+y/z?%#"_s << QByteArray("username=a%26b%3Dc&password=x%2By%2Fz%3F%25%23")
            << u"a%26b%3Dc/x%2By%2Fz%3F%25%23"_s;
        // The marks !*'() are escaped in the query but stay as they are in the path, while - . _ ~
        // stay in both. One shared encoder could not meet both columns.
        QTest::newRow("marks kept apart")
            << u"a-b.c_d~e"_s << u"!*'()"_s << QByteArray("username=a-b.c_d~e&password=%21%2A%27%28%29")
            << u"a-b.c_d~e/!*'()"_s;
        // Letters outside ASCII are escaped byte by byte from their UTF-8 form: ş is the two bytes
        // C5 9F.
        QTest::newRow("turkish letters")
            << u"şükrü"_s << u"İğdır"_s
            << QByteArray("username=%C5%9F%C3%BCkr%C3%BC&password=%C4%B0%C4%9Fd%C4%B1r")
            << u"%C5%9F%C3%BCkr%C3%BC/%C4%B0%C4%9Fd%C4%B1r"_s;
        // With both parts empty only the slash between them is left, so the live address contains
        // /live///101.m3u8.
        QTest::newRow("none") << u""_s << u""_s << QByteArray("username=&password=") << u"/"_s;
    }

    void credentialsAreEncoded()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QByteArray, query);
        QFETCH(QString, credentialPath);
        Provider provider;
        provider.serveCatalogues();
        const XtreamClient client = clientFor(provider, username, password);
        (void)awaitTask(client.account());
        // Must be checked before loadMovies() below, which sends requests of its own and would
        // replace the last one.
        QCOMPARE(provider.server().lastRequest().query, query);
        QCOMPARE(provider.server().lastRequest().path, QByteArray("/player_api.php"));

        const QString base = provider.server().baseUrl();
        QCOMPARE(client.liveUrl(101), base + u"/live/"_s + credentialPath + u"/101.m3u8"_s);
        const Catalog<Movie> movies = awaitTask(client.loadMovies());
        // The number and the "mkv" ending come from the first movie of the fixture, not from the
        // client's settings.
        QCOMPARE(
            client.movieUrl(movies.items().front()), base + u"/movie/"_s + credentialPath + u"/2001.mkv"_s);
        // Built by hand, since episodeUrl() needs no more than the id and the extension. The
        // extension is the episode's own, not the client's m3u8.
        Episode episode;
        episode.id = u"5001"_s;
        episode.extension = u"mp4"_s;
        QCOMPARE(client.episodeUrl(episode), base + u"/series/"_s + credentialPath + u"/5001.mp4"_s);
    }

    void operationParameters_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QList<QByteArray>>("queries");
        // The credentials open every query, and the action and its arguments follow in a fixed
        // order. The comparison is on raw bytes, so a changed order of parameters fails.
        const QByteArray credentials = "username=u&password=p";
        QTest::newRow("account") << u"account"_s << QList<QByteArray> { credentials };
        QTest::newRow("live") << u"live"_s
                              << QList<QByteArray> { credentials + "&action=get_live_categories",
                                     credentials + "&action=get_live_streams" };
        QTest::newRow("movies") << u"movies"_s
                                << QList<QByteArray> { credentials + "&action=get_vod_categories",
                                       credentials + "&action=get_vod_streams" };
        QTest::newRow("series") << u"series"_s
                                << QList<QByteArray> { credentials + "&action=get_series_categories",
                                       credentials + "&action=get_series" };
        QTest::newRow("series details")
            << u"seriesInfo"_s << QList<QByteArray> { credentials + "&action=get_series_info&series_id=301" };
        QTest::newRow("movie details")
            << u"movieInfo"_s << QList<QByteArray> { credentials + "&action=get_vod_info&vod_id=2001" };
        QTest::newRow("short guide") << u"shortEpg"_s
                                     << QList<QByteArray> { credentials
                                            + "&action=get_short_epg&stream_id=101&limit=4" };
    }

    void operationParameters()
    {
        QFETCH(QString, operation);
        QFETCH(QList<QByteArray>, queries);
        Provider provider;
        provider.serveCatalogues();
        const XtreamClient client = clientFor(provider, u"u"_s, u"p"_s);
        // The detail requests need a series and a movie to ask about. Both catalogues are loaded
        // for every row, and the requests this causes are then forgotten, so that only the
        // operation under test is counted.
        const Catalog<Movie> movies = awaitTask(client.loadMovies());
        const Catalog<Series> series = awaitTask(client.loadSeries());
        provider.server().clearRequests();

        if (operation == u"account"_s)
            (void)awaitTask(client.account());
        else if (operation == u"live"_s)
            (void)awaitTask(client.loadLive());
        else if (operation == u"movies"_s)
            (void)awaitTask(client.loadMovies());
        else if (operation == u"series"_s)
            (void)awaitTask(client.loadSeries());
        else if (operation == u"seriesInfo"_s)
            (void)awaitTask(client.seriesInfo(series.items().front()));
        else if (operation == u"movieInfo"_s)
            (void)awaitTask(client.movieInfo(movies.items().front()));
        else if (operation == u"shortEpg"_s)
            (void)awaitTask(client.shortEpg(101));

        // The two requests of a catalogue load run at the same time and can arrive in either
        // order, so both lists are sorted before they are compared.
        QList<QByteArray> sent;
        for (const RecordedRequest& request : provider.server().requests()) {
            QCOMPARE(request.method, QByteArray("GET"));
            sent << request.query;
        }
        std::sort(sent.begin(), sent.end());
        std::sort(queries.begin(), queries.end());
        QCOMPARE(sent, queries);
    }

    // ---- whole operations ----

    void loadsEveryKind()
    {
        Provider provider;
        provider.serveCatalogues();
        // The space in the password lets the check on the channel address below see the encoding:
        // "p w" has to come out as p%20w.
        const XtreamClient client = clientFor(provider, u"u"_s, u"p w"_s);

        const Catalog<Channel> live = awaitTask(client.loadLive());
        QCOMPARE(live.items().size(), std::size_t(5));
        // The address comes from the channel itself, so it covers the addresses made during a load
        // and not just those from liveUrl().
        QCOMPARE(str(live.items().front().url()), provider.server().baseUrl() + u"/live/u/p%20w/101.m3u8"_s);
        QCOMPARE(live.categories().size(), std::size_t(4));

        const Catalog<Series> series = awaitTask(client.loadSeries());
        QCOMPARE(series.items().size(), std::size_t(2));
        const SeriesInfo info = awaitTask(client.seriesInfo(series.items().front()));
        QCOMPARE(info.seasons(), (QList<int> { 1, 2 }));
        QCOMPARE(info.genre, std::optional<QString>(u"Tarih, Dram"_s)); // the series' own genre

        const Catalog<Movie> movies = awaitTask(client.loadMovies());
        QCOMPARE(movies.items().size(), std::size_t(3));
        // The second movie, unlike the other tests, which take the first.
        const MovieInfo movie = awaitTask(client.movieInfo(movies.items()[1]));
        QCOMPARE(movie.director, std::optional<QString>(u"Lana Wachowski"_s));

        const QList<EpgEntry> guide = awaitTask(client.shortEpg(101));
        QCOMPARE(guide.size(), 3);
        QCOMPARE(guide.front().title, u"Ana Haber Bülteni"_s);
    }

    void authenticate_data()
    {
        // Each row is the user_info object alone; the test wraps it into a whole account answer.
        QTest::addColumn<QByteArray>("userInfo");
        QTest::addColumn<QString>("failure");
        const QString ended = u"ListExpiredException: Liste hesabının süresi 05.03.2025 tarihinde dolmuş. "
                              u"Yenilemek için liste sağlayıcınla görüş."_s;
        // 4 March 2025 22:30 UTC: 5 March in Istanbul
        QTest::newRow("ended") << QByteArray(R"({"auth":1,"status":"Active","exp_date":"1741127400"})")
                               << ended;
        // No end date is known, so the message without a date is expected. In the row above, the
        // passed date wins although the status still says "Active".
        QTest::newRow("expired without date")
            << QByteArray(R"({"auth":1,"status":"Expired"})") << u"ListExpiredException: "_s + ExpiredNoDate;
        // Zero is a real date and not a missing one, so the account counts as ended on 01.01.1970.
        // Only null, as in the next row, means that there is no end.
        QTest::newRow("end at the epoch")
            << QByteArray(R"({"auth":1,"exp_date":0})")
            << u"ListExpiredException: Liste hesabının süresi 01.01.1970 tarihinde "
               u"dolmuş. Yenilemek için liste sağlayıcınla görüş."_s;
        QTest::newRow("unlimited") << QByteArray(R"({"auth":1,"exp_date":null})") << u"no error"_s;
        // Wrong credentials give another exception type than an ended account, so callers can tell
        // the two apart.
        QTest::newRow("refused") << QByteArray(R"({"auth":0})") << u"XtreamException: "_s + Refused;
    }

    void authenticate()
    {
        QFETCH(QByteArray, userInfo);
        QFETCH(QString, failure);
        Provider provider;
        provider.answerJson(u""_s, R"({"user_info":)" + userInfo + "}");
        // The temporary client lives until the end of the whole expression, and failureOf() runs
        // the task to its end within it, so the client outlasts its task.
        QCOMPARE(failureOf(clientFor(provider).authenticate()), failure);
    }

    // ---- status and transport rules ----

    void statuses_data()
    {
        // One row breaks a single action while the rest of the provider stays healthy. This shows
        // that one bad answer out of two is enough to fail a load.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        const QString expired = u"ListExpiredException: "_s + ExpiredNoDate;
        const QString unavailable = u"XtreamException: "_s + Unavailable;
        const QString invalid = u"XtreamException: "_s + Invalid;
        // 401 and 403 are read as an account without access, for the account request, the
        // catalogues and the details alike.
        QTest::newRow("account 401") << u"account"_s << u""_s << 401 << QByteArray() << expired;
        QTest::newRow("account 403") << u"account"_s << u""_s << 403 << QByteArray() << expired;
        QTest::newRow("live categories 403")
            << u"live"_s << u"get_live_categories"_s << 403 << QByteArray() << expired;
        QTest::newRow("live streams 403")
            << u"live"_s << u"get_live_streams"_s << 403 << QByteArray() << expired;
        QTest::newRow("movies 403") << u"movies"_s << u"get_vod_streams"_s << 403 << QByteArray() << expired;
        QTest::newRow("series 401") << u"series"_s << u"get_series_categories"_s << 401 << QByteArray()
                                    << expired;
        QTest::newRow("series details 403")
            << u"seriesInfo"_s << u"get_series_info"_s << 403 << QByteArray() << expired;
        QTest::newRow("movie details 403")
            << u"movieInfo"_s << u"get_vod_info"_s << 403 << QByteArray() << expired;
        QTest::newRow("short guide 403")
            << u"shortEpg"_s << u"get_short_epg"_s << 403 << QByteArray() << expired;
        // The body is valid JSON, so the failure can only come from the status.
        QTest::newRow("account 500") << u"account"_s << u""_s << 500 << QByteArray("{}") << unavailable;
        // An empty list would be a valid catalogue. The status has to win, or a missing page would
        // look like a provider without channels.
        QTest::newRow("streams 404") << u"live"_s << u"get_live_streams"_s << 404 << QByteArray("[]")
                                     << unavailable;
        // 204 is a success status in HTTP, yet it counts as unavailable here.
        QTest::newRow("account 204") << u"account"_s << u""_s << 204 << QByteArray() << unavailable;
        QTest::newRow("streams 503") << u"live"_s << u"get_live_streams"_s << 503 << QByteArray()
                                     << unavailable;
        QTest::newRow("account not json")
            << u"account"_s << u""_s << 200 << QByteArray("<html>hata</html>") << invalid;
        // The first entry is complete, but nothing is kept of a list that breaks off: the whole
        // load fails.
        QTest::newRow("streams cut short")
            << u"live"_s << u"get_live_streams"_s << 200
            << QByteArray("[{\"stream_id\":1,\"name\":\"A\"},{\"str") << invalid;
        QTest::newRow("series details not json")
            << u"seriesInfo"_s << u"get_series_info"_s << 200 << QByteArray("Fatal error") << invalid;
        // An account object where a list belongs means that access is refused. The next row shows
        // that this holds even when the object says auth 1.
        QTest::newRow("account in place of streams") << u"live"_s << u"get_live_streams"_s << 200
                                                     << QByteArray(R"({"user_info":{"auth":0}})") << expired;
        QTest::newRow("account in place of series")
            << u"series"_s << u"get_series"_s << 200 << QByteArray(R"({"user_info":{"auth":1}})") << expired;
    }

    void statuses()
    {
        QFETCH(QString, operation);
        QFETCH(QString, action);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        Provider provider;
        provider.serveCatalogues();
        const XtreamClient client = clientFor(provider);
        // Made by hand with nothing but an id, so the detail requests need no catalogue load
        // before them.
        Series series(Series::Fields { .seriesId = 301 }, nullptr);
        Movie movie(Movie::Fields { .streamId = 2001 }, nullptr);
        // Has to follow serveCatalogues(), which would otherwise put the healthy answer back.
        provider.answer(action, ScriptedResponse::json(status, body));

        // Stays null if no operation name matches. That reads as "no error", which no row expects,
        // so a misspelt name fails the test.
        std::exception_ptr error;
        if (operation == u"account"_s)
            error = runTask(client.account()).error;
        else if (operation == u"live"_s)
            error = runTask(client.loadLive()).error;
        else if (operation == u"movies"_s)
            error = runTask(client.loadMovies()).error;
        else if (operation == u"series"_s)
            error = runTask(client.loadSeries()).error;
        else if (operation == u"seriesInfo"_s)
            error = runTask(client.seriesInfo(series)).error;
        else if (operation == u"movieInfo"_s)
            error = runTask(client.movieInfo(movie)).error;
        else if (operation == u"shortEpg"_s)
            error = runTask(client.shortEpg(101)).error;
        QCOMPARE(describeFailure(error), failure);
    }

    void transportFailures_data()
    {
        QTest::addColumn<ScriptedResponse>("streams");
        QTest::addColumn<QString>("failure");
        const QString unreachable
            = u"SocketError: Sunucuya ulaşılamıyor. İnternet bağlantını ve liste adresini kontrol et."_s;
        // More than 300000 bytes, so a connection dropped after 20000 is cut well inside the body.
        const QByteArray big = manyStreams(2000);
        QTest::newRow("dropped mid-body")
            << ScriptedResponse { .body = big, .chunkSize = 4096, .dropAfter = 20000 } << unreachable;
        // All of the JSON arrives, but the header announces 100 bytes more. The load must fail
        // although the text it holds could be read.
        QTest::newRow("closed before the announced length")
            << ScriptedResponse { .body = big, .contentLength = big.size() + 100, .closeAfter = true }
            << unreachable;
        // Four different faults share one message, because to the user they all mean that the
        // server cannot be reached.
        QTest::newRow("closed before answering") << ScriptedResponse::closeAtOnce() << unreachable;
        QTest::newRow("garbage instead of HTTP") << ScriptedResponse::raw("HELLO\r\n\r\n") << unreachable;
    }

    void transportFailures()
    {
        QFETCH(ScriptedResponse, streams);
        QFETCH(QString, failure);
        Provider provider;
        provider.serveCatalogues();
        // Only the streams answer is broken; the categories arrive normally, and the load still
        // has to fail.
        provider.answer(u"get_live_streams"_s, streams);
        QCOMPARE(failureOf(clientFor(provider).loadLive()), failure);
    }

    void unreachableServer()
    {
        // Nothing answers on this port, so the connection itself fails and no status or body is
        // involved.
        const XtreamClient client(
            u"http://127.0.0.1:%1"_s.arg(unusedLocalPort()), u"u"_s, u"p"_s, &m_http, u"m3u8"_s);
        QCOMPARE(failureOf(client.account()),
            u"SocketError: Sunucuya ulaşılamıyor. İnternet bağlantını ve liste adresini kontrol et."_s);
    }

    void untrustedCertificateIsNotIgnored()
    {
        Provider provider(FixtureHttpServer::Transport::Tls);
        provider.serveCatalogues();
        // The load must end with the certificate error and not carry on without a check.
        QCOMPARE(failureOf(clientFor(provider).loadLive()),
            u"TlsError: Güvenli bağlantı kurulamadı (sertifika hatası)."_s);
        // The credentials are part of the query, so a count of zero also shows that they were not
        // sent over the rejected connection.
        QCOMPARE(provider.server().requestCount(), 0);
    }

    void unusableServerAddress()
    {
        // The blank address is normalised to "http:", which has no host. This is reported as a
        // format error and not as a network failure.
        const XtreamClient client(
            XtreamClient::normalizeServer(u"   "_s), u"u"_s, u"p"_s, &m_http, u"m3u8"_s);
        QCOMPARE(failureOf(client.account()), u"FormatError: Sunucudan beklenmeyen bir yanıt geldi."_s);
    }

    // ---- time limits (scaled down) ----

    void timeLimits_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<QString>("failure");
        // All time-outs share this text, whichever of the two limits was passed.
        const QString late = u"TimeoutError: Sunucu zamanında yanıt vermedi. Biraz sonra tekrar dene."_s;
        const QByteArray streams = fixture("get_live_streams.json");
        QTest::newRow("silent categories") << u"get_live_categories"_s << ScriptedResponse::silent() << late;
        // 700 ms is past the 300 ms for categories. The next row has the same delay on the
        // streams, where 1500 ms are allowed, and succeeds, so the two limits are really separate.
        QTest::newRow("categories past the short limit")
            << u"get_live_categories"_s
            << ScriptedResponse { .body = fixture("get_live_categories.json"), .headerDelay = 700ms } << late;
        QTest::newRow("streams within the long limit")
            << u"get_live_streams"_s << ScriptedResponse { .body = streams, .headerDelay = 700ms }
            << u"no error"_s;
        QTest::newRow("streams past the long limit")
            << u"get_live_streams"_s << ScriptedResponse { .body = streams, .headerDelay = 2000ms } << late;
        // Bytes keep coming, but the whole answer takes longer than the limit.
        QTest::newRow("slow trickle past the long limit")
            << u"get_live_streams"_s
            << ScriptedResponse { .body = streams, .chunkSize = 100, .chunkDelay = 300ms } << late;
    }

    // The slow trickle pauses for only 300 ms at a time, so a limit on silence alone would let it
    // through. The row needs a limit on the whole request.
    void timeLimits()
    {
        QFETCH(QString, action);
        QFETCH(ScriptedResponse, response);
        QFETCH(QString, failure);
        Provider provider;
        provider.serveCatalogues();
        provider.answer(action, response);
        // Categories fall under standard and streams under catalogue; the delays in the rows are
        // chosen to lie on either side of 300 and 1500 ms.
        const XtreamClient client
            = clientFor(provider, u"u"_s, u"p"_s, { .standard = 300ms, .catalogue = 1500ms });
        // The 10 s are far above both limits, so a time limit that does not work shows as "still
        // running" instead of blocking the test run.
        QCOMPARE(failureOf(client.loadLive(), 10s), failure);
    }

    // ---- concurrency ----

    void catalogueRequestsRunTogether()
    {
        Provider provider;
        provider.serveCatalogues();
        // The delay of 3 s is longer than the 2 s allowed below for both requests to arrive.
        // Requests sent one after the other could not pass.
        provider.answer(u"get_live_categories"_s,
            ScriptedResponse { .body = fixture("get_live_categories.json"), .headerDelay = 3s });
        const XtreamClient client = clientFor(provider);
        // The task is already running when it is returned, so the requests go out before anything
        // awaits it.
        auto task = client.loadLive();
        // Both requests are at the server while the first is still unanswered.
        QVERIFY(provider.server().waitForRequests(2, 2s));
        // Awaiting the task also brings it to an end while the provider and the client still
        // exist.
        QCOMPARE(awaitTask(std::move(task)).items().size(), std::size_t(5));
    }

    void firstFailureEndsTheLoad()
    {
        Provider provider;
        provider.serveCatalogues();
        // This request never gets an answer, so the load can end early only if the 403 of the
        // other request is passed on without waiting for it.
        provider.answer(u"get_live_categories"_s, ScriptedResponse::silent());
        provider.answer(u"get_live_streams"_s, ScriptedResponse { .status = 403 });
        // The silent request would only end with its 25 s limit.
        QCOMPARE(failureOf(clientFor(provider).loadLive(), 5s), u"ListExpiredException: "_s + ExpiredNoDate);
    }

    // ---- where answers are read ----

    void readingThread_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("onWorker");
        // The limit is inclusive: an answer of exactly MaxInlineBody bytes is still read on the
        // calling thread, and one byte more goes to a worker.
        QTest::newRow("exactly the limit") << XtreamClient::MaxInlineBody << false;
        QTest::newRow("one byte more") << XtreamClient::MaxInlineBody + 1 << true;
        QTest::newRow("large") << qsizetype(8 * 1024 * 1024) << true;
    }

    void readingThread()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, onWorker);
        // Entries fill about half of the wanted size and spaces the rest, so the answer has
        // exactly the size of the row, whatever the length of an entry.
        QByteArray entries = "[";
        for (int i = 1; entries.size() < size / 2; ++i)
            entries += "{\"stream_id\":" + QByteArray::number(i) + ",\"name\":\"TR: KANAL "
                + QByteArray::number(i) + " HD\",\"category_id\":\"1\"},";
        // Every entry ends in a comma, and the last one has to go before the bracket closes the
        // list.
        entries.chop(1);
        entries += "]";
        // The key occurs once in each entry, so this is the number of channels, and also the
        // number of the last one.
        const int channels = int(entries.count("stream_id"));
        Provider provider;
        provider.serveCatalogues();
        provider.answerJson(u"get_live_streams"_s, paddedTo(entries, size));
        {
            // Drops what earlier tests have recorded. The lock must be released again before the
            // load starts, or recordRead() would block on it.
            const QMutexLocker lock(&readsLock);
            reads.clear();
        }
        const Catalog<Channel> catalog = awaitTask(clientFor(provider).loadLive());
        QCOMPARE(int(catalog.items().size()), channels);
        // "TR: KANAL 5 HD" is searched as "kanal 5": the prefix and the quality mark are gone and
        // the letters are lower case. Checking the last channel shows that the list was read to
        // its end.
        QCOMPARE(str(catalog.items().back().searchKey()), u"kanal %1"_s.arg(channels));

        const QMutexLocker lock(&readsLock);
        // One read for the categories and one for the streams.
        QCOMPARE(reads.size(), 2);
        for (const ReadRecord& read : reads) {
            // The streams answer is recognised by its exact size. The categories answer is small
            // and must stay on the calling thread in every row.
            const bool isStreams = read.bytes == size;
            const bool expectWorker = isStreams && onWorker;
            QCOMPARE(read.thread != QThread::currentThread(), expectWorker);
        }
        // Without this the rows that expect no worker could pass although the streams answer was
        // never seen at its full size.
        QVERIFY(
            std::any_of(reads.begin(), reads.end(), [&](const ReadRecord& r) { return r.bytes == size; }));
    }

    void workerFailuresComeBack()
    {
        Provider provider;
        provider.serveCatalogues();
        // Brackets that open and never close are not valid JSON, and at twice the limit they are
        // read on a worker. The error has to cross back to the awaiting thread with its type and
        // text.
        QByteArray broken = QByteArray(XtreamClient::MaxInlineBody * 2, '[');
        provider.answerJson(u"get_live_streams"_s, broken);
        QCOMPARE(failureOf(clientFor(provider).loadLive()), u"XtreamException: "_s + Invalid);
        // The same kind of answer as the short one in statuses(), padded to 1 MiB, must lead to
        // the same exception.
        provider.answerJson(u"get_live_streams"_s, paddedTo(R"({"user_info":{"auth":1}})", 1 << 20));
        QCOMPARE(failureOf(clientFor(provider).loadLive()), u"ListExpiredException: "_s + ExpiredNoDate);
    }

    void eventLoopRunsDuringALongAnswer()
    {
        Provider provider;
        provider.serveCatalogues();
        // More than 3000000 bytes in chunks of 65536 make at least 47 chunks, and with 20 ms
        // between them the load takes the better part of a second.
        provider.answer(u"get_live_streams"_s,
            ScriptedResponse { .body = manyStreams(20000), .chunkSize = 65536, .chunkDelay = 20ms });
        int ticks = 0;
        QTimer timer;
        timer.setInterval(10ms);
        // The lambda refers to ticks, which is declared before the timer and so outlives it.
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start();
        (void)awaitTask(clientFor(provider).loadLive());
        // A free event loop would manage many more than 5 ticks. The low bound leaves room for a
        // busy machine and still fails if the load blocks the thread.
        QVERIFY2(ticks >= 5, qPrintable(u"only %1 timer ticks during the load"_s.arg(ticks)));
    }

    // ---- nothing secret in logs and errors ----

    void passwordNeverShows()
    {
        // The space, the slash, the signs and the letter Ş are there because the encodings treat
        // them differently, so each form below is a text of its own.
        const QString password = u"Gizli Şifre/+&=?1"_s;
        // Whole forms alone would miss a password that was cut or partly masked. "Gizli" reads the
        // same in every encoding, and "%C5%9Eifre" is the escaped start of the second word.
        const QList<QByteArray> forms { password.toUtf8(), XtreamClient::formEncode(password),
            XtreamClient::uriComponentEncode(password), QUrl::toPercentEncoding(password), "Gizli",
            "%C5%9Eifre" };
        // Switches on the debug lines of the application's categories, so that the most talkative
        // output is the one searched.
        QLoggingCategory::setFilterRules(u"orvia.*.debug=true"_s);
        capturedLog.clear();
        // Installed before the first attempt, so that all the requests below are captured.
        previousHandler = qInstallMessageHandler(captureLog);

        QStringList errors;
        // Runs one failing operation to its end and keeps both texts made from its error, the
        // technical one and the one meant for the user. The client is held by reference and lives
        // until the attempt returns.
        auto attempt
            = [&](const XtreamClient& client, std::function<QCoro::Task<void>(const XtreamClient&)> run) {
                  const std::exception_ptr error = runTask(run(client), 10s).error;
                  QVERIFY(error);
                  errors << errorText(error) << friendlyError(error, u"fallback"_s);
              };
        // Turns a task with a result into one without, so that attempt() can take both operations.
        // The client is passed as an argument because a capture would belong to the lambda and not
        // to the coroutine.
        auto live = [](const XtreamClient& c) -> QCoro::Task<void> {
            auto task = c.loadLive();
            co_await task;
        };
        auto account = [](const XtreamClient& c) -> QCoro::Task<void> {
            auto task = c.authenticate();
            co_await task;
        };
        // Keeps the time-out attempt short; the other attempts fail for their own reasons.
        const XtreamTimeLimits quick { .standard = 300ms, .catalogue = 300ms };

        Provider provider;
        provider.serveCatalogues();
        provider.answer(u"get_live_categories"_s, ScriptedResponse::silent());
        attempt(clientFor(provider, u"kullanıcı"_s, password, quick), live); // time-out
        // Each new answer replaces the one before it, so one provider goes through all the ways to
        // fail in turn.
        provider.answer(u"get_live_categories"_s, { .status = 403 });
        attempt(clientFor(provider, u"kullanıcı"_s, password, quick), live);
        provider.answer(u"get_live_categories"_s, { .status = 500 });
        attempt(clientFor(provider, u"kullanıcı"_s, password, quick), live);
        // A hundred channels are more than 15000 bytes, so the drop after 3000 falls inside the
        // body.
        provider.answer(
            u"get_live_categories"_s, { .body = manyStreams(100), .chunkSize = 1000, .dropAfter = 3000 });
        attempt(clientFor(provider, u"kullanıcı"_s, password, quick), live); // dropped
        provider.answerJson(u""_s, "<html>");
        attempt(clientFor(provider, u"kullanıcı"_s, password, quick), account);
        // Second 1000 after the epoch is long past, so the account counts as ended and the message
        // with a date is made.
        provider.answerJson(u""_s, R"({"user_info":{"auth":1,"exp_date":"1000"}})");
        attempt(clientFor(provider, u"kullanıcı"_s, password, quick), account); // expired

        // Needs no scripted answers, as the certificate is rejected before a request is sent.
        Provider tls(FixtureHttpServer::Transport::Tls);
        attempt(clientFor(tls, u"kullanıcı"_s, password, quick), account);
        attempt(XtreamClient(u"http://127.0.0.1:%1"_s.arg(unusedLocalPort()), u"kullanıcı"_s, password,
                    &m_http, u"m3u8"_s, quick),
            account);
        // Given to the client without normalizeServer(), so the address has a scheme but no host.
        attempt(XtreamClient(u"http://"_s, u"kullanıcı"_s, password, &m_http, u"m3u8"_s, quick), account);

        // The handler and the filter rules hold for the whole process, so both are put back before
        // the checks, whose first failure would leave the function.
        qInstallMessageHandler(previousHandler);
        QLoggingCategory::setFilterRules(QString());

        // Guards against an empty success: if nothing was logged, the search below would find no
        // password either.
        QVERIFY2(std::any_of(capturedLog.begin(), capturedLog.end(),
                     [](const QString& line) { return line.contains(u"player_api.php"_s); }),
            "the requests were not logged at all");
        for (const QString& text : capturedLog + errors) {
            // Every form is looked for in every captured line and error text. The search is
            // case-sensitive, so the forms have to be spelt as the encoders write them.
            for (const QByteArray& form : forms)
                QVERIFY2(!text.contains(QString::fromUtf8(form)), qPrintable(u"password in: "_s + text));
        }
    }
};

// Runs with a QCoreApplication, which gives the network code its event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestXtreamClient)
#include "test_xtream_client.moc"
