/*
 * Runs the orvia-inspect binary as a child process and checks its exit code, the JSON lines on
 * stdout and the messages on stderr. inspect() does the running and turns an event loop meanwhile,
 * because the fixture server that answers the child lives in the test's own thread. initTestCase
 * dumps the M3U file and the Xtream folder once; later tests look lines up in these two dumps or
 * compare a download with them. The helpers before the class split and parse the output, and read
 * the order of keys from the raw bytes, since a parsed object loses it.
 */
#include "fixture_http_server.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QStringDecoder>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using orvia::testing::FixtureHttpServer;
using orvia::testing::RecordedRequest;
using orvia::testing::ScriptedResponse;

namespace {

// The initial values are also the result of a run that crashed or was still going when the wait
// ended: -1 with both outputs empty, which no test here expects.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The path is not checked, so tests can also name a file that does not exist, as the "missing
// file" row does.
QString fixture(const char* name)
{
    return QDir(QStringLiteral(ORVIA_INSPECT_DATA)).filePath(QLatin1String(name));
}

// Besides setting the variable, the tests look for this name in the error shown when no password
// was given.
const QString PasswordVariable = u"ORVIA_XTREAM_PASSWORD"_s;

// Runs the binary while this thread's event loop keeps turning, so that a
// fixture server of the test can answer it. The password variable is set
// only when `environmentPassword` is given, whatever the test's own
// environment holds.
Run inspect(const QStringList& arguments, const std::optional<QString>& environmentPassword = std::nullopt)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(PasswordVariable);
    // An optional that holds an empty string still sets the variable, to nothing. That differs
    // from nullopt, which leaves it out, and passwordSources tests both.
    if (environmentPassword)
        environment.insert(PasswordVariable, *environmentPassword);
    process.setProcessEnvironment(environment);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that cannot be started reports an error but does not emit finished, so without
    // this connection the loop would run until the timer fires.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // Bounds the wait for a hanging child. The loop is the timer's context, so a late shot cannot
    // reach a loop that has been destroyed.
    QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
    process.start(QStringLiteral(ORVIA_INSPECT_PATH), arguments);
    // A start that fails at once has already called quit(), which does nothing on a loop that is
    // not running; exec() would then wait the full 30 seconds.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    Run run;
    // Still running means the timer ended the loop; the other case is a crash. The child is killed
    // and waited for, so that no QProcess is destroyed while its program runs.
    if (process.state() != QProcess::NotRunning || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    // QProcess collected both streams while the loop turned, so a child with much output does not
    // block on a full pipe before this point.
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QList<QByteArray> linesOf(const QByteArray& out)
{
    // Output that ends in a newline splits into one empty piece too many: "a\nb\n" gives "a", "b"
    // and "". Just that last piece goes, so empty output gives no lines while a blank line in the
    // middle still counts.
    QList<QByteArray> lines = out.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A line that is not a JSON object gives a warning and an empty object, so the caller's own check
// on a key or value is what fails.
QJsonObject objectOf(const QByteArray& line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qWarning() << "not a JSON object:" << line << error.errorString();
    return document.object();
}

// The top-level keys of a flat JSON object in the order written (QJsonObject
// sorts them).
QStringList keysInOrder(const QByteArray& line)
{
    // A string counts as a key when a colon follows its closing quote directly, so
    // {"kind":"movie","id":"m1"} gives kind and id. Colons inside a value, as in an address, are
    // passed over because the scan is still in the string there. A space before the colon would
    // hide the key.
    QStringList keys;
    bool inString = false;
    qsizetype stringStart = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
                if (i + 1 < line.size() && line[i + 1] == ':')
                    keys.append(QString::fromUtf8(line.mid(stringStart, i - stringStart)));
            }
        } else if (c == '"') {
            inString = true;
            stringStart = i + 1;
        }
    }
    return keys;
}

bool isValidUtf8(const QByteArray& bytes)
{
    // Without the stateless flag, a sequence cut off at the end would be kept for a next call
    // instead of counting as an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts when its result becomes a QString, so this assignment has to come
    // before hasError() even though the text is not used.
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

// A missing fixture gives empty bytes after the warning.
QByteArray fileBytes(const char* name)
{
    QFile file(fixture(name));
    if (!file.open(QIODevice::ReadOnly))
        qWarning() << "fixture missing:" << name;
    return file.readAll();
}

// "kind" of every line, with the section of category lines ("category/movie").
QStringList kindsOf(const QList<QByteArray>& lines)
{
    QStringList kinds;
    for (const QByteArray& line : lines) {
        const QJsonObject object = objectOf(line);
        QString kind = object.value(u"kind"_s).toString();
        if (object.contains(u"section"_s))
            kind += u'/' + object.value(u"section"_s).toString();
        kinds.append(kind);
    }
    return kinds;
}

// The line whose "id" is `id` (categories and items share no ids in the fixtures).
QJsonObject lineWithId(const QList<QByteArray>& lines, const QString& kind, const QString& id)
{
    for (const QByteArray& line : lines) {
        const QJsonObject object = objectOf(line);
        if (object.value(u"kind"_s).toString() == kind && object.value(u"id"_s).toString() == id)
            return object;
    }
    // An empty object means that no line matched; xtreamFolder tests for it before it looks at a
    // key.
    return {};
}

// A value of an HTML form query ("+" for a space).
QString formValue(const RecordedRequest& request, QByteArrayView name)
{
    // The first pair with the name wins, and a pair without an equals sign is skipped.
    for (const QByteArray& pair : request.query.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals >= 0 && QByteArrayView(pair).first(equals) == name) {
            // Plus signs turn into spaces before the percent decoding, so "Parola+9" gives "Parola
            // 9" while a real plus, sent as %2B, survives. The other order would turn that plus
            // into a space as well.
            QByteArray value = pair.mid(equals + 1);
            return QUrl::fromPercentEncoding(value.replace('+', ' '));
        }
    }
    // An absent name and an empty value look the same to a caller that asks isEmpty(). The handler
    // below relies on this to recognise the account check, which has no action.
    return {};
}

