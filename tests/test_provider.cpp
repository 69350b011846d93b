// The real orvia-provider program: its M3U lists and Xtream answers read with
// the app's own parser and client, its stream paths, the live window moving
// with the clock, the stalling and dead channels, and the User-Agent log.

#include "await_task.h"
#include "provider_process.h"
#include "xtream_test_helpers.h"

#include "core/errors.h"
#include "core/m3u_parser.h"
#include "services/xtream_client.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace orvia;
using namespace orvia::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A password that must never show up in the provider's log.
const QString testPassword = u"gizli şifre"_s;
// Plain ASCII, so its encoded form is the same text. The password, with a space and a non-ASCII
// letter, is the one that shows whether percent-encoding is done right.
const QString testUser = u"deneme"_s;
// Seconds after its first request that the stalling channel stops.
constexpr int stallAfterSeconds = 3;
// An upper bound for the parsed list, not its exact length: bulkCatalogue() accepts 401 to 500
// channels.
constexpr int bulkEntries = 500;
// The first start makes the media with ffmpeg; a few seconds on this
// machine, more on a loaded one.
constexpr int firstStartLimitMs = 120'000;

// What a test looks at in one HTTP answer, copied out of the reply so that it outlives it.
struct Answer {
    // Stays 0 when no HTTP answer came, for instance after a refused connection or a timeout;
    // `error` then tells why.
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QByteArray contentRange;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// Encodes the value as UTF-8 with everything but unreserved characters escaped: "gizli şifre"
// becomes "gizli%20%C5%9Fifre". A slash would be escaped too, so a credential stays one path
// segment.
QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// The number of the first segment in the playlist's window, or -1 when the tag is missing, as in
// an error body. The pattern takes digits only, so a real number can't be mistaken for -1.
qint64 mediaSequence(const QByteArray& playlist)
{
    static const QRegularExpression sequence(u"#EXT-X-MEDIA-SEQUENCE:(\\d+)"_s);
    const QRegularExpressionMatch match = sequence.match(QString::fromUtf8(playlist));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

} // namespace

// One provider process, started in initTestCase(), serves every case. Its log and the stalling
// channel's clock carry over from one case to the next, so the order of the slots matters.
class TestProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void printsTheAccount();
    void mediaIsMadeOnce();

    void m3uPlaylist_data();
    void m3uPlaylist();
    void m3uRefusesWrongCredentials();
    void bulkCatalogue();

    void xtreamCatalogue();
    void xtreamRefusesWrongCredentials();

    void streamPaths_data();
    void streamPaths();
    void movieByteRange();
    void continuousTransportStream();
    void livePlaylistAdvances();
    void liveClockRunsOnAcrossTheLoop();
    void stallingChannelStopsAdvancing();
    void stallingChannelClosesItsStream();

    void userAgentIsRecorded();

private:
    // Blocks until the reply has finished, so it suits playlists, segments and files, not a stream
    // that stays open.
    Answer get(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& headers = {});
    // User and password are encoded one by one, so the slash between them remains a separator.
    QString credentialPath() const { return encoded(testUser) + u'/' + encoded(testPassword); }
    // The password is a parameter so that a case can log in with a wrong one. The client gets a
    // bare pointer to m_http, which this object keeps owning.
    XtreamClient client(const QString& password) const
    {
        return XtreamClient(m_provider.baseUrl(), testUser, password, m_http.get(), u"m3u8"_s);
    }

    // Declared before m_provider and so destroyed after it: the directory is still there for as
    // long as the process object is.
    QTemporaryDir m_mediaDir;
    ProviderProcess m_provider;
    std::unique_ptr<QNetworkAccessManager> m_http;
};

// A failure here keeps QtTest from running the cases, which all need the running provider.
void TestProvider::initTestCase()
{
    QVERIFY(m_mediaDir.isValid());
    m_http = std::make_unique<QNetworkAccessManager>();
    // Port 0 leaves the choice of a free port to the system, so test runs side by side don't
    // collide. The cases therefore take the address from baseUrl() and never assume a port.
    const bool started = m_provider.start(
        { u"--port"_s, u"0"_s, u"--media-dir"_s, m_mediaDir.path(), u"--username"_s, testUser,
            u"--password"_s, testPassword, u"--stall-after"_s, QString::number(stallAfterSeconds),
            u"--catalogue"_s, QString::number(bulkEntries) },
        firstStartLimitMs);
    QVERIFY2(started, m_provider.standardError().constData());
}

