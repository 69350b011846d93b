// CatalogLoader against scripted servers on loopback: the M3U download
// (status, body check, time limit, transport errors, unusable addresses) and
// the Xtream path (authenticate then live, account, guide, VOD), including
// what M3U playlists give without any request.

#include "await_task.h"
#include "dribbling_server.h"
#include "fixture_http_server.h"

#include "xtream_test_helpers.h"

#include "core/errors.h"
#include "core/m3u_parser.h"
#include "services/catalog_loader.h"
#include "services/load_cancel.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using namespace orvia;
using namespace orvia::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Boils a load down to one line of text, so a single comparison checks the error's type and its
// message together. A success reads "no error" in the expected values. A task that outlasts the
// limit reads "still running", which turns a hang into an ordinary mismatch.
template <class T> QString failureOf(QCoro::Task<T> task, std::chrono::milliseconds limit = 20s)
{
    const TaskOutcome<T> outcome = runTask(std::move(task), limit);
    return outcome.finished ? describeFailure(outcome.error) : u"still running"_s;
}

// Username and password stay unset, as an M3U list carries everything in its address.
PlaylistSource m3uSource(const QString& url)
{
    return { .id = 1, .name = u"Liste"_s, .type = SourceType::m3u, .url = url };
}

// The default credentials reappear in the stream address that xtreamLoad expects. Pass
// std::nullopt to build a playlist without them.
PlaylistSource xtreamSource(const QString& url, std::optional<QString> username = u"demo"_s,
    std::optional<QString> password = u"gizli"_s)
{
    return { .id = 2,
        .name = u"Sağlayıcı"_s,
        .type = SourceType::xtream,
        .url = url,
        .username = username,
        .password = password };
}

// Answers /player_api.php by "action" (empty for the account request).
void serveXtream(FixtureHttpServer& server, QHash<QString, ScriptedResponse> overrides = {})
{
    // The key is the value of the "action" parameter. The counts the tests expect, such as five
    // channels or three guide entries, come from these answers, so changing a fixture changes
    // those tests too.
    QHash<QString, ScriptedResponse> answers {
        { u""_s, ScriptedResponse::json(200, fixture("account.json")) },
        { u"get_live_categories"_s, ScriptedResponse::json(200, fixture("get_live_categories.json")) },
        { u"get_live_streams"_s, ScriptedResponse::json(200, fixture("get_live_streams.json")) },
        { u"get_vod_categories"_s,
            ScriptedResponse::json(200, R"([{"category_id":"10","category_name":"Aksiyon"}])") },
        { u"get_vod_streams"_s, ScriptedResponse::json(200, fixture("get_vod_streams.json")) },
        { u"get_series_categories"_s, ScriptedResponse::json(200, "[]") },
        { u"get_series"_s, ScriptedResponse::json(200, fixture("get_series.json")) },
        { u"get_short_epg"_s, ScriptedResponse::json(200, fixture("get_short_epg.json")) },
    };
    // Inserting replaces the answer already held under that key, so a test names just the request
    // it wants to behave differently.
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        answers.insert(it.key(), it.value());
    // The handler owns a copy of the table because the local one is gone when this function
    // returns. It looks at the action and not at the path, and an unknown action gets a 404. Tests
    // that also register /list.m3u rely on that route being answered ahead of this handler.
    server.setHandler([answers](const RecordedRequest& request) {
        return answers.value(
            request.queryItems().queryItemValue(u"action"_s), ScriptedResponse { .status = 404 });
    });
}

// A request without the parameter gives an empty result, which is how the account check shows up
// in a list of actions.
QByteArray actionOf(const RecordedRequest& request)
{
    return request.queryItems().queryItemValue(u"action"_s).toUtf8();
}

// 114 bytes with two channels. The header line with its line break is the first 8 bytes, which
// m3uBodies_data cuts off for one of its rows.
const QByteArray Playlist = "#EXTM3U\n#EXTINF:-1 group-title=\"Ulusal\",TRT 1\nhttp://s/1.ts\n"
                            "#EXTINF:-1 group-title=\"Ulusal\",Kanal D\nhttp://s/2.ts\n";

