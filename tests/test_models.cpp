/*
 * Checks the core value types one rule at a time and without a window: JSON in and out, key text,
 * display strings, time arithmetic and fields that may be absent. The slots work mostly in pairs:
 * Qt Test first runs the function ending in _data to fill a table, then calls its partner once per
 * row, which reads the columns by name. Records such as Channel, Series and Movie take a Fields
 * struct and a pointer to a TextPool, so the pool is declared before the record and outlives it.
 * The tests share no state and can run alone or in any order.
 */
#include "core/errors.h"
#include "core/models.h"

#include <QJsonDocument>
#include <QTest>

using namespace orvia;
using namespace Qt::StringLiterals;

class TestModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void playlistFromJson_data();
    void playlistFromJson();
    void playlistFromJsonRejectsWrongTypes_data();
    void playlistFromJsonRejectsWrongTypes();
    void playlistToJsonWritesEveryKey();
    void itemKeyRoundTrip_data();
    void itemKeyRoundTrip();
    void channelInitials_data();
    void channelInitials();
    void channelIdAndStreamId();
    void episodeCode_data();
    void episodeCode();
    void nextAfter_data();
    void nextAfter();
    void epgProgress_data();
    void epgProgress();
    void epgLiveIsStartInclusiveEndExclusive();
    void accountExpired_data();
    void accountExpired();
    void seriesYear_data();
    void seriesYear();
    void ratingAbsentWhenNotPositive_data();
    void ratingAbsentWhenNotPositive();
};