void TestProvider::cleanupTestCase()
{
    m_provider.stop();
}

// Turns the asynchronous request into a blocking call with a local event loop. An HTTP error isn't
// treated as a failure here: the caller gets the status and body and decides.
Answer TestProvider::get(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& headers)
{
    QNetworkRequest request(QUrl(m_provider.baseUrl() + path));
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // A transfer that stays silent for 10 s is aborted. That also emits finished, so the loop
    // below can't wait for ever.
    request.setTransferTimeout(10'000);
    std::unique_ptr<QNetworkReply> reply(m_http->get(request));
    QEventLoop loop;
    // Connected before the state is checked. A reply that had already finished wouldn't emit the
    // signal again, and exec() would then never return.
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    return { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
        reply->rawHeader("Content-Type"), reply->rawHeader("Content-Range"), reply->error() };
}

// The M3U line carries encoded credentials because they are part of a URL; the Xtream line shows
// them as a user would type them.
void TestProvider::printsTheAccount()
{
    const QString output = QString::fromUtf8(m_provider.standardOutput());
    const QString base = m_provider.baseUrl();
    // The three values go into one arg() call, which replaces the markers in a single pass. With
    // chained calls, the "%20" in the encoded password would itself be read as a place marker.
    QVERIFY2(output.contains(u"M3U: %1/get.php?username=%2&password=%3&type=m3u_plus&output=m3u8"_s.arg(
                 base, encoded(testUser), encoded(testPassword))),
        qPrintable(output));
    QVERIFY2(output.contains(u"Xtream: server %1 user %2 password %3"_s.arg(base, testUser, testPassword)),
        qPrintable(output));
}

// Runs the program a second time on the same directory with --prepare-only and compares the
// movie's modification time before and after.
void TestProvider::mediaIsMadeOnce()
{
    const QString movie = m_mediaDir.filePath(u"v1/movie-201.mp4"_s);
    const QDateTime made = QFileInfo(movie).lastModified();
    // A missing file gives an invalid time, and two invalid times would compare equal further
    // down.
    QVERIFY(made.isValid());
    QProcess again;
    again.start(
        QStringLiteral(ORVIA_PROVIDER_BINARY), { u"--media-dir"_s, m_mediaDir.path(), u"--prepare-only"_s });
    QVERIFY(again.waitForFinished(30'000));
    QCOMPARE(again.exitCode(), 0);
    // A new QFileInfo is made because an existing one may hand back the time it has cached.
    QCOMPARE(QFileInfo(movie).lastModified(), made);
    // Nothing left half-written.
    QCOMPARE(QDir(m_mediaDir.filePath(u"v1"_s)).entryList({ u"*.partial"_s }), QStringList());
}

// Each row pairs a request path with the extension that the channel URLs in the answer must carry.
void TestProvider::m3uPlaylist_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    const QString query = u"username=%1&password=%2"_s.arg(encoded(testUser), encoded(testPassword));
    QTest::newRow("get.php for HLS") << u"/get.php?%1&type=m3u_plus&output=m3u8"_s.arg(query) << u".m3u8"_s;
    QTest::newRow("get.php for MPEG-TS") << u"/get.php?%1&type=m3u_plus&output=ts"_s.arg(query) << u".ts"_s;
    // This path carries no credentials, yet the entries in its answer must still contain them,
    // which m3uPlaylist() checks through the URL.
    QTest::newRow("plain playlist") << u"/playlist.m3u"_s << u".m3u8"_s;
}

void TestProvider::m3uPlaylist()
{
    QFETCH(QString, path);
    QFETCH(QString, extension);
    const Answer answer = get(path);
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.contentType, QByteArray("audio/x-mpegurl"));

    const Catalog<Channel> catalog = M3uParser::parse(answer.body);
    QCOMPARE(catalog.items().size(), std::size_t(6));
    QCOMPARE(catalog.categories().size(), std::size_t(4));
    // Index 1 is the second channel: number 2 in the list and 102 in its stream address.
    const Channel& second = catalog.items()[1];
    QCOMPARE(str(second.name()), u"Orvia İki HD"_s);
    QCOMPARE(second.number(), 2);
    QCOMPARE(str(second.categoryId()), u"Ulusal"_s);
    QCOMPARE(
        str(second.url()), m_provider.baseUrl() + u"/live/"_s + credentialPath() + u"/102"_s + extension);
}

// The user name is right and only the password is wrong. The status alone isn't enough: the body
// must not hold a playlist either.
void TestProvider::m3uRefusesWrongCredentials()
{
    const Answer answer = get(u"/get.php?username=%1&password=yanlis&type=m3u_plus"_s.arg(encoded(testUser)));
    QCOMPARE(answer.status, 401);
    QVERIFY(!answer.body.contains("#EXTM3U"));
}

void TestProvider::bulkCatalogue()
{
    const Answer answer = get(u"/catalogue.m3u"_s);
    QCOMPARE(answer.status, 200);
    const Catalog<Channel> catalog = M3uParser::parse(answer.body);
    // The generator writes separator rows among the entries; they are no channels.
    QVERIFY(catalog.items().size() > std::size_t(bulkEntries * 8 / 10));
    // With 500 entries asked for, 500 * 8 / 10 = 400, so between 401 and 500 channels pass.
    QVERIFY(catalog.items().size() <= std::size_t(bulkEntries));
    QVERIFY(catalog.categories().size() > 1);
    const QString livePrefix = m_provider.baseUrl() + u"/live/"_s + credentialPath() + u'/';
    for (const Channel& channel : catalog.items())
        QVERIFY2(str(channel.url()).startsWith(livePrefix), qPrintable(str(channel.url())));

    // Every entry plays: the last one answers with a live window too.
    const QString lastPath = str(catalog.items().back().url()).mid(m_provider.baseUrl().size());
    // get() puts the base address in front again, which is why it was cut off above. The loop has
    // just checked that the URL starts with it.
    const Answer stream = get(lastPath);
    QCOMPARE(stream.status, 200);
    // Greater than 0 also rules out the -1 that stands for a missing tag.
    QVERIFY(mediaSequence(stream.body) > 0);
}

// Walks through the whole client against the real program: login, live channels, movies, series,
// then the addresses and the guide built from those answers.
void TestProvider::xtreamCatalogue()
{
    const XtreamClient xtream = client(testPassword);
    const AccountInfo account = awaitTask(xtream.authenticate());
    QCOMPARE(account.status, u"Active"_s);
    QVERIFY(account.expiresAt.has_value());
    QVERIFY(!account.expired());

    const Catalog<Channel> live = awaitTask(xtream.loadLive());
    QCOMPARE(live.items().size(), std::size_t(6));
    QCOMPARE(live.categories().size(), std::size_t(4));
    QCOMPARE(str(live.items().front().name()), u"Orvia Bir"_s);
    // The address stored in the catalogue and the one liveUrl() builds for the same id must agree.
    QCOMPARE(str(live.items().front().url()), xtream.liveUrl(101));
    QVERIFY(xtream.liveUrl(101).startsWith(m_provider.baseUrl() + u"/live/"_s + credentialPath()));

    const Catalog<Movie> movies = awaitTask(xtream.loadMovies());
    QCOMPARE(movies.items().size(), std::size_t(1));
    const Movie& movie = movies.items().front();
    QCOMPARE(str(movie.extension()), u"mp4"_s);
    const MovieInfo movieInfo = awaitTask(xtream.movieInfo(movie));
    QCOMPARE(movieInfo.duration, std::optional<std::chrono::seconds>(30s));
    QVERIFY(movieInfo.plot.has_value());

    const Catalog<Series> series = awaitTask(xtream.loadSeries());
    QCOMPARE(series.items().size(), std::size_t(1));
    const SeriesInfo seriesInfo = awaitTask(xtream.seriesInfo(series.items().front()));
    // Comes before the lines that dereference season(1) and season(2) without a check of their
    // own.
    QCOMPARE(seriesInfo.seasons(), (QList<int> { 1, 2 }));
    QCOMPARE(seriesInfo.season(1)->size(), 2);
    QCOMPARE(seriesInfo.season(1)->at(1).title, u"Yolculuk"_s);

    // The addresses the client builds are the ones the provider serves.
    QCOMPARE(get(xtream.movieUrl(movie).mid(m_provider.baseUrl().size())).status, 200);
    QCOMPARE(
        get(xtream.episodeUrl(seriesInfo.season(2)->front()).mid(m_provider.baseUrl().size())).status, 200);

    const QList<EpgEntry> guide = awaitTask(xtream.shortEpg(101));
    QCOMPARE(guide.size(), 4);
    QCOMPARE(guide.front().title, u"Orvia Bir — Yayın 1"_s); // decoded from Base64
}

void TestProvider::xtreamRefusesWrongCredentials()
{
    const XtreamClient xtream = client(u"yanlış"_s);
    // The same wrong password surfaces in two ways: as a login failure here and as an expired list
    // when a catalogue is loaded.
    QCOMPARE(describeFailure(runTask(xtream.authenticate()).error),
        u"XtreamException: Kullanıcı adı veya şifre hatalı"_s);
    // A catalogue request answered with the account object.
    QVERIFY(describeFailure(runTask(xtream.loadLive()).error).startsWith(u"ListExpiredException"_s));
}

// An empty content type means that streamPaths() checks the status alone; the rows for 404 and 401
// use this.
void TestProvider::streamPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    const QString credentials = credentialPath();
    QTest::newRow("live playlist") << u"/live/%1/101.m3u8"_s.arg(credentials) << 200
                                   << QByteArray("application/vnd.apple.mpegurl");
    QTest::newRow("live segment") << u"/live/%1/101/7.ts"_s.arg(credentials) << 200
                                  << QByteArray("video/mp2t");
    QTest::newRow("audio-only playlist")
        << u"/live/%1/104.m3u8"_s.arg(credentials) << 200 << QByteArray("application/vnd.apple.mpegurl");
    QTest::newRow("movie") << u"/movie/%1/201.mp4"_s.arg(credentials) << 200 << QByteArray("video/mp4");
    QTest::newRow("episode") << u"/series/%1/3012.mp4"_s.arg(credentials) << 200 << QByteArray("video/mp4");
    // Channel 106 is in the list but must answer 404 in all three forms: playlist, continuous
    // stream and single segment.
    QTest::newRow("dead channel playlist") << u"/live/%1/106.m3u8"_s.arg(credentials) << 404 << QByteArray();
    QTest::newRow("dead channel stream") << u"/live/%1/106.ts"_s.arg(credentials) << 404 << QByteArray();
    QTest::newRow("dead channel segment") << u"/live/%1/106/1.ts"_s.arg(credentials) << 404 << QByteArray();
    QTest::newRow("unknown movie") << u"/movie/%1/999.mp4"_s.arg(credentials) << 404 << QByteArray();
    QTest::newRow("live with a wrong password")
        << u"/live/%1/yanlis/101.m3u8"_s.arg(encoded(testUser)) << 401 << QByteArray();
    QTest::newRow("movie with a wrong password")
        << u"/movie/%1/yanlis/201.mp4"_s.arg(encoded(testUser)) << 401 << QByteArray();
}