// A playlist of `count` channels whose names take every path of the name
// rules: country prefixes, quality tags, plain and non-ASCII names.
QByteArray generatedPlaylist(int count)
{
    // Entry i takes pattern i % 8 and group i % 37. Entry 40, for example, becomes "TR: TRT 40 HD"
    // in "Grup 3". As 8 and 37 share no factor, each pattern meets each group once in 296 entries.
    static const char* const Names[] = { "TR: TRT %1 HD", "Kanal %1", "DE| Sport %1 FHD", "Çocuk Kuşağı %1",
        "[FR] France %1 4K", "%1 Haber", "UK: BBC %1 (backup)", "ŞOW %1 SD" };
    QByteArray body = "#EXTM3U\n";
    for (int i = 0; i < count; ++i) {
        // The pattern is copied into a byte array first, since replace works in place and the
        // table must serve the next round.
        const QByteArray name = QByteArray(Names[i % 8]).replace("%1", QByteArray::number(i));
        body += "#EXTINF:-1 group-title=\"Grup " + QByteArray::number(i % 37) + "\"," + name + "\nhttp://s/"
            + QByteArray::number(i) + ".ts\n";
    }
    return body;
}

// 1,048,576 bytes, small enough for a test to cross quickly. The capped loader uses it for both
// M3U bodies and Xtream answers.
constexpr qint64 SmallCap = 1 << 20;

// Compared as a whole string, so a cancelled load that surfaces as a timeout or a socket error
// fails the test.
const QString Cancelled = u"CancelledError: <fallback>"_s;

} // namespace

// Each test starts its own server on loopback, while the three loaders and their network manager
// live for the whole run. Anything a test attaches to the manager must therefore be undone before
// the next one. The manager is declared first so that it is destroyed last, after the loaders that
// hold its address.
class TestCatalogLoader : public QObject {
    Q_OBJECT

    QNetworkAccessManager m_http;
    CatalogLoader m_loader { &m_http };
    // 400 ms for the M3U download and for both Xtream limits, so rows with a silent or slow server
    // end quickly. Delays in those rows are chosen against this number.
    CatalogLoader m_quick { &m_http, { .m3u = 400ms, .xtream = { .standard = 400ms, .catalogue = 400ms } } };
    // Two separate settings carry the cap, one for the M3U download and one for the Xtream client,
    // and sizeCap exercises both.
    CatalogLoader m_capped { &m_http, { .maxBodyBytes = SmallCap, .xtream = { .maxBodyBytes = SmallCap } } };

private Q_SLOTS:
    // ---- M3U ----

    void m3uBodies_data()
    {
        // A refused body is paired with an empty name list. An accepted body may have an empty
        // list as well, so the failure column is what tells the two apart.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("names");
        const QString notM3u = u"ProviderError: Bu adres geçerli bir M3U listesi değil"_s;
        QTest::newRow("playlist") << Playlist << u"no error"_s << QStringList { u"TRT 1"_s, u"Kanal D"_s };
        // Dropping 8 bytes leaves text that starts at the first #EXTINF, which is enough to be
        // accepted as a playlist.
        QTest::newRow("entries without header")
            << QByteArray(Playlist).remove(0, 8) << u"no error"_s << QStringList { u"TRT 1"_s, u"Kanal D"_s };
        QTest::newRow("byte-order mark and blank lines") << "\xEF\xBB\xBF\r\n\n  \t"
                + Playlist << u"no error"_s << QStringList { u"TRT 1"_s, u"Kanal D"_s };
        // Adding an empty QByteArray turns the literal into the column's type; QTest requires the
        // streamed type to match the column exactly.
        QTest::newRow("unicode spaces first")
            << "\xC2\xA0\xE3\x80\x80#EXTM3U\n" + QByteArray() << u"no error"_s << QStringList();
        // A header with no entries is a valid, empty playlist. The "empty" row below, with no text
        // at all, is refused.
        QTest::newRow("header only") << QByteArray("#EXTM3U") << u"no error"_s << QStringList();
        // Each of the two bad bytes becomes one replacement character, and the channel is kept
        // instead of the whole list being refused.
        QTest::newRow("malformed utf-8 kept")
            << QByteArray("#EXTM3U\n#EXTINF:-1,Kanal \xff\xfe\nhttp://s/1.ts\n") << u"no error"_s
            << QStringList { u"Kanal \uFFFD\uFFFD"_s };
        QTest::newRow("html page") << QByteArray("<!DOCTYPE html><html><body>Giriş yap</body></html>")
                                   << notM3u << QStringList();
        // Blank text may come before the header, but other text may not, even when a proper header
        // follows.
        QTest::newRow("header later in the text")
            << QByteArray("hello\n#EXTM3U\n") << notM3u << QStringList();
        QTest::newRow("header in lower case")
            << QByteArray("#extm3u\n#extinf:-1,A\nhttp://a\n") << notM3u << QStringList();
        // Unlike a byte-order mark, a stray byte does not count as blank, so the header is no
        // longer first.
        QTest::newRow("malformed bytes before the header")
            << QByteArray("\xff#EXTM3U\n") << notM3u << QStringList();
        QTest::newRow("empty") << QByteArray() << notM3u << QStringList();
    }

