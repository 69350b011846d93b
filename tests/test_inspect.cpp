#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QStringDecoder>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

QString fixture(const char* name)
{
    return QDir(QStringLiteral(ORVIA_INSPECT_DATA)).filePath(QLatin1String(name));
}

Run inspect(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(ORVIA_INSPECT_PATH), arguments);
    Run run;
    if (!process.waitForFinished(30'000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QList<QByteArray> linesOf(const QByteArray& out)
{
    QList<QByteArray> lines = out.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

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
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

const QStringList CategoryKeys = { u"kind"_s, u"id"_s, u"name"_s, u"count"_s, u"prefix"_s, u"displayName"_s,
    u"isAdult"_s, u"searchKey"_s, u"displayKey"_s };
const QStringList ChannelKeys = { u"kind"_s, u"id"_s, u"number"_s, u"name"_s, u"displayName"_s, u"prefix"_s,
    u"quality"_s, u"searchKey"_s, u"categoryId"_s, u"url"_s, u"logo"_s, u"initials"_s };

} // namespace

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
    void stats();
    void errors_data();
    void errors();

private:
    QList<QByteArray> m_dump;
};

void TestInspect::initTestCase()
{
    const Run run = inspect({ fixture("basic.m3u") });
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    m_dump = linesOf(run.out);
    QCOMPARE(m_dump.size(), 3 + 4);
}

void TestInspect::dump_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("expected");

    const QJsonValue null(QJsonValue::Null);
    QTest::newRow("category kind") << 0 << u"kind"_s << QJsonValue(u"category"_s);
    QTest::newRow("category id is the group title") << 0 << u"id"_s << QJsonValue(u"TR: ULUSAL"_s);
    QTest::newRow("separator rows are not counted") << 0 << u"count"_s << QJsonValue(2);
    QTest::newRow("category prefix") << 0 << u"prefix"_s << QJsonValue(u"TR"_s);
    QTest::newRow("category display name") << 0 << u"displayName"_s << QJsonValue(u"Ulusal"_s);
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

    const QJsonObject object = objectOf(m_dump.value(line));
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
    QVERIFY2(name.startsWith(u"Kanal \uFFFD"_s) && name.contains(u" Son "_s), qPrintable(name));
    QVERIFY(!name.contains(u'\0'));
    QCOMPARE(channel.value(u"url"_s).toString(), u"http://stream.example/\uFFFD.ts"_s);
    QCOMPARE(channel.value(u"categoryId"_s).toString(), u"Bozuk \uFFFD"_s);
}

void TestInspect::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected"); // "id:score", best first

    QTest::newRow("prefix of two keys") << u"trt"_s << QStringList { u"m1:2"_s, u"m2:2"_s };
    QTest::newRow("channel number") << u"101"_s << QStringList { u"m1:0"_s };
    QTest::newRow("folded query, word start ranks lower")
        << u"KANAL"_s << QStringList { u"m4:2"_s, u"m3:3"_s };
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

void TestInspect::stats()
{
    const Run run = inspect({ u"--stats"_s, fixture("basic.m3u") });
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> lines = linesOf(run.out);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(
        keysInOrder(lines[0]), (QStringList { u"kind"_s, u"categories"_s, u"channels"_s, u"parseMs"_s }));
    const QJsonObject object = objectOf(lines[0]);
    QCOMPARE(object.value(u"kind"_s).toString(), u"stats"_s);
    QCOMPARE(object.value(u"categories"_s).toInt(), 3);
    QCOMPARE(object.value(u"channels"_s).toInt(), 4);
    QVERIFY(object.value(u"parseMs"_s).isDouble());
    QVERIFY(object.value(u"parseMs"_s).toDouble() >= 0);
}

void TestInspect::errors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QString basic = fixture("basic.m3u");
    QTest::newRow("missing file") << QStringList { fixture("yok.m3u") } << 1 << u"Dosya bulunamadı"_s;
    QTest::newRow("a folder") << QStringList { QStringLiteral(ORVIA_INSPECT_DATA) } << 1 << u"klasör"_s;
    QTest::newRow("url") << QStringList { u"https://provider.example/get.php?type=m3u"_s } << 2
                         << u"adresler liste yükleyicisiyle gelecek"_s;
    QTest::newRow("no arguments") << QStringList() << 2 << u"Kullanım"_s;
    QTest::newRow("unknown option") << QStringList { u"--xml"_s, basic } << 2
                                    << u"Bilinmeyen seçenek: --xml"_s;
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
    QVERIFY(run.out.isEmpty());
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.contains(message), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestInspect)
#include "test_inspect.moc"