void TestProvider::streamPaths()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    const Answer answer = get(path);
    QCOMPARE(answer.status, status);
    if (!contentType.isEmpty())
        QCOMPARE(answer.contentType, contentType);
    // An MP4 file begins with a four-byte box size followed by the box type, so "ftyp" sits at
    // offsets 4 to 7.
    if (contentType == "video/mp4")
        QCOMPARE(answer.body.mid(4, 4), QByteArray("ftyp"));
    if (contentType == "video/mp2t")
        QCOMPARE(answer.body.at(0), char(0x47)); // MPEG-TS sync byte
}

// Compares the served part with the same bytes of the file on disk, which the provider made in the
// media directory.
void TestProvider::movieByteRange()
{
    QFile file(m_mediaDir.filePath(u"v1/movie-201.mp4"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    // Starting in the middle shows that the offset is honoured; an answer from the start of the
    // file would hold other bytes.
    const qsizetype from = whole.size() / 2;

    // Both ends of a byte range are included, so from to from + 999 is 1000 bytes. For a file of
    // 1,000,000 bytes the header reads "bytes=500000-500999".
    const Answer answer = get(u"/movie/%1/201.mp4"_s.arg(credentialPath()),
        { { "Range", "bytes=" + QByteArray::number(from) + '-' + QByteArray::number(from + 999) } });
    QCOMPARE(answer.status, 206);
    QCOMPARE(answer.contentRange,
        "bytes " + QByteArray::number(from) + '-' + QByteArray::number(from + 999) + '/'
            + QByteArray::number(whole.size()));
    QCOMPARE(answer.body, whole.mid(from, 1000));
}

// Sends its own request instead of using get(), which would wait for the end of the stream.
void TestProvider::continuousTransportStream()
{
    QNetworkRequest request(QUrl(m_provider.baseUrl() + u"/live/%1/102.ts"_s.arg(credentialPath())));
    std::unique_ptr<QNetworkReply> reply(m_http->get(request));
    QByteArray received;
    QObject::connect(
        reply.get(), &QNetworkReply::readyRead, reply.get(), [&] { received += reply->readAll(); });
    // More than one segment arrives on the one connection.
    QTRY_VERIFY_WITH_TIMEOUT(received.size() > 400'000, 10'000);
    QCOMPARE(reply->rawHeader("Content-Type"), QByteArray("video/mp2t"));
    QCOMPARE(received.at(0), char(0x47));
    // Closes the connection while the buffer that the readyRead handler writes to still exists.
    reply->abort();
}

void TestProvider::livePlaylistAdvances()
{
    const QString path = u"/live/%1/103.m3u8"_s.arg(credentialPath());
    const Answer first = get(path);
    QCOMPARE(first.status, 200);
    const qint64 firstSequence = mediaSequence(first.body);
    QVERIFY(firstSequence > 0);
    // The window holds four segments, which the last check of this case relies on.
    QCOMPARE(first.body.count("#EXTINF:"), 4);
    QTRY_VERIFY_WITH_TIMEOUT(mediaSequence(get(path).body) > firstSequence, 6000);
    // The window slid: its first segment is one the earlier answer listed later.
    const Answer later = get(path);
    // If the first answer began at 40, it listed 40 to 43. A later window that begins at 41 must
    // find "103/41.ts" in it; a jump of four or more would fail.
    QVERIFY(first.body.contains("103/" + QByteArray::number(mediaSequence(later.body)) + ".ts"));
}

// The first video time stamp of a segment, read by ffprobe (90 kHz units), or -1.
qint64 firstVideoTimestamp(const QString& url)
{
    QProcess probe;
    // Asks for the pts of video packets only, stops after one packet and prints the bare value
    // without a section name.
    probe.start(u"ffprobe"_s,
        { u"-v"_s, u"error"_s, u"-select_streams"_s, u"v"_s, u"-show_entries"_s, u"packet=pts"_s,
            u"-read_intervals"_s, u"%+#1"_s, u"-of"_s, u"csv=p=0"_s, url });
    // False covers both an ffprobe that couldn't be started and one that ran out of time.
    if (!probe.waitForFinished(10'000) || probe.exitCode() != 0)
        return -1;
    bool ok = false;
    // Keeps what stands before the first line break and comma. Text that isn't a number, such as
    // "N/A", leaves ok false and gives -1.
    const qint64 pts
        = probe.readAllStandardOutput().split('\n').first().split(',').first().trimmed().toLongLong(&ok);
    return ok ? pts : -1;
}

void TestProvider::liveClockRunsOnAcrossTheLoop()
{
    // The loop has six 2 s segments: sequence 6 is segment 0 again, sent as
    // the continuation of sequence 5, not as a jump back to its start.
    const QString prefix = m_provider.baseUrl() + u"/live/%1/101/"_s.arg(credentialPath());
    const qint64 last = firstVideoTimestamp(prefix + u"5.ts"_s);
    const qint64 wrapped = firstVideoTimestamp(prefix + u"6.ts"_s);
    const qint64 next = firstVideoTimestamp(prefix + u"7.ts"_s);
    // One check is enough for the three probes: a -1 in either later one makes its difference
    // negative, which the comparisons below reject.
    QVERIFY(last >= 0);
    // Two seconds at 90 kHz are 180,000 units. A jump back to the loop's start would give about
    // -900,000 instead, five segments the other way.
    QCOMPARE(wrapped - last, 2 * 90'000);
    QCOMPARE(next - wrapped, 2 * 90'000);
}

void TestProvider::stallingChannelStopsAdvancing()
{
    const QString stalling = u"/live/%1/105.m3u8"_s.arg(credentialPath());
    const QString running = u"/live/%1/101.m3u8"_s.arg(credentialPath());
    // This first request starts the channel's clock. The window has to be seen moving soon
    // afterwards, before the stall sets in.
    const qint64 atStart = mediaSequence(get(stalling).body);
    QVERIFY(atStart > 0);
    QTRY_VERIFY_WITH_TIMEOUT(mediaSequence(get(stalling).body) > atStart, 6000);

    // Once stopped, its window stays where it is while another channel moves on.
    qint64 stalledAt = -1;
    qint64 runningThen = -1;
    QElapsedTimer sameFor;
    // The macro evaluates the lambda again and again, so the state it compares with is kept
    // outside. A real sequence number differs from the initial -1, so the first pass starts the
    // timer before elapsed() is read.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const qint64 now = mediaSequence(get(stalling).body);
            // Each change of the window starts the measurement afresh and notes where the running
            // channel stands at that moment.
            if (now != stalledAt) {
                stalledAt = now;
                runningThen = mediaSequence(get(running).body);
                sameFor.start();
            }
            // More than 3 s without a change is longer than one 2 s segment, so an ordinary wait
            // doesn't count as a stall. The other channel must have moved on in the same time,
            // which rules out a provider that stands still as a whole.
            return sameFor.elapsed() > 3000 && mediaSequence(get(running).body) > runningThen;
        }(),
        20'000);
}

void TestProvider::stallingChannelClosesItsStream()
{
    QNetworkRequest request(QUrl(m_provider.baseUrl() + u"/live/%1/105.ts"_s.arg(credentialPath())));
    // A connection of its own: one kept alive from an earlier request may be
    // closed by the server's keep-alive limits, which would end the reply early.
    QNetworkAccessManager http;
    std::unique_ptr<QNetworkReply> reply(http.get(request));
    qint64 received = 0;
    QObject::connect(
        reply.get(), &QNetworkReply::readyRead, reply.get(), [&] { received += reply->readAll().size(); });
    QElapsedTimer open;
    open.start();
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // The wait ends when the reply finishes, at the latest after 3 s + 10 s = 13 s.
    QVERIFY(finished.wait(stallAfterSeconds * 1000 + 10'000));
    // The connection has to stay open for at least 2500 ms: the 3 s of the stall setting less half
    // a second of tolerance.
    QVERIFY2(open.elapsed() >= stallAfterSeconds * 1000 - 500,
        qPrintable(u"closed after %1 ms: %2"_s.arg(open.elapsed()).arg(reply->errorString())));
    // A connection that was held open but never sent anything would pass the time check alone.
    QVERIFY(received > 0);
}

void TestProvider::userAgentIsRecorded()
{
    const QString path = u"/live/%1/101.m3u8"_s.arg(credentialPath());
    QCOMPARE(get(path, { { "User-Agent", "Orvia/1.0.6" } }).status, 200);

    // Looks for one entry that has both the masked path and this User-Agent. Other cases ask for
    // the same playlist, so the path alone would prove nothing.
    const auto recorded = [this] {
        const QJsonArray requests = QJsonDocument::fromJson(get(u"/_debug/requests"_s).body).array();
        for (const QJsonValue& request : requests) {
            if (request[u"path"_s].toString() == u"/live/***/***/101.m3u8"_s
                && request[u"userAgent"_s].toString() == u"Orvia/1.0.6"_s)
                return true;
        }
        return false;
    };
    // Polled, so the entry may appear a little after the answer to the request.
    QTRY_VERIFY_WITH_TIMEOUT(recorded(), 5000);
    const QByteArray log = m_provider.standardError();
    QVERIFY2(log.contains("stream /live/***/***/101.m3u8 200 ua=\"Orvia/1.0.6\""), log.constData());
    // Checked in both spellings, plain UTF-8 here and percent-encoded below, because request paths
    // carry the encoded one.
    QVERIFY(!log.contains(testPassword.toUtf8()));
    QVERIFY(!log.contains(encoded(testPassword).toUtf8()));
}

// Runs with a QCoreApplication only, so no display is needed.
QTEST_GUILESS_MAIN(TestProvider)
#include "test_provider.moc"