void TestModels::playlistFromJson_data()
{
    // A column's name and type must match the QFETCH in the partner slot exactly. A mismatch
    // compiles and fails only when the row runs.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("hasUsername");

    // An explicit null for epg_url must read as no value. The other rows leave the key out, and
    // the slot expects the same result for both.
    QTest::addRow("xtream") << QByteArray(
        R"({"id":7,"name":"Ev","type":"xtream","url":"http://h","username":"u","password":"p","epg_url":null})")
                            << int(SourceType::xtream) << true;
    // The type is compared with case: "XTREAM" is not "xtream" and falls back to m3u instead of
    // failing.
    QTest::addRow("capital type is m3u")
        << QByteArray(R"({"id":7,"name":"Ev","type":"XTREAM","url":"http://h"})") << int(SourceType::m3u)
        << false;
    QTest::addRow("missing type is m3u")
        << QByteArray(R"({"id":7,"name":"Ev","url":"http://h"})") << int(SourceType::m3u) << false;
    // A type that is not text also falls back to m3u, while a wrong kind of id, url or password
    // throws, as the next table shows.
    QTest::addRow("type of another kind")
        << QByteArray(R"({"id":7,"name":"Ev","type":3,"url":"http://h"})") << int(SourceType::m3u) << false;
}

void TestModels::playlistFromJson()
{
    QFETCH(QByteArray, json);
    QFETCH(int, type);
    QFETCH(bool, hasUsername);
    const PlaylistSource source = PlaylistSource::fromJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(source.id, 7);
    QCOMPARE(source.name, u"Ev"_s);
    QCOMPARE(int(source.type), type);
    QCOMPARE(source.username.has_value(), hasUsername);
    QVERIFY(!source.epgUrl.has_value());
}

void TestModels::playlistFromJsonRejectsWrongTypes_data()
{
    QTest::addColumn<QByteArray>("json");
    // Numeric text is not converted to a number, and in the next row 7.5 is not rounded to 7.
    QTest::addRow("id as text") << QByteArray(R"({"id":"7","name":"Ev","url":"u"})");
    QTest::addRow("fractional id") << QByteArray(R"({"id":7.5,"name":"Ev","url":"u"})");
    QTest::addRow("missing name") << QByteArray(R"({"id":7,"url":"u"})");
    QTest::addRow("url as number") << QByteArray(R"({"id":7,"name":"Ev","url":5})");
    // The password may be missing, as rows of the previous table show, but when it is present it
    // has to be text.
    QTest::addRow("password as number") << QByteArray(R"({"id":7,"name":"Ev","url":"u","password":1234})");
}

void TestModels::playlistFromJsonRejectsWrongTypes()
{
    QFETCH(QByteArray, json);
    // Keep the row literals well-formed: text that does not parse gives an empty object, which is
    // rejected for its missing name and would hide the reason the row is about.
    QVERIFY_THROWS_EXCEPTION(FormatError, PlaylistSource::fromJson(QJsonDocument::fromJson(json).object()));
}

void TestModels::playlistToJsonWritesEveryKey()
{
    PlaylistSource source;
    source.id = 12;
    source.name = u"Liste"_s;
    source.url = u"http://example.com/list.m3u"_s;
    const QJsonObject json = source.toJson();
    // Seven keys are written though only id, name and url were set: absent optional values become
    // null instead of being left out.
    QCOMPARE(json.keys().size(), 7);
    for (const char* key : { "username", "password", "epg_url" }) {
        QVERIFY2(json.contains(QLatin1String(key)), key);
        QVERIFY(json.value(QLatin1String(key)).isNull());
    }
    QCOMPARE(json.value(u"type"_s).toString(), u"m3u"_s);
    // Null reads back as no value, so the round trip gives an equal source.
    QCOMPARE(PlaylistSource::fromJson(json), source);
}

void TestModels::itemKeyRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addRow("channel") << u"m12"_s << true;
    QTest::addRow("xtream channel") << u"x4051"_s << true;
    QTest::addRow("zero") << u"m0"_s << true;
    // Each id has one accepted spelling. If "m012" were read as 12 it would be written back as
    // "m12", and two texts would name one item.
    QTest::addRow("leading zero is another id") << u"m012"_s << false;
    QTest::addRow("sign") << u"m-1"_s << false;
    QTest::addRow("letter only") << u"m"_s << false;
    QTest::addRow("non-ascii letter") << u"ş1"_s << false;
    // Twenty nines do not fit in 64 bits, so the number has to be refused, not wrapped into
    // another id.
    QTest::addRow("overflow") << u"m99999999999999999999"_s << false;
}

void TestModels::itemKeyRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const std::optional<ItemKey> key = ItemKey::fromString(text);
    QCOMPARE(key.has_value(), valid);
    // Only accepted texts are written back, since a refused one leaves no key to call toString()
    // on.
    if (key)
        QCOMPARE(key->toString(), text);
}

// Builds a channel that has just a name and an id number. The name is passed as a view of the
// caller's bytes and ends at the first NUL, and the pool has to outlive the returned channel.
static Channel channelNamed(const char* name, TextPool& pool)
{
    Channel::Fields fields;
    fields.idNumber = 1;
    fields.name = Text(std::string_view(name));
    return Channel(fields, &pool);
}

void TestModels::channelInitials_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("initials");
    // With two words the first character of each is used, digits included; with a single word its
    // first two characters are, so "Kanal" gives "KA".
    QTest::addRow("two words") << QByteArray("TRT 1") << u"T1"_s;
    QTest::addRow("one word") << QByteArray("Kanal") << u"KA"_s;
    QTest::addRow("one letter") << QByteArray("A") << u"A"_s;
    // A name without letters or digits still needs something to show, hence the question mark.
    QTest::addRow("only punctuation") << QByteArray("+++") << u"?"_s;
    QTest::addRow("punctuation splits words") << QByteArray("a.b") << u"AB"_s;
    QTest::addRow("turkish letters") << QByteArray("şok çizgi") << u"ŞÇ"_s;
    // U+1D400 takes two UTF-16 units, so cutting by units would leave half a character. The
    // expected text holds the whole character and then X.
    QTest::addRow("supplementary letter kept whole") << QByteArray("\xF0\x9D\x90\x80x") << u"\U0001D400X"_s;
}

void TestModels::channelInitials()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, initials);
    TextPool pool;
    QCOMPARE(channelNamed(name.constData(), pool).initials(), initials);
}