    void m3uBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        QFETCH(QStringList, names);
        FixtureHttpServer server;
        server.on("GET", "/list.m3u", { .body = body });
        // Uses runTask directly instead of failureOf because both the error and the catalogue are
        // needed afterwards.
        const TaskOutcome<Catalog<Channel>> outcome
            = runTask(m_loader.load(m3uSource(server.baseUrl() + u"/list.m3u"_s)));
        QCOMPARE(describeFailure(outcome.error), failure);
        // A refused body leaves no catalogue to read, so for those rows the failure text is the
        // whole check.
        if (outcome.value) {
            QStringList read;
            for (const Channel& channel : outcome.value->items())
                read << channel.name().toQString();
            QCOMPARE(read, names);
        }
    }

    void m3uStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("not found") << 404;
        QTest::newRow("forbidden") << 403;
        QTest::newRow("server error") << 500;
        // 204 belongs to the success range, yet it is reported as a failed download with its
        // number and not as an invalid list.
        QTest::newRow("no content") << 204;
    }

    void m3uStatus()
    {
        QFETCH(int, status);
        FixtureHttpServer server;
        // The error answers carry a perfectly good playlist, which proves that the status is
        // judged before the body. A 204 must not have a body in HTTP, so it gets none.
        server.on("GET", "/list.m3u", { .status = status, .body = status == 204 ? QByteArray() : Playlist });
        QCOMPARE(failureOf(m_loader.load(m3uSource(server.baseUrl() + u"/list.m3u"_s))),
            u"ProviderError: Liste indirilemedi (%1)"_s.arg(status));
    }

    void m3uTransport_data()
    {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<QString>("failure");
        const QString late = u"TimeoutError: Sunucu zamanında yanıt vermedi. Biraz sonra tekrar dene."_s;
        const QString unreachable
            = u"SocketError: Sunucuya ulaşılamıyor. İnternet bağlantını ve liste adresini kontrol et."_s;
        // 114 bytes times 2000 gives 228,000 bytes, enough for the chunked and dropped rows to
        // stop well before the end.
        const QByteArray big = Playlist.repeated(2000);
        QTest::newRow("silent") << ScriptedResponse::silent() << late;
        // The body needs 14 chunks at 100 ms apart, about 1.3 s in all. Every pause is shorter
        // than the 400 ms limit, so the row passes only if the limit covers the whole download and
        // not just the silence between chunks.
        QTest::newRow("slow past the limit")
            << ScriptedResponse { .body = big, .chunkSize = 16384, .chunkDelay = 100ms } << late;
        QTest::newRow("within the limit")
            << ScriptedResponse { .body = big, .headerDelay = 100ms } << u"no error"_s;
        // The first 10,000 bytes would read as a shorter playlist. A broken transfer must be
        // reported instead of handing over part of the channels.
        QTest::newRow("dropped mid-body")
            << ScriptedResponse { .body = big, .chunkSize = 4096, .dropAfter = 10000 } << unreachable;
    }

    void m3uTransport()
    {
        QFETCH(ScriptedResponse, response);
        QFETCH(QString, failure);
        FixtureHttpServer server;
        server.on("GET", "/list.m3u", response);
        // The outer 10 s are far above the loader's own 400 ms, so "still running" here means that
        // the loader's limit did not fire.
        QCOMPARE(failureOf(m_quick.load(m3uSource(server.baseUrl() + u"/list.m3u"_s)), 10s), failure);
    }

    void m3uFollowsRedirects()
    {
        FixtureHttpServer server;
        server.on("GET", "/old.m3u",
            // Qt 6.4 under load can mix the redirecting answer's body into the
            // followed one when it reuses the connection; a fresh connection
            // keeps this test about following the redirect.
            { .status = 301,
                .headers = { { "Location", "/list.m3u" } },
                .body = "<html>taşındı</html>",
                .closeAfter = true });
        server.on("GET", "/list.m3u", { .body = Playlist });
        const Catalog<Channel> live = awaitTask(m_loader.load(m3uSource(server.baseUrl() + u"/old.m3u"_s)));
        QCOMPARE(live.items().size(), std::size_t(2));
        // The catalogue keeps the downloaded bytes. Comparing them in full shows that nothing of
        // the redirect's own HTML body got in.
        QCOMPARE(live.data().source, Playlist);
    }

    void m3uUnreachable()
    {
        // No server listens on this port, so the connection itself fails. The user sees the same
        // message as for a transfer that breaks off.
        QCOMPARE(
            failureOf(m_loader.load(m3uSource(u"http://127.0.0.1:%1/list.m3u"_s.arg(unusedLocalPort())))),
            u"SocketError: Sunucuya ulaşılamıyor. İnternet bağlantını ve liste adresini kontrol et."_s);
    }

    void unusableAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("empty") << u""_s;
        QTest::newRow("words") << u"liste adresim"_s;
        QTest::newRow("no host") << u"http://"_s;
        QTest::newRow("other scheme") << u"ftp://127.0.0.1/list.m3u"_s;
        // Qt's network manager can open file addresses by itself, so refusing them has to be the
        // loader's doing.
        QTest::newRow("local file") << u"file:///etc/passwd"_s;
        // Ports end at 65535, so this address cannot be parsed as a valid one.
        QTest::newRow("broken port") << u"http://127.0.0.1:99999999/list.m3u"_s;
    }

    void unusableAddress()
    {
        QFETCH(QString, url);
        // All rows expect the format error and not a socket error: the address is judged unusable
        // instead of being tried and found unreachable.
        QCOMPARE(failureOf(m_loader.load(m3uSource(url))),
            u"FormatError: Sunucudan beklenmeyen bir yanıt geldi."_s);
    }

    void m3uHasNoVodAccountOrGuide()
    {
        FixtureHttpServer server;
        // The Xtream answers are in place although they should go unused. A request sent by
        // mistake would then succeed and be counted below.
        serveXtream(server);
        server.on("GET", "/list.m3u", { .body = Playlist });
        const PlaylistSource source = m3uSource(server.baseUrl() + u"/list.m3u"_s);
        const Catalog<Channel> live = awaitTask(m_loader.load(source));
        // Forgets the download just made, so the count at the end covers only the calls that must
        // work without the network.
        server.clearRequests();

        QVERIFY(awaitTask(m_loader.movies(source)).isEmpty());
        QVERIFY(awaitTask(m_loader.series(source)).isEmpty());
        QVERIFY(!awaitTask(m_loader.account(source)).has_value());
        QVERIFY(awaitTask(m_loader.epgFor(source, live.items().front())).isEmpty());
        // An M3U channel has no stream id, whatever the playlist kind says.
        QVERIFY(awaitTask(m_loader.epgFor(xtreamSource(server.baseUrl()), live.items().front())).isEmpty());
        QCOMPARE(server.requestCount(), 0);
    }

    // ---- Size cap ----

    void sizeCap_data()
    {
        QTest::addColumn<bool>("xtream");
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<QString>("failure");
        const QString unexpected = u"FormatError: Sunucudan beklenmeyen bir yanıt geldi."_s;
        // Sent slowly: without the cap the whole answer takes longer than the
        // test waits, so only an abort at the cap finishes in time.
        const ScriptedResponse streamsPast { .body = generatedPlaylist(40000).repeated(3),
            .contentLength = -1,
            .chunkSize = 64 * 1024,
            .chunkDelay = 50ms };
        // Cut back to a line end within the cap, then filled up with blank lines to exactly
        // 1,048,576 bytes. The 4000 entries take less than 100 bytes each and stay below the cap,
        // so the padding makes up the rest without adding channels.
        QByteArray atCap = generatedPlaylist(4000);
        atCap = atCap.left(atCap.lastIndexOf('\n', SmallCap - 1) + 1);
        atCap.append(SmallCap - atCap.size(), '\n');
        QTest::newRow("m3u streams past the cap") << false << streamsPast << unexpected;
        // The 114 bytes sent come nowhere near the cap, so the announced length alone has to cause
        // the refusal.
        QTest::newRow("m3u announces 100 GB and sends little")
            << false << ScriptedResponse { .body = Playlist, .contentLength = 100'000'000'000LL }
            << unexpected;
        // The cap is inclusive: a body of exactly that size is still read.
        QTest::newRow("m3u of exactly the cap")
            << false << ScriptedResponse { .body = atCap } << u"no error"_s;
        // The account and category answers stay small, so it is the channel list that crosses the
        // cap. At 64 KiB every 50 ms that happens after 16 chunks, or about 0.8 s, well inside the
        // 4 s allowed.
        QTest::newRow("xtream streams past the cap") << true << streamsPast << unexpected;
    }

    void sizeCap()
    {
        QFETCH(bool, xtream);
        QFETCH(ScriptedResponse, response);
        QFETCH(QString, failure);
        FixtureHttpServer server;
        server.on("GET", "/list.m3u", response);
        serveXtream(server, { { u"get_live_streams"_s, response } });
        const PlaylistSource source
            = xtream ? xtreamSource(server.baseUrl()) : m3uSource(server.baseUrl() + u"/list.m3u"_s);
        QCOMPARE(failureOf(m_capped.load(source), 4s), failure);
    }

    // ---- Reading on workers ----

    // The catalogue comes back derived in full, on several threads, exactly
    // as one thread derives it; nothing is left to derive on first read.
    void m3uDerivedBeforeHandOver()
    {
        // 40,000 channels go through all eight name patterns 5000 times each, so a fault that
        // depends on where the work is split has many places to show.
        const QByteArray body = generatedPlaylist(40000);
        FixtureHttpServer server;
        server.on("GET", "/list.m3u", { .body = body });
        const Catalog<Channel> live = awaitTask(m_loader.load(m3uSource(server.baseUrl() + u"/list.m3u"_s)));
        const Catalog<Channel> reference = M3uParser::parse(body);
        // The reference is derived in full here, on the test's own thread, before anything is
        // compared with it.
        reference.data().deriveAll();
        QCOMPARE(live.items().size(), reference.items().size());

        // Measured before the loop reads any derived value. The loop then touches the display
        // name, search key, quality and prefix of each channel, and a value derived late would
        // make the pool grow.
        const std::size_t pooled = live.data().pooledBytes();
        for (std::size_t i = 0; i < live.items().size(); ++i) {
            const Channel& got = live.items()[i];
            const Channel& want = reference.items()[i];
            if (got.displayName() != want.displayName() || got.searchKey() != want.searchKey()
                || got.quality() != want.quality() || got.parsed().prefix != want.parsed().prefix)
                QFAIL(
                    qPrintable(u"channel %1 (%2) derived differently"_s.arg(i).arg(want.name().toQString())));
        }
        QCOMPARE(live.data().pooledBytes(), pooled);
    }

    // ---- Cancelling ----

    void cancelWhileDownloading()
    {
        // The announced 50,000,000 bytes cannot arrive in 31-byte pieces within the 2 s allowed
        // below, so the load ends in time only through the cancel.
        DribblingServer server("HTTP/1.1 200 OK\r\nContent-Length: 50000000\r\n\r\n#EXTM3U\n",
            "#EXTINF:-1,Kanal\nhttp://s/1.ts\n", 20ms);
        const auto cancel = LoadCancel::make();
        auto load = m_loader.load(m3uSource(server.url(u"/list.m3u"_s)), cancel);
        // Waits until the server has seen the request; cancelling earlier would test a load that
        // had not reached the network.
        QTRY_COMPARE(server.requests(), 1);
        cancel->cancel();
        QCOMPARE(failureOf(std::move(load), 2s), Cancelled);
        // The result alone could be dropped while the download went on. The closed connection
        // shows that the transfer was really aborted.
        QTRY_COMPARE(server.closedByClient(), 1);
        cancel->cancel();
    }

    // Cancelled from inside a reply's signal: for Xtream the categories
    // arrived while the channels still dribble in and are aborted at once;
    // for M3U the whole body arrived and is not read.
    void cancelInsideAReplySignal_data()
    {
        QTest::addColumn<bool>("xtream");
        QTest::addColumn<QString>("finishedRequest");
        QTest::newRow("xtream, categories in") << true << u"get_live_categories"_s;
        QTest::newRow("m3u, body in") << false << u"/list.m3u"_s;
    }

    void cancelInsideAReplySignal()
    {
        QFETCH(bool, xtream);
        QFETCH(QString, finishedRequest);
        FixtureHttpServer server;
        serveXtream(server,
            { { u"get_live_streams"_s,
                ScriptedResponse { .body = fixture("get_live_streams.json").repeated(2000),
                    .chunkSize = 1024,
                    .chunkDelay = 50ms } } });
        server.on("GET", "/list.m3u", { .body = generatedPlaylist(20000) });
        const auto cancel = LoadCancel::make();
        // Ends the connection below when the test returns. The network manager is shared, so
        // without it the lambda would go on cancelling for replies of later tests.
        QObject context;
        connect(&m_http, &QNetworkAccessManager::finished, &context,
            [cancel, finishedRequest](QNetworkReply* reply) {
                // The text is searched in the whole address: the Xtream row matches in the query,
                // the M3U row in the path.
                if (reply->url().toString().contains(finishedRequest))
                    cancel->cancel();
            });
        const PlaylistSource source
            = xtream ? xtreamSource(server.baseUrl()) : m3uSource(server.baseUrl() + u"/list.m3u"_s);
        // The channel list trickles at about 20 KB per second and would take far longer than 2 s,
        // so waiting for it to finish shows up as "still running".
        QCOMPARE(failureOf(m_loader.load(source, cancel), 2s), Cancelled);
    }

    void cancelledBeforeOrAfter()
    {
        FixtureHttpServer server;
        serveXtream(server);
        server.on("GET", "/list.m3u", { .body = Playlist });
        const PlaylistSource m3u = m3uSource(server.baseUrl() + u"/list.m3u"_s);
        const PlaylistSource xtream = xtreamSource(server.baseUrl());

        // This token is cancelled before any load exists, so each load must look at its state and
        // cannot rely on being notified. The four calls share it, which also shows that it stays
        // cancelled.
        const auto early = LoadCancel::make();
        early->cancel();
        QCOMPARE(failureOf(m_loader.load(m3u, early)), Cancelled);
        QCOMPARE(failureOf(m_loader.load(xtream, early)), Cancelled);
        QCOMPARE(failureOf(m_loader.movies(xtream, early)), Cancelled);
        QCOMPARE(failureOf(m_loader.series(xtream, early)), Cancelled);

        // Cancelling a finished load, twice, leaves its catalogue alone.
        const auto late = LoadCancel::make();
        const Catalog<Channel> live = awaitTask(m_loader.load(m3u, late));
        late->cancel();
        late->cancel();
        QCOMPARE(live.items().size(), std::size_t(2));
        QCOMPARE(live.items().back().displayName().toQString(), u"Kanal D"_s);
    }

    // ---- Xtream ----

    void xtreamLoad()
    {
        FixtureHttpServer server;
        serveXtream(server);
        // The address is given with the API path and a slash at its end, as users may paste it.
        // The expected stream address below shows that both are removed before new paths are
        // built.
        const Catalog<Channel> live
            = awaitTask(m_loader.load(xtreamSource(server.baseUrl() + u"/player_api.php/"_s)));
        QCOMPARE(live.items().size(), std::size_t(5));
        QCOMPARE(live.items().front().url().toQString(), server.baseUrl() + u"/live/demo/gizli/101.m3u8"_s);
        QList<QByteArray> actions;
        // The two catalogue requests may reach the server in either order, so the list is sorted
        // before it is compared. The account check is tested first, because sorting would put its
        // empty action in front wherever it had been.
        for (const RecordedRequest& request : server.requests())
            actions << actionOf(request);
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions.front(), QByteArray()); // the account check comes first
        std::sort(actions.begin(), actions.end());
        QCOMPARE(actions, (QList<QByteArray> { "", "get_live_categories", "get_live_streams" }));
    }

    void xtreamLoadFailures_data()
    {
        QTest::addColumn<QByteArray>("account");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("failure");
        // The timestamp is 22:30 UTC on 4 March, which is already 01:30 on 5 March in Istanbul.
        // The message must show the local day.
        QTest::newRow("ended account")
            << QByteArray(R"({"user_info":{"auth":1,"exp_date":"1741127400"}})") << 200
            << u"ListExpiredException: Liste hesabının süresi 05.03.2025 tarihinde dolmuş. Yenilemek için "
               u"liste "
               u"sağlayıcınla görüş."_s;
        QTest::newRow("refused login") << QByteArray(R"({"user_info":{"auth":0}})") << 200
                                       << u"XtreamException: Kullanıcı adı veya şifre hatalı"_s;
        // A 403 has no account data to read, so the message can only suggest that the account may
        // have ended.
        QTest::newRow("forbidden")
            << QByteArray() << 403
            << u"ListExpiredException: Liste sağlayıcısı erişime izin vermiyor. Hesabının "
               u"süresi dolmuş olabilir; liste sağlayıcınla görüş."_s;
    }

    void xtreamLoadFailures()
    {
        QFETCH(QByteArray, account);
        QFETCH(int, status);
        QFETCH(QString, failure);
        // The expected expiry day depends on the time zone. tzset makes the C library read the new
        // value, and the setting stays in force for the tests that run after this one.
        qputenv("TZ", "Europe/Istanbul");
        tzset();
        FixtureHttpServer server;
        serveXtream(server, { { u""_s, ScriptedResponse::json(status, account) } });
        QCOMPARE(failureOf(m_loader.load(xtreamSource(server.baseUrl()))), failure);
        // The catalogue is not asked for once the account check failed.
        QCOMPARE(server.requestCount(), 1);
    }

    // Account details are optional for the caller: refused logins, server errors, unreadable
    // answers and timeouts all end as "no account" and not as an error. An expired account still
    // counts, while a banned one does not.
    void account_data()
    {
        QTest::addColumn<ScriptedResponse>("answer");
        QTest::addColumn<bool>("hasAccount");
        QTest::newRow("active") << ScriptedResponse::json(200, fixture("account.json")) << true;
        QTest::newRow("expired is still an account")
            << ScriptedResponse::json(200, R"({"user_info":{"auth":1,"status":"Expired"}})") << true;
        QTest::newRow("wrong credentials")
            << ScriptedResponse::json(200, R"({"user_info":{"auth":0}})") << false;
        QTest::newRow("banned") << ScriptedResponse::json(
            200, R"({"user_info":{"auth":1,"status":"Banned"}})")
                                << false;
        QTest::newRow("server error") << ScriptedResponse { .status = 500 } << false;
        QTest::newRow("not json") << ScriptedResponse::json(200, "<html>") << false;
        QTest::newRow("silent") << ScriptedResponse::silent() << false;
    }

    void account()
    {
        QFETCH(ScriptedResponse, answer);
        QFETCH(bool, hasAccount);
        FixtureHttpServer server;
        serveXtream(server, { { u""_s, answer } });
        // The quick loader keeps the silent row down to its 400 ms limit.
        const std::optional<AccountInfo> account = awaitTask(m_quick.account(xtreamSource(server.baseUrl())));
        QCOMPARE(account.has_value(), hasAccount);
    }

    void guide()
    {
        FixtureHttpServer server;
        serveXtream(server);
        const PlaylistSource source = xtreamSource(server.baseUrl());
        const Catalog<Channel> live = awaitTask(m_loader.load(source));
        const QList<EpgEntry> entries = awaitTask(m_loader.epgFor(source, live.items().front()));
        QCOMPARE(entries.size(), 3);
        QCOMPARE(server.lastRequest().queryItems().queryItemValue(u"stream_id"_s), u"101"_s);

        // Installing the answers again replaces the handler on the running server, so the same
        // source and channel now meet a failing guide. The guide comes back empty in that case,
        // and also when the connection is closed without an answer.
        serveXtream(server, { { u"get_short_epg"_s, ScriptedResponse { .status = 500 } } });
        QVERIFY(awaitTask(m_loader.epgFor(source, live.items().front())).isEmpty());
        serveXtream(server, { { u"get_short_epg"_s, ScriptedResponse::closeAtOnce() } });
        QVERIFY(awaitTask(m_loader.epgFor(source, live.items().front())).isEmpty());
    }

    void vod()
    {
        FixtureHttpServer server;
        serveXtream(server);
        const PlaylistSource source = xtreamSource(server.baseUrl());
        QCOMPARE(awaitTask(m_loader.movies(source)).items().size(), std::size_t(3));
        QCOMPARE(awaitTask(m_loader.series(source)).items().size(), std::size_t(2));
        // Unlike the account and the guide, a refused film list is passed on as an error, with the
        // same text as a refused login check.
        serveXtream(server, { { u"get_vod_streams"_s, ScriptedResponse { .status = 403 } } });
        QCOMPARE(failureOf(m_loader.movies(source)),
            u"ListExpiredException: Liste sağlayıcısı erişime izin vermiyor. Hesabının süresi dolmuş "
            u"olabilir; "
            u"liste sağlayıcınla görüş."_s);
    }

    void xtreamClientOfAPlaylist()
    {
        // The address has spaces around it, no scheme and a slash at its end. The client must trim
        // it and assume http, while keeping the port.
        const XtreamClient client
            = m_quick.xtream(xtreamSource(u" provider.example:8080/ "_s, std::nullopt, std::nullopt));
        QCOMPARE(client.server(), u"http://provider.example:8080"_s);
        QCOMPARE(client.username(), QString());
        QCOMPARE(client.password(), QString());
        QCOMPARE(client.liveExtension(), u"m3u8"_s);
        QCOMPARE(client.http(), &m_http);
        QVERIFY(client.timeLimits().standard == 400ms);

        FixtureHttpServer server;
        serveXtream(server);
        (void)awaitTask(m_loader.account(xtreamSource(server.baseUrl(), std::nullopt, std::nullopt)));
        // Missing credentials are sent as empty parameters and not left out. The exact comparison
        // also shows that the account request carries no action.
        QCOMPARE(server.lastRequest().query, QByteArray("username=&password="));
    }
};

// Runs on a core application without a display, which still provides the event loop that the
// servers and replies need.
QTEST_GUILESS_MAIN(TestCatalogLoader)
#include "test_catalog_loader.moc"