// A missing score shows as -1 and not as 0, because 0 is a real score, the one a channel number
// match gets.
QStringList idsWithScores(const QByteArray& out)
{
    QStringList hits;
    for (const QByteArray& line : linesOf(out)) {
        const QJsonObject object = objectOf(line);
        hits.append(
            object.value(u"id"_s).toString() + u':' + QString::number(object.value(u"score"_s).toInt(-1)));
    }
    return hits;
}

// These lists fix both the names and their order. A key without a value is still written, as null,
// so a line of one kind has the same keys whatever its data.
const QStringList CategoryKeys = { u"kind"_s, u"id"_s, u"name"_s, u"count"_s, u"prefix"_s, u"displayName"_s,
    u"isAdult"_s, u"searchKey"_s, u"displayKey"_s, u"section"_s };
const QStringList ChannelKeys = { u"kind"_s, u"id"_s, u"number"_s, u"name"_s, u"displayName"_s, u"prefix"_s,
    u"quality"_s, u"searchKey"_s, u"categoryId"_s, u"url"_s, u"logo"_s, u"initials"_s };
const QStringList MovieKeys = { u"kind"_s, u"id"_s, u"streamId"_s, u"name"_s, u"displayName"_s, u"year"_s,
    u"quality"_s, u"rating"_s, u"categoryId"_s, u"extension"_s, u"added"_s, u"poster"_s, u"searchKey"_s };
const QStringList SeriesKeys = { u"kind"_s, u"id"_s, u"seriesId"_s, u"name"_s, u"displayName"_s, u"year"_s,
    u"quality"_s, u"rating"_s, u"categoryId"_s, u"cover"_s, u"plot"_s, u"genre"_s, u"releaseYear"_s,
    u"lastModified"_s, u"searchKey"_s };
const QStringList StatsKeys = { u"kind"_s, u"categories"_s, u"channels"_s, u"parseMs"_s, u"movieCategories"_s,
    u"movies"_s, u"seriesCategories"_s, u"series"_s };

// Any other kind, including the empty one of a line that did not parse, gets the stats keys, so
// that such a line fails the comparison in the tests.
QStringList keysFor(const QString& kind)
{
    if (kind == u"category"_s)
        return CategoryKeys;
    if (kind == u"channel"_s)
        return ChannelKeys;
    if (kind == u"movie"_s)
        return MovieKeys;
    if (kind == u"series"_s)
        return SeriesKeys;
    return StatsKeys;
}

// The folder fixture's account: a user name and password that need encoding.
const QString FolderServer = u" h.example:8080/ "_s;
const QString FolderUser = u"ali veli"_s;
// The space, the @, the slash and the non-ASCII letter each need encoding in a path: the stream
// address must contain ali%20veli/p%40ss%2Fw%C3%B6rd. An unencoded slash would add a path segment.
const QString FolderPassword = u"p@ss/w\u00f6rd"_s;

QStringList folderArguments(const char* folder)
{
    return { u"--xtream"_s, fixture(folder), u"--server"_s, FolderServer, u"--username"_s, FolderUser,
        u"--password"_s, FolderPassword };
}

const QByteArray GoodAccount = R"({"user_info":{"auth":1,"status":"Active","exp_date":"4102444800"}})";

// An Xtream server for `password` only (404 for any other): `account` is the
// account check's answer, the actions come from the folder fixture and the
// movie list fails with `moviesStatus` unless it is 200.
void serveXtreamAccount(FixtureHttpServer& server, const QString& password,
    const QByteArray& account = GoodAccount, int moviesStatus = 200)
{
    // Captures by value, because the server calls the handler after this function has returned and
    // its reference parameters may be gone.
    server.setHandler([=](const RecordedRequest& request) {
        if (request.path != "/player_api.php" || formValue(request, "password") != password)
            return ScriptedResponse { .status = 404 };
        // A request without an action is the account check; the others name the list they want.
        const QString action = formValue(request, "action");
        if (action.isEmpty())
            return ScriptedResponse::json(200, account);
        // Just the movie list can be made to fail, which leaves the account check and the
        // remaining lists good.
        if (action == u"get_vod_streams"_s && moviesStatus != 200)
            return ScriptedResponse { .status = moviesStatus };
        // The action names the file, so get_vod_streams is answered from get_vod_streams.json. An
        // account run thus reads the same answers as a folder run, and the two can be compared.
        QFile file(QDir(fixture("xtream")).filePath(action + u".json"_s));
        if (!file.open(QIODevice::ReadOnly))
            return ScriptedResponse { .status = 404 };
        return ScriptedResponse::json(200, file.readAll());
    });
}

// Neither the text nor its form in an address.
bool mentions(const QByteArray& output, const QString& secret)
{
    return output.contains(secret.toUtf8()) || output.contains(QUrl::toPercentEncoding(secret));
}

} // namespace

// Qt Test calls the slots in the order declared, with initTestCase ahead of them. A slot ending in
// _data supplies the rows for the slot with the same stem.
class TestInspect : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void dump_data();
    void dump();
    void keyOrder();
    void invalidUtf8();
    void search_data();
    void search();
    void errors_data();
    void errors();
    void m3uAddress_data();
    void m3uAddress();
    void xtreamFolder_data();
    void xtreamFolder();
    void xtreamFolderLines();
    void xtreamFolderMissingFiles();
    void xtreamAccount_data();
    void xtreamAccount();
    void passwordSources_data();
    void passwordSources();
    void searchAcrossKinds_data();
    void searchAcrossKinds();
    void statsAcrossKinds_data();
    void statsAcrossKinds();