void TestModels::channelIdAndStreamId()
{
    TextPool pool;
    Channel::Fields m3u;
    m3u.idNumber = 3;
    QCOMPARE(Channel(m3u, &pool).id(), u"m3"_s);
    // Only the idKind is different below: left at its default it gives an "m" id and no stream id,
    // while 'x' gives both an "x" id and the number as stream id.
    QVERIFY(!Channel(m3u, &pool).streamId());

    Channel::Fields xtream;
    xtream.idKind = 'x';
    xtream.idNumber = 4051;
    xtream.added = 1700000000000;
    const Channel channel(xtream, &pool);
    QCOMPARE(channel.id(), u"x4051"_s);
    QCOMPARE(channel.streamId(), std::optional<qint64>(4051));
    QCOMPARE(channel.added(), std::optional<EpochMs>(1700000000000));
}

void TestModels::episodeCode_data()
{
    QTest::addColumn<int>("season");
    QTest::addColumn<int>("episode");
    QTest::addColumn<QString>("code");
    QTest::addRow("padded") << 1 << 5 << u"S01B05"_s;
    // Two digits are a minimum width: 5 becomes "05" and 103 keeps all its digits.
    QTest::addRow("wide") << 12 << 103 << u"S12B103"_s;
    QTest::addRow("zero") << 0 << 0 << u"S00B00"_s;
}

void TestModels::episodeCode()
{
    QFETCH(int, season);
    QFETCH(int, episode);
    QFETCH(QString, code);
    Episode e;
    e.season = season;
    e.episodeNum = episode;
    QCOMPARE(e.code(), code);
}

static Episode episode(const char* id, int season, int number)
{
    Episode e;
    e.id = QString::fromLatin1(id);
    e.season = season;
    e.episodeNum = number;
    return e;
}

void TestModels::nextAfter_data()
{
    QTest::addColumn<QString>("fromId");
    QTest::addColumn<int>("fromSeason");
    QTest::addColumn<QString>("expected"); // empty: nothing

    QTest::addRow("next in season") << u"a1"_s << 1 << u"a2"_s;
    // There is no season 2, so the search goes on to the next higher number that exists.
    QTest::addRow("last of season 1 goes to season 3") << u"a2"_s << 1 << u"c1"_s;
    QTest::addRow("last of last season") << u"c2"_s << 3 << QString();
    // An id not found in its season counts like the last episode: the result is the first one of
    // the next season.
    QTest::addRow("unknown id goes to next season") << u"zz"_s << 1 << u"c1"_s;
    QTest::addRow("season without a list") << u"q"_s << 2 << u"c1"_s;
}

void TestModels::nextAfter()
{
    QFETCH(QString, fromId);
    QFETCH(int, fromSeason);
    QFETCH(QString, expected);
    SeriesInfo info;
    // Seasons deliberately out of order: the next season is the next number, not the next entry.
    info.episodes.push_back({ 3, { episode("c1", 3, 1), episode("c2", 3, 2) } });
    info.episodes.push_back({ 1, { episode("a1", 1, 1), episode("a2", 1, 2) } });
    QCOMPARE(info.seasons(), (QList<int> { 1, 3 }));
    // The episode number passed is 0, which matches no entry, so the result rests on the id and
    // the season alone.
    const std::optional<Episode> next = info.nextAfter(episode(fromId.toLatin1().constData(), fromSeason, 0));
    QCOMPARE(next ? next->id : QString(), expected);
}

void TestModels::epgProgress_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<double>("progress");
    // A programme without length would divide by zero, so its progress is defined as 0.
    QTest::addRow("equal start and end") << 1000LL << 1000LL << 1000LL << 0.0;
    QTest::addRow("before start") << 10000LL << 20000LL << 0LL << 0.0;
    QTest::addRow("after end") << 10000LL << 20000LL << 99000LL << 1.0;
    QTest::addRow("half way") << 10000LL << 20000LL << 15000LL << 0.5;
    // 500 of 900 ms would be about 0.56, but a programme shorter than a second counts as having no
    // length and gives 0.
    QTest::addRow("under a second long") << 10000LL << 10900LL << 10500LL << 0.0;
}

void TestModels::epgProgress()
{
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(qint64, now);
    QFETCH(double, progress);
    QCOMPARE(EpgEntry({ {}, start, end }).progressAt(now), progress);
}

// The end belongs to the next programme: when one ends at 2000 and another starts there, just one
// of them is live at 2000.
void TestModels::epgLiveIsStartInclusiveEndExclusive()
{
    const EpgEntry entry { u"Haber"_s, 1000, 2000 };
    QVERIFY(entry.isLiveAt(1000));
    QVERIFY(entry.isLiveAt(1999));
    QVERIFY(!entry.isLiveAt(2000));
    QVERIFY(!entry.isLiveAt(999));
}

void TestModels::accountExpired_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<qint64>("expiresAt"); // 0: no end date
    QTest::addColumn<bool>("expired");
    // The slot passes the same instant as a literal of its own. Change both together, or the rows
    // one millisecond to either side lose their meaning.
    const qint64 now = 1'700'000'000'000;
    QTest::addRow("expired status in capitals, future date") << u"EXPIRED"_s << now + 86400000 << true;
    QTest::addRow("active without end") << u"Active"_s << 0LL << false;
    QTest::addRow("active with past end") << u"Active"_s << now - 1 << true;
    QTest::addRow("active with future end") << u"Active"_s << now + 1 << false;
}

void TestModels::accountExpired()
{
    QFETCH(QString, status);
    QFETCH(qint64, expiresAt);
    QFETCH(bool, expired);
    AccountInfo account;
    account.status = status;
    // Zero has to leave the date unset. Stored as a date it would lie in 1970, and the active
    // account without an end would count as expired.
    if (expiresAt)
        account.expiresAt = expiresAt;
    QCOMPARE(account.expiredAt(1'700'000'000'000), expired);
}

void TestModels::seriesYear_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("releaseYear");
    QTest::addColumn<int>("year");
    // The two years differ so that the row shows which source wins: 2017 from the title, not 2019
    // from the field.
    QTest::addRow("year in the title wins") << QByteArray("Dark (2017)") << 2019 << 2017;
    QTest::addRow("release year otherwise") << QByteArray("Dark") << 2019 << 2019;
}

void TestModels::seriesYear()
{
    QFETCH(QByteArray, name);
    QFETCH(int, releaseYear);
    QFETCH(int, year);
    TextPool pool;
    Series::Fields fields;
    fields.seriesId = 9;
    fields.name = Text(std::string_view(name.constData(), name.size()));
    fields.releaseYear = releaseYear;
    const Series series(fields, &pool);
    QCOMPARE(series.year(), std::optional<int>(year));
    QCOMPARE(series.id(), u"s9"_s);
    QCOMPARE(series.number(), 0);
}

void TestModels::ratingAbsentWhenNotPositive_data()
{
    QTest::addColumn<double>("rating");
    QTest::addColumn<bool>("present");
    QTest::addRow("positive") << 7.5 << true;
    // Zero and negative numbers stand for "not rated" and must come out as no value, so that
    // nobody is shown a rating of 0.
    QTest::addRow("zero") << 0.0 << false;
    QTest::addRow("negative") << -1.0 << false;
}

void TestModels::ratingAbsentWhenNotPositive()
{
    QFETCH(double, rating);
    QFETCH(bool, present);
    TextPool pool;
    Movie::Fields fields;
    fields.rating = rating;
    QCOMPARE(Movie(fields, &pool).rating().has_value(), present);
}

QTEST_GUILESS_MAIN(TestModels)
#include "test_models.moc"