private:
    // The lines of basic.m3u: 0 to 2 are categories and 3 to 6 are channels. The rows of dump_data
    // address them by index.
    QList<QByteArray> m_dump;
    // The lines of the xtream folder, found by kind and id and not by position. xtreamAccount uses
    // them as the reference for what a server run must give.
    QList<QByteArray> m_xtream;
};

void TestInspect::initTestCase()
{
    const Run run = inspect({ fixture("basic.m3u") });
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    m_dump = linesOf(run.out);
    // Three categories and four channels. A line added to the fixture shifts the indices in
    // dump_data and the bound in keyOrder as well.
    QCOMPARE(m_dump.size(), 3 + 4);

    const Run xtream = inspect(folderArguments("xtream"));
    QCOMPARE(xtream.exitCode, 0);
    QVERIFY2(xtream.err.isEmpty(), xtream.err.constData());
    m_xtream = linesOf(xtream.out);
}

void TestInspect::dump_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("key");
    // Holding the expectation as a JSON value makes its type count: the number 2 does not equal
    // the text "2".
    QTest::addColumn<QJsonValue>("expected");

    const QJsonValue null(QJsonValue::Null);
    QTest::newRow("category kind") << 0 << u"kind"_s << QJsonValue(u"category"_s);
    QTest::newRow("category id is the group title") << 0 << u"id"_s << QJsonValue(u"TR: ULUSAL"_s);
    QTest::newRow("separator rows are not counted") << 0 << u"count"_s << QJsonValue(2);
    QTest::newRow("category prefix") << 0 << u"prefix"_s << QJsonValue(u"TR"_s);
    QTest::newRow("category display name") << 0 << u"displayName"_s << QJsonValue(u"Ulusal"_s);
    // The search key of a category keeps the prefix, "TR: ULUSAL" becoming "tr ulusal", while the
    // display key below is folded from the shorter display name.
    QTest::newRow("category search key is the raw name folded")
        << 0 << u"searchKey"_s << QJsonValue(u"tr ulusal"_s);
    QTest::newRow("category display key") << 0 << u"displayKey"_s << QJsonValue(u"ulusal"_s);
    QTest::newRow("category without prefix") << 1 << u"prefix"_s << null;
    QTest::newRow("adult category") << 1 << u"isAdult"_s << QJsonValue(true);
    QTest::newRow("ordinary category") << 0 << u"isAdult"_s << QJsonValue(false);
    QTest::newRow("empty group title falls back") << 2 << u"id"_s << QJsonValue(u"Diğer"_s);

    QTest::newRow("channel kind") << 3 << u"kind"_s << QJsonValue(u"channel"_s);
    QTest::newRow("channel id") << 3 << u"id"_s << QJsonValue(u"m1"_s);
    QTest::newRow("channel number from tvg-chno") << 3 << u"number"_s << QJsonValue(101);
    QTest::newRow("raw name") << 3 << u"name"_s << QJsonValue(u"TR: TRT 1 HD"_s);
    QTest::newRow("display name") << 3 << u"displayName"_s << QJsonValue(u"Trt 1"_s);
    QTest::newRow("channel prefix") << 3 << u"prefix"_s << QJsonValue(u"TR"_s);
    QTest::newRow("quality") << 3 << u"quality"_s << QJsonValue(u"HD"_s);
    // For a channel the prefix and the quality tag are gone from the key: "TR: TRT 1 HD" gives
    // "trt 1".
    QTest::newRow("channel search key") << 3 << u"searchKey"_s << QJsonValue(u"trt 1"_s);
    QTest::newRow("category id") << 3 << u"categoryId"_s << QJsonValue(u"TR: ULUSAL"_s);
    QTest::newRow("url") << 3 << u"url"_s << QJsonValue(u"http://stream.example/live/1.ts"_s);
    QTest::newRow("logo") << 3 << u"logo"_s << QJsonValue(u"https://logo.example/trt1.png"_s);
    QTest::newRow("initials") << 3 << u"initials"_s << QJsonValue(u"T1"_s);
    QTest::newRow("no quality is null") << 4 << u"quality"_s << null;
    QTest::newRow("no prefix is null") << 4 << u"prefix"_s << null;
    QTest::newRow("logo without scheme is null") << 4 << u"logo"_s << null;
    QTest::newRow("position after a separator row") << 5 << u"id"_s << QJsonValue(u"m3"_s);
    QTest::newRow("number is the position") << 5 << u"number"_s << QJsonValue(3);
    QTest::newRow("quotes, backslash and tab escaped")
        << 6 << u"name"_s << QJsonValue(u"Kanal \"Bir\" \\ Yol\tSekme"_s);
    QTest::newRow("quotes in a url") << 6 << u"url"_s
                                     << QJsonValue(u"http://stream.example/live/4.ts?a=1&b=\"2\""_s);
    QTest::newRow("initials of a punctuated name") << 6 << u"initials"_s << QJsonValue(u"KB"_s);
}

void TestInspect::dump()
{
    QFETCH(int, line);
    QFETCH(QString, key);
    QFETCH(QJsonValue, expected);

    // value() gives empty bytes for an index past the end, so a short dump fails the check on the
    // key below and does not crash.
    const QJsonObject object = objectOf(m_dump.value(line));
    // Needed apart from the comparison, since a key written as null and a key left out are
    // different results.
    QVERIFY2(object.contains(key), qPrintable(key));
    QCOMPARE(object.value(key), expected);
}

void TestInspect::keyOrder()
{
    for (qsizetype i = 0; i < m_dump.size(); ++i)
        QCOMPARE(keysInOrder(m_dump[i]), i < 3 ? CategoryKeys : ChannelKeys);

    const Run run = inspect({ u"--search"_s, u"trt"_s, fixture("basic.m3u") });
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> lines = linesOf(run.out);
    QVERIFY(!lines.isEmpty());
    for (const QByteArray& line : lines)
        QCOMPARE(keysInOrder(line), ChannelKeys + QStringList { u"score"_s });
}

void TestInspect::invalidUtf8()
{
    const Run run = inspect({ fixture("invalid_utf8.m3u") });
    QCOMPARE(run.exitCode, 0);
    QVERIFY(isValidUtf8(run.out));
    const QList<QByteArray> lines = linesOf(run.out);
    QCOMPARE(lines.size(), 2);

    const QJsonObject category = objectOf(lines[0]);
    QCOMPARE(category.value(u"id"_s).toString(), u"Bozuk \uFFFD"_s);
    const QJsonObject channel = objectOf(lines[1]);
    const QString name = channel.value(u"name"_s).toString();
    // Checks the start and one later word, which leaves open how many replacement characters the
    // broken bytes turn into.
    QVERIFY2(name.startsWith(u"Kanal \uFFFD"_s) && name.contains(u" Son "_s), qPrintable(name));
    // A zero byte must not reach the name.
    QVERIFY(!name.contains(u'\0'));
    QCOMPARE(channel.value(u"url"_s).toString(), u"http://stream.example/\uFFFD.ts"_s);
    QCOMPARE(channel.value(u"categoryId"_s).toString(), u"Bozuk \uFFFD"_s);
}

void TestInspect::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected"); // "id:score", best first

    QTest::newRow("prefix of two keys") << u"trt"_s << QStringList { u"m1:2"_s, u"m2:2"_s };
    // A lower score is better. An exact channel number scores 0, ahead of the 2 that a key
    // beginning with the query gets.
    QTest::newRow("channel number") << u"101"_s << QStringList { u"m1:0"_s };
    // m4 comes before m3 here, so the score decides the order and not the position in the file.
    QTest::newRow("folded query, word start ranks lower")
        << u"KANAL"_s << QStringList { u"m4:2"_s, u"m3:3"_s };
    // Folding leaves nothing of this query. That is an empty result with exit code 0, not a usage
    // error.
    QTest::newRow("nothing to search for") << u"+++"_s << QStringList();
    QTest::newRow("no match") << u"bbc"_s << QStringList();
}

void TestInspect::search()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);

    const Run run = inspect({ u"--search"_s, query, fixture("basic.m3u") });
    QCOMPARE(run.exitCode, 0);
    QStringList actual;
    for (const QByteArray& line : linesOf(run.out)) {
        const QJsonObject object = objectOf(line);
        QCOMPARE(object.value(u"kind"_s).toString(), u"channel"_s);
        actual.append(
            object.value(u"id"_s).toString() + u':' + QString::number(object.value(u"score"_s).toInt()));
    }
    QCOMPARE(actual, expected);
}

void TestInspect::errors_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Exit code 2 stands for arguments that cannot be used together or are incomplete, 1 for a
    // source that was named properly but could not be read.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QString basic = fixture("basic.m3u");
    QTest::newRow("missing file") << QStringList { fixture("yok.m3u") } << 1 << u"Dosya bulunamadı"_s;
    QTest::newRow("a folder") << QStringList { QStringLiteral(ORVIA_INSPECT_DATA) } << 1 << u"klasör"_s;
    QTest::newRow("address of another scheme")
        << QStringList { u"ftp://provider.example/list.m3u"_s } << 2 << u"Yalnızca http:// ve https://"_s;
    QTest::newRow("folder without server") << QStringList { u"--xtream"_s, fixture("xtream") } << 2
                                           << u"--xtream için yayın adreslerini kuracak --server gerekli"_s;
    QTest::newRow("server without folder")
        << QStringList { u"--server"_s, u"h"_s, basic } << 2 << u"yalnızca --xtream ile kullanılır"_s;
    QTest::newRow("file and folder") << QStringList { basic, u"--xtream"_s, fixture("xtream"), u"--server"_s,
        u"h"_s } << 2 << u"Yalnızca bir kaynak verilebilir"_s;
    QTest::newRow("account without password") << QStringList { u"--xtream-account"_s, u"h"_s, u"u"_s } << 2
                                              << u"sunucu, kullanıcı adı ve şifre gerekli"_s;
    QTest::newRow("missing folder") << QStringList { u"--xtream"_s, fixture("yok"), u"--server"_s, u"h"_s }
                                    << 1 << u"Klasör bulunamadı"_s;
    QTest::newRow("a file as folder")
        << QStringList { u"--xtream"_s, basic, u"--server"_s, u"h"_s } << 1 << u"Bu bir klasör değil"_s;
    QTest::newRow("cut-off answer names its file") << QStringList { u"--xtream"_s, fixture("xtream_broken"),
        u"--server"_s, u"h"_s } << 1 << u"get_vod_streams.json: Sunucu geçersiz yanıt verdi"_s;
    QTest::newRow("no arguments") << QStringList() << 2 << u"Kullanım"_s;
    QTest::newRow("unknown option") << QStringList { u"--xml"_s, basic } << 2
                                    << u"Bilinmeyen seçenek: --xml"_s;
    // The option stands last, so there is no argument left to be its query.
    QTest::newRow("search without query") << QStringList { basic, u"--search"_s } << 2 << u"sorgu gerekli"_s;
    QTest::newRow("two modes") << QStringList { u"--stats"_s, u"--search"_s, u"a"_s, basic } << 2
                               << u"birlikte kullanılamaz"_s;
    QTest::newRow("two files") << QStringList { basic, basic } << 2 << u"Yalnızca bir dosya"_s;
}

void TestInspect::errors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    const Run run = inspect(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // A failed run writes nothing to stdout, so a reader does not get half a catalogue.
    QVERIFY(run.out.isEmpty());
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.contains(message), qPrintable(err));
}

void TestInspect::m3uAddress_data()
{
    QTest::addColumn<int>("status"); // 0: the connection closes without an answer
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("playlist") << 200 << QByteArray("audio/x-mpegurl") << fileBytes("basic.m3u") << 0
                              << QString();
    QTest::newRow("not found") << 404 << QByteArray("text/plain") << QByteArray("yok") << 1
                               << u"Liste indirilemedi (404)"_s;
    QTest::newRow("html page") << 200 << QByteArray("text/html; charset=utf-8")
                               << QByteArray("<html><body>Giriş</body></html>") << 1
                               << u"Bu adres geçerli bir M3U listesi değil"_s;
    // The message is empty, so for this row the test checks just that stderr has the program's own
    // prefix.
    QTest::newRow("connection dropped") << 0 << QByteArray() << QByteArray() << 1 << QString();
}

void TestInspect::m3uAddress()
{
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    // This answer stays in place for status 0; any other status replaces it with a full response.
    ScriptedResponse response = ScriptedResponse::closeAtOnce();
    if (status != 0)
        response = { .status = status, .headers = { { "Content-Type", contentType } }, .body = body };
    FixtureHttpServer server;
    QVERIFY(server.isListening());
    server.on("GET", "/get.php", std::move(response));
    const QString password = u"gizli-Parola9"_s;
    const QString address
        = server.url(u"/get.php?username=ali&password=%1&type=m3u_plus"_s.arg(password)).toString();

    const Run run = inspect({ address });
    QCOMPARE(run.exitCode, exitCode);
    // Qt sends a request once more when the connection closes before any answer.
    QVERIFY(server.requestCount() >= 1);
    // Shows that the password did reach the server, so its absence from stderr below is not due to
    // it having been dropped from the address.
    QCOMPARE(server.lastRequest().queryItems().queryItemValue(u"password"_s), password);
    QVERIFY2(!run.err.contains(password.toUtf8()), run.err.constData());
    if (exitCode == 0) {
        // The same lines as reading the file itself.
        QCOMPARE(linesOf(run.out), m_dump);
        return;
    }
    QVERIFY(run.out.isEmpty());
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.contains(u"orvia-inspect: "_s + message), qPrintable(err));
}

void TestInspect::xtreamFolder_data()
{
    // Each row names a line by kind and id, then one key of it. Most rows cover a form that
    // providers use for the same value, such as numbers sent as text or escaped slashes.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("expected");

    const QJsonValue null(QJsonValue::Null);
    const QString c = u"category"_s;
    const QString ch = u"channel"_s;
    const QString m = u"movie"_s;
    const QString s = u"series"_s;

    QTest::newRow("live category from the list")
        << c << u"1"_s << u"displayName"_s << QJsonValue(u"Ulusal"_s);
    QTest::newRow("separator row not counted") << c << u"1"_s << u"count"_s << QJsonValue(2);
    QTest::newRow("escaped letters in a category") << c << u"11"_s << u"name"_s << QJsonValue(u"Yabancı"_s);
    // Items refer to category 21 but the category list lacks it, so a category with the fallback
    // name is made under that same id.
    QTest::newRow("unlisted id gets a Diğer category") << c << u"21"_s << u"name"_s << QJsonValue(u"Diğer"_s);
    QTest::newRow("channel address with encoded credentials")
        << ch << u"x101"_s << u"url"_s
        << QJsonValue(u"http://h.example:8080/live/ali%20veli/p%40ss%2Fw%C3%B6rd/101.m3u8"_s);
    QTest::newRow("escaped slashes in a logo")
        << ch << u"x101"_s << u"logo"_s << QJsonValue(u"http://logo.example/trt1.png"_s);
    // x103 is the second channel line and has number 2; the separator row is skipped without
    // taking a number.
    QTest::newRow("number counts accepted channels only") << ch << u"x103"_s << u"number"_s << QJsonValue(2);
    QTest::newRow("escaped letter in a channel name")
        << ch << u"x103"_s << u"name"_s << QJsonValue(u"Show Türk"_s);

    QTest::newRow("movie stream id from text") << m << u"m2001"_s << u"streamId"_s << QJsonValue(2001);
    QTest::newRow("movie title without prefix and year")
        << m << u"m2001"_s << u"displayName"_s << QJsonValue(u"Kurtlar Vadisi Pusu"_s);
    QTest::newRow("movie year from the name") << m << u"m2001"_s << u"year"_s << QJsonValue(2007);
    QTest::newRow("movie rating as written") << m << u"m2001"_s << u"rating"_s << QJsonValue(7.3);
    QTest::newRow("movie extension") << m << u"m2001"_s << u"extension"_s << QJsonValue(u"mkv"_s);
    QTest::newRow("added in seconds") << m << u"m2001"_s << u"added"_s << QJsonValue(1617123456);
    QTest::newRow("escaped slashes in a poster")
        << m << u"m2001"_s << u"poster"_s << QJsonValue(u"https://image.example/t/p/w600/kurtlar.jpg"_s);
    QTest::newRow("movie category id as number") << m << u"m2002"_s << u"categoryId"_s << QJsonValue(u"11"_s);
    QTest::newRow("movie quality tag") << m << u"m2002"_s << u"quality"_s << QJsonValue(u"4K"_s);
    QTest::newRow("rating zero is none") << m << u"m2002"_s << u"rating"_s << null;
    // Zero is kept here as a time, unlike the zero rating above and the zero lastModified of the
    // series further down, which both become null.
    QTest::newRow("added zero is the epoch") << m << u"m2002"_s << u"added"_s << QJsonValue(0);
    QTest::newRow("poster without scheme is none") << m << u"m2002"_s << u"poster"_s << null;
    QTest::newRow("default extension") << m << u"m2002"_s << u"extension"_s << QJsonValue(u"mp4"_s);
    QTest::newRow("surrogate pair escape")
        << m << u"m2003"_s << u"name"_s << QJsonValue(u"Gündüz \U0001F3AC"_s);
    QTest::newRow("no added is null") << m << u"m2003"_s << u"added"_s << null;
    QTest::newRow("no year is null") << m << u"m2003"_s << u"year"_s << null;
    // The symbol in the name adds nothing to the key, and ü is folded to u.
    QTest::newRow("movie search key folded") << m << u"m2003"_s << u"searchKey"_s << QJsonValue(u"gunduz"_s);

    QTest::newRow("series id") << s << u"s301"_s << u"seriesId"_s << QJsonValue(301);
    QTest::newRow("series display name")
        << s << u"s301"_s << u"displayName"_s << QJsonValue(u"Diriliş Ertuğrul"_s);
    QTest::newRow("series cover") << s << u"s301"_s << u"cover"_s
                                  << QJsonValue(u"http://img.example/dirilis.jpg"_s);
    QTest::newRow("series plot trimmed") << s << u"s301"_s << u"plot"_s << QJsonValue(u"Osmanlı kuruluşu."_s);
    QTest::newRow("series genre") << s << u"s301"_s << u"genre"_s << QJsonValue(u"Tarih, Dram"_s);
    QTest::newRow("release year from releaseDate") << s << u"s301"_s << u"releaseYear"_s << QJsonValue(2014);
    // No year comes from the series name, so the 2014 taken from releaseDate fills in.
    QTest::newRow("series year falls back on the release year")
        << s << u"s301"_s << u"year"_s << QJsonValue(2014);
    QTest::newRow("last modified in seconds")
        << s << u"s301"_s << u"lastModified"_s << QJsonValue(1690000000);
    QTest::newRow("series rating") << s << u"s301"_s << u"rating"_s << QJsonValue(8.1);
    QTest::newRow("release year from release_date") << s << u"s302"_s << u"releaseYear"_s << QJsonValue(2008);
    QTest::newRow("empty plot is null") << s << u"s302"_s << u"plot"_s << null;
    QTest::newRow("empty cover is null") << s << u"s302"_s << u"cover"_s << null;
    QTest::newRow("last modified zero is none") << s << u"s302"_s << u"lastModified"_s << null;
    QTest::newRow("empty rating is null") << s << u"s302"_s << u"rating"_s << null;
}

void TestInspect::xtreamFolder()
{
    QFETCH(QString, kind);
    QFETCH(QString, id);
    QFETCH(QString, key);
    QFETCH(QJsonValue, expected);

    const QJsonObject object = lineWithId(m_xtream, kind, id);
    // Tells a line that is absent from a line that merely lacks the key.
    QVERIFY2(!object.isEmpty(), qPrintable(kind + u' ' + id));
    QVERIFY2(object.contains(key), qPrintable(key));
    QCOMPARE(object.value(key), expected);
}

void TestInspect::xtreamFolderLines()
{
    // Live, then movies, then series; a listed category without items is left
    // out, a separator row and an unnamed movie are skipped.
    QCOMPARE(kindsOf(m_xtream),
        (QStringList { u"category/live"_s, u"channel"_s, u"channel"_s, u"category/movie"_s,
            u"category/movie"_s, u"movie"_s, u"movie"_s, u"movie"_s, u"category/series"_s,
            u"category/series"_s, u"series"_s, u"series"_s }));
    // The kind read from each line chooses the expected keys, so lines full of nulls are held to
    // the same list as complete ones.
    for (const QByteArray& line : m_xtream)
        QCOMPARE(keysInOrder(line), keysFor(objectOf(line).value(u"kind"_s).toString()));
}

void TestInspect::xtreamFolderMissingFiles()
{
    // Only live and movie items are saved, and a series category list.
    const Run run = inspect(folderArguments("xtream_partial"));
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    const QList<QByteArray> lines = linesOf(run.out);
    // Answers that were not saved cost their own section and are no error. The series category
    // list has no items to go with it, so it leaves no line.
    QCOMPARE(
        kindsOf(lines), (QStringList { u"category/live"_s, u"channel"_s, u"category/movie"_s, u"movie"_s }));
    // With no list of live categories, id 7 is known from the channel alone and gets the fallback
    // name.
    QCOMPARE(objectOf(lines[0]).value(u"name"_s).toString(), u"Diğer"_s);
    QCOMPARE(objectOf(lines[0]).value(u"id"_s).toString(), u"7"_s);
    QCOMPARE(objectOf(lines[2]).value(u"id"_s).toString(), u"44"_s);
}

void TestInspect::xtreamAccount_data()
{
    QTest::addColumn<QByteArray>("account");
    QTest::addColumn<int>("moviesStatus");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QByteArray good = GoodAccount;
    QTest::newRow("good account") << good << 200 << 0 << QString();
    QTest::newRow("refused login") << QByteArray(R"({"user_info":{"auth":0}})") << 200 << 1
                                   << u"Kullanıcı adı veya şifre hatalı"_s;
    QTest::newRow("expired account") << QByteArray(R"({"user_info":{"auth":1,"exp_date":"1000000"}})") << 200
                                     << 1 << u"tarihinde dolmuş"_s;
    // The login itself succeeds, with auth sent as text; the status is what closes the account.
    QTest::newRow("banned account") << QByteArray(R"({"user_info":{"auth":"1","status":"Banned"}})") << 200
                                    << 1 << u"sağlayıcı tarafından kapatılmış"_s;
    // One failed list fails the whole run, and the message begins with the section it belongs to.
    QTest::newRow("movies fail") << good << 500 << 1 << u"Filmler: Liste sunucusu şu an yanıt vermiyor"_s;
}

void TestInspect::xtreamAccount()
{
    QFETCH(QByteArray, account);
    QFETCH(int, moviesStatus);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    const QString user = u"ali veli"_s;
    const QString password = u"Gizli/Parola 9"_s;
    FixtureHttpServer server;
    QVERIFY(server.isListening());
    serveXtreamAccount(server, password, account, moviesStatus);

    // The address is given with its /player_api.php ending, which must not show up in the stream
    // addresses checked below.
    const Run run
        = inspect({ u"--xtream-account"_s, server.baseUrl() + u"/player_api.php"_s, user, password });
    QCOMPARE(run.exitCode, exitCode);
    for (const QByteArray& secret : { password.toUtf8(), QUrl::toPercentEncoding(password) })
        QVERIFY2(!run.err.contains(secret), run.err.constData());
    if (exitCode != 0) {
        // Also holds for the row where just the movies fail, so lists already fetched are not
        // printed.
        QVERIFY(run.out.isEmpty());
        const QString err = QString::fromUtf8(run.err);
        QVERIFY2(err.contains(message), qPrintable(err));
        return;
    }
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    const QList<QByteArray> lines = linesOf(run.out);
    // The same catalogue as the saved answers give.
    QCOMPARE(kindsOf(lines), kindsOf(m_xtream));
    // These lines hold no server address or password and can be compared whole. The channel line
    // contains both, so its address is checked separately.
    QCOMPARE(lineWithId(lines, u"movie"_s, u"m2001"_s), lineWithId(m_xtream, u"movie"_s, u"m2001"_s));
    QCOMPARE(lineWithId(lines, u"series"_s, u"s301"_s), lineWithId(m_xtream, u"series"_s, u"s301"_s));
    QCOMPARE(lineWithId(lines, u"channel"_s, u"x101"_s).value(u"url"_s).toString(),
        server.baseUrl() + u"/live/ali%20veli/Gizli%2FParola%209/101.m3u8"_s);
    // The account check comes first.
    QVERIFY(!server.requests().isEmpty());
    // An empty action marks the account check.
    QVERIFY(formValue(server.requests().first(), "action").isEmpty());
}

void TestInspect::passwordSources_data()
{
    QTest::addColumn<QString>("source"); // "folder" or "account"
    QTest::addColumn<QString>("onCommandLine"); // empty: not given
    QTest::addColumn<bool>("inEnvironment");
    QTest::addColumn<QString>("environmentValue");
    QTest::addColumn<QStringList>("after"); // arguments after the source
    QTest::addColumn<QString>("used"); // the password sent or built in; empty: a usage error

    const QString typed = u"Komut Satırı/1"_s;
    const QString ambient = u"Ortam Değişkeni/2"_s;
    const QString dashed = u"-gizli"_s;
    // The three basic combinations run for both sources, since a folder takes the password from an
    // option and an account takes it as a third value.
    for (const QString& source : { u"folder"_s, u"account"_s }) {
        // Fills in the row name and the first column; the calls below append the other five
        // values.
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(source + u", "_s + QLatin1String(name))) << source;
        };
        row("command line only") << typed << false << QString() << QStringList() << typed;
        row("environment only") << QString() << true << ambient << QStringList() << ambient;
        row("both, the command line wins") << typed << true << ambient << QStringList() << typed;
    }
    // With the variable set, --stats in third place is an option. The row "old form takes any
    // third value" has the variable unset, and there the same word is the password.
    QTest::newRow("account, environment, then an option")
        << u"account"_s << QString() << true << ambient << QStringList { u"--stats"_s } << ambient;
    // A single leading dash does not make an option of the third value, even though the variable
    // could supply a password.
    QTest::newRow("account, typed password starting with a dash")
        << u"account"_s << dashed << true << ambient << QStringList() << dashed;
    QTest::newRow("account, old form takes any third value")
        << u"account"_s << u"--stats"_s << false << QString() << QStringList() << u"--stats"_s;
    // The variable is set but empty, and the result must be the same usage error as with no
    // variable.
    QTest::newRow("account, empty variable is unset")
        << u"account"_s << QString() << true << QString() << QStringList() << QString();
    QTest::newRow("account, no password anywhere")
        << u"account"_s << QString() << false << QString() << QStringList() << QString();
}

// Where the Xtream password comes from. Whichever it is, no password
// reaches stderr.
void TestInspect::passwordSources()
{
    QFETCH(QString, source);
    QFETCH(QString, onCommandLine);
    QFETCH(bool, inEnvironment);
    QFETCH(QString, environmentValue);
    QFETCH(QStringList, after);
    QFETCH(QString, used);

    FixtureHttpServer server;
    QVERIFY(server.isListening());
    QStringList arguments;
    if (source == u"folder"_s) {
        arguments
            = { u"--xtream"_s, fixture("xtream"), u"--server"_s, u"h.example"_s, u"--username"_s, u"ali"_s };
        if (!onCommandLine.isEmpty())
            arguments += { u"--password"_s, onCommandLine };
    } else {
        // The server answers to the expected password alone, so a run that picked the wrong source
        // gets 404 and fails.
        serveXtreamAccount(server, used);
        arguments = { u"--xtream-account"_s, server.baseUrl() + u"/player_api.php"_s, u"ali"_s };
        if (!onCommandLine.isEmpty())
            arguments += onCommandLine;
    }
    const Run run
        = inspect(arguments + after, inEnvironment ? std::optional<QString>(environmentValue) : std::nullopt);

    // Both values are checked, the one that lost as well as the one used.
    for (const QString& secret : { onCommandLine, environmentValue }) {
        if (!secret.isEmpty())
            QVERIFY2(!mentions(run.err, secret), run.err.constData());
    }
    if (used.isEmpty()) {
        QCOMPARE(run.exitCode, 2);
        const QString err = QString::fromUtf8(run.err);
        QVERIFY2(err.contains(u"şifre gerekli"_s) && err.contains(PasswordVariable), qPrintable(err));
        // The missing password is noticed before anything is sent.
        QCOMPARE(server.requestCount(), 0);
        return;
    }
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    const QList<QByteArray> lines = linesOf(run.out);
    // The count of two channels proves that --stats was obeyed as an option and not swallowed as
    // the password.
    if (after.contains(u"--stats"_s)) {
        QCOMPARE(lines.size(), 1);
        QCOMPARE(objectOf(lines[0]).value(u"channels"_s).toInt(), 2);
    }
    if (source == u"account"_s) {
        QVERIFY(server.requestCount() > 0);
        // The password must be right in the list requests too, not just in the account check.
        for (const RecordedRequest& request : server.requests())
            QCOMPARE(formValue(request, "password"), used);
        return;
    }
    // A saved folder uses the password only in the stream addresses.
    QCOMPARE(lineWithId(lines, u"channel"_s, u"x101"_s).value(u"url"_s).toString(),
        u"http://h.example/live/ali/"_s + QString::fromLatin1(QUrl::toPercentEncoding(used))
            + u"/101.m3u8"_s);
    // The password in use is expected in the stream addresses on stdout; the one that lost must
    // not appear there.
    for (const QString& secret : { onCommandLine, environmentValue }) {
        if (!secret.isEmpty() && secret != used)
            QVERIFY2(!mentions(run.out, secret), run.out.constData());
    }
}

void TestInspect::searchAcrossKinds_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected"); // "id:score": channels, then movies, then series

    // Kinds are kept apart before scores are compared. The better score comes first here as well,
    // but a movie would not move ahead of a channel by its score.
    QTest::newRow("channel and movie") << u"tr"_s << QStringList { u"x101:2"_s, u"m2002:4"_s };
    QTest::newRow("series only") << u"dirilis"_s << QStringList { u"s301:2"_s };
    // The query folds to "gunduz", which is the movie's entire search key; that scores 1, better
    // than the 2 of the row above, where the title goes on after the query.
    QTest::newRow("folded movie title") << u"GÜNDÜZ"_s << QStringList { u"m2003:1"_s };
    QTest::newRow("category names are not searched") << u"yerli"_s << QStringList();
}

void TestInspect::searchAcrossKinds()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);

    const Run run = inspect(QStringList { u"--search"_s, query } + folderArguments("xtream"));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(idsWithScores(run.out), expected);
    for (const QByteArray& line : linesOf(run.out)) {
        const QString kind = objectOf(line).value(u"kind"_s).toString();
        // The score is added after the usual keys, for movies and series as for channels.
        QCOMPARE(keysInOrder(line), keysFor(kind) + QStringList { u"score"_s });
    }
}

void TestInspect::statsAcrossKinds_data()
{
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QList<int>>(
        "counts"); // categories, channels, movie categories, movies, series categories, series

    // A playlist fills just the first two counts; the movie and series keys are still written, as
    // 0.
    QTest::newRow("m3u file") << QStringList { fixture("basic.m3u") } << QList<int> { 3, 4, 0, 0, 0, 0 };
    // The same numbers that xtreamFolderLines finds by listing the lines.
    QTest::newRow("xtream answers") << folderArguments("xtream") << QList<int> { 1, 2, 2, 3, 2, 2 };
    QTest::newRow("some answers missing")
        << folderArguments("xtream_partial") << QList<int> { 1, 1, 1, 1, 0, 0 };
}

void TestInspect::statsAcrossKinds()
{
    QFETCH(QStringList, source);
    QFETCH(QList<int>, counts);

    const Run run = inspect(QStringList { u"--stats"_s } + source);
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> lines = linesOf(run.out);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(keysInOrder(lines[0]), StatsKeys);
    const QJsonObject object = objectOf(lines[0]);
    QCOMPARE(object.value(u"kind"_s).toString(), u"stats"_s);
    // A missing key becomes -1, which cannot pass for a count of 0.
    const QList<int> actual { object.value(u"categories"_s).toInt(-1), object.value(u"channels"_s).toInt(-1),
        object.value(u"movieCategories"_s).toInt(-1), object.value(u"movies"_s).toInt(-1),
        object.value(u"seriesCategories"_s).toInt(-1), object.value(u"series"_s).toInt(-1) };
    QCOMPARE(actual, counts);
    // The time varies from run to run, so just its type and sign are checked.
    QVERIFY(object.value(u"parseMs"_s).isDouble());
    QVERIFY(object.value(u"parseMs"_s).toDouble() >= 0);
}

// Creates an application object without a GUI, which the event loop, the child process and the
// fixture server rely on.
QTEST_GUILESS_MAIN(TestInspect)
#include "test_inspect.moc"
