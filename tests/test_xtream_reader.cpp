// The Xtream answer readers on bodies: value conversions, the catalogue
// rules, details and guide, the list reading rule, and bodies that are
// malformed or hostile.

#include "xtream_test_helpers.h"

#include "core/errors.h"
#include "services/xtream_reader.h"

#include <QFile>
#include <QTest>

#include <ctime>
#include <functional>

using namespace orvia;
using namespace orvia::testing;
using namespace orvia::xtream;
using namespace Qt::StringLiterals;

namespace {

QString str(const std::optional<QString>& text)
{
    return text ? *text : u"<none>"_s;
}

// Same marker for numbers. QString::number uses its default format, so a double 9.0 is printed as
// "9" and the expected texts must be spelled that way.
template <class T> QString num(const std::optional<T>& value)
{
    return value ? QString::number(*value) : u"<none>"_s;
}

// Compares addresses, not contents: an equal text held in another buffer fails. This is how the
// tests prove that a text is a view into the catalogue's own bytes. The end check uses <= because
// a view may stop exactly at the last byte.
bool inside(Text text, const QByteArray& bytes)
{
    return text.data() >= bytes.constData() && text.data() + text.size() <= bytes.constData() + bytes.size();
}

// The message of the XtreamException the call raises; empty when it raises
// none; "other" for any other error.
QString failureOf(const std::function<void()>& call)
{
    // The specific handler has to stand before the catch-all, or each failure would come back as
    // "other". Exceptions derived from XtreamException land in the first handler too, so the
    // result tells messages apart but not types.
    try {
        call();
    } catch (const XtreamException& error) {
        return error.message();
    } catch (...) {
        return u"other"_s;
    }
    return QString();
}

// Expected message for a body that cannot be read as JSON, whichever reader gets it.
const QString Invalid = u"Sunucu geçersiz yanıt verdi"_s;
// Expected message for an expired account whose end date is unknown; expiredMessageUsesLocalDate
// ties it to expiredAccountMessage(std::nullopt).
const QString ExpiredNoDate
    = u"Liste sağlayıcısı erişime izin vermiyor. Hesabının süresi dolmuş olabilir; liste sağlayıcınla görüş."_s;

// Id 11 is listed but no expected movie belongs to it, so movies() can show that an unused
// category is left out.
const QList<ListedCategory> VodCategories { { u"10"_s, u"Aksiyon"_s }, { u"11"_s, u"Boş"_s } };

// One movie whose field `key` holds the JSON `value`.
Catalog<Movie> movieWith(const QByteArray& key, const QByteArray& value)
{
    // `value` goes into the body as raw JSON, so a text must bring its own quotes. The id and name
    // around it are valid, which leaves the tested field as the only thing that can change the
    // result.
    QByteArray body = "[{\"stream_id\":1,\"name\":\"Film\",\"" + key + "\":" + value + "}]";
    // These two keys are already in the default body. The body is built anew so that the key
    // occurs once: "stream_id" with 42 gives [{"stream_id":42,"name":"Film"}].
    if (key == "stream_id" || key == "name")
        body = "[{\"" + key + "\":" + value + (key == "name" ? ",\"stream_id\":1" : ",\"name\":\"Film\"")
            + "}]";
    return readMovies(body, VodCategories);
}

// Live counterpart of movieWith, without its special case: `key` must not be "stream_id" or
// "name", which the body already holds.
Catalog<Channel> channelWith(const QByteArray& key, const QByteArray& value)
{
    return readLiveStreams("[{\"stream_id\":1,\"name\":\"Kanal\",\"" + key + "\":" + value + "}]", {},
        { "http://h/live/u/p/", "m3u8" });
}

LiveAddress testAddress()
{
    return { "http://h:8080/live/user/pass/", "m3u8" };
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row; the column names and types there must match the
// QFETCH lines. A slot without a table runs once.
class TestXtreamReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the first test. The setting holds for the whole process, and
    // expiredMessageUsesLocalDate depends on it.
    void initTestCase()
    {
        // End dates are shown in local time: a zone east of UTC makes a slip visible.
        qputenv("TZ", "Europe/Istanbul");
        // Makes the C library take over the TZ value just set.
        tzset();
    }

    // ---- value conversions ----

    void integerOf_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("streamId");
        QTest::newRow("number") << QByteArray("42") << u"42"_s;
        QTest::newRow("text") << QByteArray(R"("42")") << u"42"_s;
        QTest::newRow("text with spaces") << QByteArray(R"(" 42 ")") << u"42"_s;
        // The raw literal passes the escapes on to the reader, so the no-break space and the byte
        // order mark appear only after unescaping. Trimming must therefore come after it and cover
        // more than ASCII blanks.
        QTest::newRow("text with unicode spaces") << QByteArray(R"("\u00a042\ufeff")") << u"42"_s;
        // JSON allows no leading plus in a number, so this form can only arrive as text.
        QTest::newRow("plus sign") << QByteArray(R"("+7")") << u"7"_s;
        QTest::newRow("negative") << QByteArray("-3") << u"-3"_s;
        QTest::newRow("escaped digits") << QByteArray(R"("\u0034\u0032")") << u"42"_s;
        // The spelling decides, not the value: 4.0 and, in the next row, 1e3 are whole numbers but
        // are not written as integers.
        QTest::newRow("decimal number") << QByteArray("4.0") << u"<none>"_s;
        QTest::newRow("exponent") << QByteArray("1e3") << u"<none>"_s;
        QTest::newRow("decimal text") << QByteArray(R"("4.5")") << u"<none>"_s;
        QTest::newRow("letters") << QByteArray(R"("12a")") << u"<none>"_s;
        QTest::newRow("empty text") << QByteArray(R"("")") << u"<none>"_s;
        QTest::newRow("boolean") << QByteArray("true") << u"<none>"_s;
        QTest::newRow("null") << QByteArray("null") << u"<none>"_s;
        QTest::newRow("array") << QByteArray("[1]") << u"<none>"_s;
        // The largest signed 64-bit value is still read exactly. The next row is one higher and
        // must give no id instead of a wrapped or capped one.
        QTest::newRow("largest") << QByteArray("9223372036854775807") << u"9223372036854775807"_s;
        QTest::newRow("overflow") << QByteArray(R"("9223372036854775808")") << u"<none>"_s;
    }

    // The conversion is tested through readMovies, so it also covers the effect of a bad id on the
    // list.
    void integerOf()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, streamId);
        const Catalog<Movie> catalog = movieWith("stream_id", value);
        // front() on an empty list is undefined, and a dropped entry leaves the list empty; the
        // emptiness test has to come first.
        QCOMPARE(catalog.items().empty() ? u"<none>"_s : QString::number(catalog.items().front().streamId()),
            streamId);
    }

    void textOf_data()
    {
        // Raw JSON for "category_id" and the text it becomes. Numbers, booleans and nested values
        // are turned into text and do not fail.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("categoryId");
        QTest::newRow("text") << QByteArray(R"("12")") << u"12"_s;
        QTest::newRow("integer") << QByteArray("12") << u"12"_s;
        // The integer zero loses its sign, while 100.0 two rows down keeps its decimals as
        // written.
        QTest::newRow("negative zero") << QByteArray("-0") << u"0"_s;
        QTest::newRow("decimal") << QByteArray("7.5") << u"7.5"_s;
        QTest::newRow("whole decimal") << QByteArray("100.0") << u"100.0"_s;
        QTest::newRow("boolean") << QByteArray("true") << u"true"_s;
        QTest::newRow("null") << QByteArray("null") << QString(u""_s);
        // A nested value becomes its own JSON text, including the blank after the colon.
        QTest::newRow("object") << QByteArray(R"({"a": 1})") << u"{\"a\": 1}"_s;
        QTest::newRow("escaped slash") << QByteArray(R"("a\/b")") << u"a/b"_s;
        // The last two escapes form a surrogate pair and must be joined into one character;
        // converted one by one they would give two invalid halves.
        QTest::newRow("unicode escape") << QByteArray(R"("\u00c7ocuk \ud83d\ude00")") << u"Çocuk 😀"_s;
        // Half a pair becomes one replacement character, and the "b" behind it survives.
        QTest::newRow("lone surrogate") << QByteArray(R"("a\ud800b")") << u"a\uFFFDb"_s;
        // Ids keep their blanks, unlike optional texts such as the director, which are trimmed.
        QTest::newRow("not trimmed") << QByteArray(R"(" 5 ")") << u" 5 "_s;
    }

    void textOf()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, categoryId);
        const Catalog<Movie> catalog = movieWith("category_id", value);
        // Stops the test before front() is called on an empty list.
        QCOMPARE(catalog.items().size(), std::size_t(1));
        QCOMPARE(str(catalog.items().front().categoryId()), categoryId);
    }

    void timeOf_data()
    {
        // The server sends seconds and the readers return milliseconds: 1700000000 becomes
        // 1700000000000. In the "huge" row the product would not fit 64 bits, so the expected
        // 9223372036854774000 is a limited value that still does.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("channelAdded");
        QTest::addColumn<QString>("movieAdded");
        QTest::newRow("seconds as text")
            << QByteArray(R"("1700000000")") << u"1700000000000"_s << u"1700000000000"_s;
        QTest::newRow("seconds as number")
            << QByteArray("1700000000") << u"1700000000000"_s << u"1700000000000"_s;
        // A movie keeps any integer, a live channel needs at least one second.
        QTest::newRow("zero") << QByteArray("0") << u"<none>"_s << u"0"_s;
        // The movie rule has no lower bound: -5 seconds becomes -5000 milliseconds. The channel
        // rule drops the same value.
        QTest::newRow("negative") << QByteArray(R"("-5")") << u"<none>"_s << u"-5000"_s;
        QTest::newRow("words") << QByteArray(R"("soon")") << u"<none>"_s << u"<none>"_s;
        QTest::newRow("null") << QByteArray("null") << u"<none>"_s << u"<none>"_s;
        // Far outside any date, but no overflow.
        QTest::newRow("huge") << QByteArray("9223372036854775807") << u"9223372036854774000"_s
                              << u"9223372036854774000"_s;
    }

    // Sends one value through both readers, because their lower bounds differ.
    void timeOf()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, channelAdded);
        QFETCH(QString, movieAdded);
        // The catalogue is a temporary that lives until the end of this statement, and num() has
        // made its own text by then. Keeping only the channel in a variable would leave it without
        // the catalogue it came from.
        QCOMPARE(num(channelWith("added", value).items().front().added()), channelAdded);
        QCOMPARE(num(movieWith("added", value).items().front().added()), movieAdded);
    }

    void pictureOf_data()
    {
        // One "stream_icon" value with two expectations: the movie poster and the live logo follow
        // different trimming rules.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("poster");
        QTest::addColumn<QString>("liveLogo");
        QTest::newRow("plain") << QByteArray("\"http://a/b.jpg\"") << u"http://a/b.jpg"_s
                               << u"http://a/b.jpg"_s;
        QTest::newRow("escaped slashes")
            << QByteArray(R"("https:\/\/a\/b.jpg")") << u"https://a/b.jpg"_s << u"https://a/b.jpg"_s;
        // Posters are trimmed first; live logos are taken as they come.
        QTest::newRow("spaces around")
            << QByteArray("\" http://a/b.jpg \"") << u"http://a/b.jpg"_s << u"<none>"_s;
        // Only the start of a logo is checked. A trailing blank therefore stays in the logo,
        // whereas the leading blank in the row above hides the scheme and the logo is dropped.
        QTest::newRow("trailing space")
            << QByteArray("\"http://a/b.jpg \"") << u"http://a/b.jpg"_s << u"http://a/b.jpg "_s;
        // A picture needs a full http or https address; a bare file name or another scheme counts
        // as no picture.
        QTest::newRow("relative") << QByteArray(R"("b.jpg")") << u"<none>"_s << u"<none>"_s;
        QTest::newRow("other scheme") << QByteArray("\"ftp://a/b.jpg\"") << u"<none>"_s << u"<none>"_s;
        QTest::newRow("empty") << QByteArray(R"("")") << u"<none>"_s << u"<none>"_s;
        QTest::newRow("number") << QByteArray("5") << u"<none>"_s << u"<none>"_s;
        QTest::newRow("null") << QByteArray("null") << u"<none>"_s << u"<none>"_s;
    }

    // As in timeOf, both catalogues are temporaries, and str() copies the text out before they go.
    void pictureOf()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, poster);
        QFETCH(QString, liveLogo);
        QCOMPARE(str(movieWith("stream_icon", value).items().front().poster()), poster);
        QCOMPARE(str(channelWith("stream_icon", value).items().front().logo()), liveLogo);
    }

    void ratingOf_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("rating");
        QTest::newRow("number") << QByteArray("7.5") << u"7.5"_s;
        QTest::newRow("text") << QByteArray(R"("7.5")") << u"7.5"_s;
        QTest::newRow("text with spaces") << QByteArray(R"(" 8 ")") << u"8"_s;
        // Zero and, in the next row, -1 are read as "not rated", so neither is shown as a score.
        QTest::newRow("zero") << QByteArray("0") << u"<none>"_s;
        QTest::newRow("minus one") << QByteArray(R"("-1")") << u"<none>"_s;
        // The decimal sign is a point whatever the locale; a comma does not cut the value to 7 but
        // voids it.
        QTest::newRow("decimal comma") << QByteArray(R"("7,5")") << u"<none>"_s;
        QTest::newRow("words") << QByteArray(R"("good")") << u"<none>"_s;
        // Common number parsers accept "nan" as a value, and it must not get through as a rating.
        QTest::newRow("not a number") << QByteArray(R"("nan")") << u"<none>"_s;
        QTest::newRow("empty") << QByteArray(R"("")") << u"<none>"_s;
        QTest::newRow("array") << QByteArray("[7]") << u"<none>"_s;
    }

    void ratingOf()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, rating);
        QCOMPARE(num(movieWith("rating", value).items().front().rating()), rating);
    }

    void secondsAndOptionalText_data()
    {
        // Each row tests two independent fields of the movie details at once: the duration in
        // seconds and the director as an optional text.
        QTest::addColumn<QByteArray>("duration");
        QTest::addColumn<QByteArray>("director");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QString>("directorText");
        QTest::newRow("number and text")
            << QByteArray("5400") << QByteArray(R"("  Nuri Bilge  ")") << u"5400"_s << u"Nuri Bilge"_s;
        // The duration may come as text. A director made of blanks is empty after trimming and so
        // counts as absent.
        QTest::newRow("text and blank")
            << QByteArray(R"("5400")") << QByteArray(R"("   ")") << u"5400"_s << u"<none>"_s;
        // A zero duration means unknown, like the negative one in the last row.
        QTest::newRow("zero and empty")
            << QByteArray("0") << QByteArray(R"("")") << u"<none>"_s << u"<none>"_s;
        QTest::newRow("words and null")
            << QByteArray(R"("2h")") << QByteArray("null") << u"<none>"_s << u"<none>"_s;
        // A number is accepted as an optional text and keeps its digits.
        QTest::newRow("negative and number")
            << QByteArray("-60") << QByteArray("12") << u"<none>"_s << u"12"_s;
    }

    void secondsAndOptionalText()
    {
        QFETCH(QByteArray, duration);
        QFETCH(QByteArray, director);
        QFETCH(QString, seconds);
        QFETCH(QString, directorText);
        // The first row gives {"info":{"duration_secs":5400,"director":"  Nuri Bilge  "}}. The
        // second argument is the movie's own poster, not needed here.
        const MovieInfo info = readMovieInfo(
            R"({"info":{"duration_secs":)" + duration + R"(,"director":)" + director + "}}", std::nullopt);
        QCOMPARE(info.duration ? QString::number(info.duration->count()) : u"<none>"_s, seconds);
        QCOMPARE(str(info.director), directorText);
    }

    // ---- catalogues ----

    void categories()
    {
        // The expected list is compared by position, so it fixes the order of the categories as
        // well as their ids and names.
        const QList<ListedCategory> categories = readCategories(fixture("get_live_categories.json"));
        const QList<ListedCategory> expected {
            { u"1"_s, u"TR | ULUSAL HD"_s }, // repeated id: the later name, the first place
            { u"2"_s, u"TR | SPOR"_s },
            { u"3"_s, u"BOŞ KATEGORİ"_s },
            { u"null"_s, u"ADI YOK"_s },
            { u"7"_s, u"Kategori"_s },
        };
        QCOMPARE(categories, expected);
    }

    void liveStreams()
    {
        // The category answer is read first because readLiveStreams needs the list to name and
        // order its groups.
        const Catalog<Channel> catalog = readLiveStreams(fixture("get_live_streams.json"),
            readCategories(fixture("get_live_categories.json")), testAddress());
        // Each channel is flattened into one line, so a single comparison covers all of its tested
        // fields and the order of the list.
        QStringList channels;
        for (const Channel& c : catalog.items()) {
            channels << u"%1|%2|%3|%4|%5|%6|%7"_s.arg(c.id())
                            .arg(c.number())
                            .arg(str(c.name()), str(c.logo()), str(c.categoryId()), str(c.url()),
                                num(c.added()));
        }
        // Numbers need be neither unique nor equal to the place in the list: x103 is second but
        // has 3, x104 shares that 3, and x107 is fifth but has 7. The id is "x" followed by the
        // stream id.
        const QStringList expected {
            u"x101|1|TR: TRT 1 HD|http://logo.example/trt1.png|1|http://h:8080/live/user/pass/101.m3u8|1700000000000"_s,
            // the separator row and the entry without a stream id are skipped and not counted
            u"x103|3|beIN SPORTS 1|<none>|2|http://h:8080/live/user/pass/103.m3u8|<none>"_s,
            u"x104|3|Kanal Yok Numara|<none>|2|http://h:8080/live/user/pass/104.m3u8|<none>"_s,
            u"x106|4|Kanal 4|<none>|99|http://h:8080/live/user/pass/106.m3u8|<none>"_s,
            u"x107|7|TÜRKİYE HABER|<none>||http://h:8080/live/user/pass/107.m3u8|<none>"_s,
        };
        QCOMPARE(channels, expected);
        QCOMPARE(catalog.items().front().streamId(), std::optional<qint64>(101));

        // Each line is id, name and count. The counts 1, 2, 1 and 1 add up to the five channels
        // above, so a channel with an unknown category still belongs to a group. Two groups may
        // share the name "Diğer" because the id keeps them apart.
        QStringList categories;
        for (const Category& c : catalog.categories())
            categories << u"%1:%2:%3"_s.arg(c.id(), c.name()).arg(c.count());
        // Listed categories without channels are left out; unknown ids become "Diğer".
        QCOMPARE(categories,
            (QStringList { u"1:TR | ULUSAL HD:1"_s, u"2:TR | SPOR:2"_s, u"99:Diğer:1"_s, u":Diğer:1"_s }));
    }

    void movies()
    {
        // The second argument supplies the category names; id 44 is not in it and gets the
        // fallback name below.
        const Catalog<Movie> catalog = readMovies(fixture("get_vod_streams.json"), VodCategories);
        QStringList movies;
        for (const Movie& m : catalog.items()) {
            movies << u"%1|%2|%3|%4|%5|%6|%7"_s.arg(m.id(), str(m.name()), str(m.poster()), num(m.rating()),
                str(m.categoryId()), str(m.extension()), num(m.added()));
        }
        // The names are as received, with country prefix, year and quality; the cleaned forms are
        // checked further down. The "0" of m2002 is the movie rule for times, which keeps zero.
        const QStringList expected {
            u"m2001|TR: Kurtlar Vadisi Pusu (2007)|https://image.tmdb.org/t/p/w600/abc.jpg|7.5|10|mkv|1617123456000"_s,
            u"m2002|The Matrix 1999 4K|<none>|<none>|10|mp4|0"_s,
            u"m2005|Dune - 2021|<none>|<none>|44|mp4|<none>"_s,
        };
        QCOMPARE(movies, expected);
        QStringList categories;
        for (const Category& c : catalog.categories())
            categories << u"%1:%2:%3"_s.arg(c.id(), c.name()).arg(c.count());
        // Id 11 from VodCategories has no movie and is missing here. The counts 2 and 1 cover the
        // three movies.
        QCOMPARE(categories, (QStringList { u"10:Aksiyon:2"_s, u"44:Diğer:1"_s }));

        // Derived before handing over; every text stays in the body, escaped ones unescaped there.
        const Movie& first = catalog.items().front();
        // "TR: Kurtlar Vadisi Pusu (2007)" loses its prefix and its bracketed year. The year is
        // offered separately, and the search key is the cleaned name in lower case.
        QCOMPARE(str(first.displayName()), u"Kurtlar Vadisi Pusu"_s);
        QCOMPARE(first.year(), std::optional<int>(2007));
        QCOMPARE(str(first.searchKey()), u"kurtlar vadisi pusu"_s);
        // Names and posters are views into the bytes the catalogue holds, so they are valid only
        // as long as those bytes are.
        QVERIFY(inside(first.name(), catalog.data().source));
        QVERIFY(inside(first.poster(), catalog.data().source));
        // Year and quality are also found without brackets: "The Matrix 1999 4K" becomes "The
        // Matrix" with the quality "4K".
        QCOMPARE(str(catalog.items()[1].displayName()), u"The Matrix"_s);
        QCOMPARE(str(catalog.items()[1].quality()), u"4K"_s);
    }

    void series()
    {
        // Only category 20 is listed. The second series has category 21, which has to get a group
        // of its own.
        const Catalog<Series> catalog = readSeries(fixture("get_series.json"), { { u"20"_s, u"Tarih"_s } });
        QStringList series;
        for (const Series& s : catalog.items()) {
            series << u"%1|%2|%3|%4|%5|%6|%7|%8|%9"_s
                          .arg(s.id(), str(s.name()), str(s.cover()), num(s.rating()), str(s.plot()),
                              str(s.genre()), num(s.releaseYear()), str(s.categoryId()))
                          .arg(num(s.lastModified()));
        }
        // Series ids start with "s", as channel ids start with "x" and movie ids with "m", so
        // equal server numbers of different kinds do not clash.
        const QStringList expected {
            // "releaseDate" wins over "release_date"
            u"s301|TR: Diriliş Ertuğrul|http://img.example/dirilis.jpg|8.1|Osmanlı kuruluşu.|Tarih, Dram|2014|20|1690000000000"_s,
            u"s302|Breaking Bad (2008)|<none>|9|<none>|<none>|2008|21|<none>"_s,
        };
        QCOMPARE(series, expected);
        QCOMPARE(catalog.items()[1].year(), std::optional<int>(2008));
        QCOMPARE(catalog.categories().size(), std::size_t(2));
        // The group for the unlisted id 21 comes after the listed one.
        QCOMPARE(catalog.categories()[1].name(), u"Diğer"_s);
    }

    void releaseYear_data()
    {
        // Raw JSON members without a leading comma; releaseYear() adds it. An empty value stands
        // for a series with no date field.
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("year");
        QTest::newRow("date") << QByteArray(R"("releaseDate":"2019-05-01")") << u"2019"_s;
        // Blanks around the year are ignored, and a plain year needs no month or day.
        QTest::newRow("year only") << QByteArray(R"("releaseDate":" 2019 ")") << u"2019"_s;
        QTest::newRow("number") << QByteArray(R"("releaseDate":2019)") << u"2019"_s;
        QTest::newRow("old key") << QByteArray(R"("release_date":"2001-01-01")") << u"2001"_s;
        // A null "releaseDate" counts as missing, so the older key is used. In the next row an
        // empty text counts as present and blocks the older key.
        QTest::newRow("null falls back")
            << QByteArray(R"("releaseDate":null,"release_date":"2001")") << u"2001"_s;
        QTest::newRow("empty does not fall back")
            << QByteArray(R"("releaseDate":"","release_date":"2001")") << u"<none>"_s;
        QTest::newRow("words") << QByteArray(R"("releaseDate":"yakında")") << u"<none>"_s;
        QTest::newRow("none") << QByteArray() << u"<none>"_s;
    }

    void releaseYear()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QString, year);
        // The comma depends on `fields`: a fixed one would leave a trailing comma in the "none"
        // row, and the body would no longer be valid JSON.
        const QByteArray body
            = R"([{"series_id":1,"name":"Dizi")" + (fields.isEmpty() ? "" : "," + fields) + "}]";
        QCOMPARE(num(readSeries(body, {}).items().front().releaseYear()), year);
    }

    // ---- the list reading rule and bad bodies ----

    void listReading_data()
    {
        // An empty `failure` means that no reader may throw. `movies` is the number of entries
        // readMovies must return, 0 for each failing body.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("movies");
        // A server that answers a list request with the account object is refusing the list, so
        // this is an error. The next two rows show that it takes a "user_info" that is itself an
        // object; other objects are just empty lists.
        QTest::newRow("account object")
            << QByteArray(R"({"user_info":{"auth":0},"server_info":{}})") << ExpiredNoDate << 0;
        QTest::newRow("user_info not an object") << QByteArray(R"({"user_info":"no"})") << QString() << 0;
        QTest::newRow("other object") << QByteArray(R"({"error":"no list"})") << QString() << 0;
        QTest::newRow("text") << QByteArray(R"("nothing")") << QString() << 0;
        QTest::newRow("number") << QByteArray("0") << QString() << 0;
        QTest::newRow("null") << QByteArray("null") << QString() << 0;
        QTest::newRow("empty list") << QByteArray("[]") << QString() << 0;
        // Only objects directly in the list count. The movie inside the inner list is not picked
        // up, which leaves "Y" as the one result.
        QTest::newRow("elements of every kind")
            << QByteArray(R"([1,"a",null,[{"stream_id":1,"name":"X"}],{"stream_id":2,"name":"Y"}])")
            << QString() << 1;
        // An empty or blank body is an error, unlike the valid but empty list above, so a failed
        // transfer is not shown as an empty catalogue.
        QTest::newRow("empty body") << QByteArray() << Invalid << 0;
        QTest::newRow("blank body") << QByteArray(" \r\n ") << Invalid << 0;
        QTest::newRow("html") << QByteArray("<html><body>Bakımdayız</body></html>") << Invalid << 0;
        // The first entry is complete, yet nothing is returned: a cut-off body fails as a whole
        // instead of giving a shortened list.
        QTest::newRow("truncated") << QByteArray("[{\"stream_id\":1,\"name\":\"X\"},{\"stream_id\":2,\"na")
                                   << Invalid << 0;
        QTest::newRow("missing comma") << QByteArray(R"([{"stream_id":1} {"stream_id":2}])") << Invalid << 0;
        // The list itself is complete here. The reader has to look past its end to notice the
        // extra bracket.
        QTest::newRow("trailing content") << QByteArray(R"([{"stream_id":1,"name":"X"}] ])") << Invalid << 0;
        QTest::newRow("trailing words") << QByteArray(R"([] nope)") << Invalid << 0;
        QTest::newRow("bad literal root") << QByteArray("tru") << Invalid << 0;
        // Values are validated where they are read; every reader reads "category_id".
        QTest::newRow("bad literal in a used field")
            << QByteArray(R"([{"stream_id":1,"name":"X","category_id":nul}])") << Invalid << 0;
        // JSON forbids leading zeros, so 01 must not be read as 1.
        QTest::newRow("bad number in a used field")
            << QByteArray(R"([{"stream_id":1,"name":"X","category_id":01}])") << Invalid << 0;
        // Both ids are present so that the entry suits the movie, live and series readers alike.
        QTest::newRow("bad escape") << QByteArray(
            R"([{"stream_id":1,"series_id":1,"name":"X","category_id":"a\x"}])")
                                    << Invalid << 0;
        QTest::newRow("short unicode escape")
            << QByteArray(R"([{"stream_id":1,"series_id":1,"name":"X","category_id":"a\u12"}])") << Invalid
            << 0;
        // Without its closing quote the string swallows the end of the entry and of the list.
        QTest::newRow("unclosed string") << QByteArray("[{\"stream_id\":1,\"name\":\"a}]") << Invalid << 0;
        // One closing bracket is missing out of 5000, so the depth has to be counted exactly.
        QTest::newRow("unbalanced nesting")
            << QByteArray(QByteArray(5000, '[') + QByteArray(4999, ']')) << Invalid << 0;
    }

    // Sends the same body through all four list readers and expects the same message from each.
    void listReading()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        QFETCH(int, movies);
        QCOMPARE(failureOf([&] { (void)readCategories(body); }), failure);
        // Declared outside the lambda so that it can be checked afterwards. When readMovies
        // throws, nothing is assigned and the catalogue stays empty, which fits the 0 in the
        // failing rows.
        Catalog<Movie> catalog;
        QCOMPARE(failureOf([&] { catalog = readMovies(body, {}); }), failure);
        QCOMPARE(int(catalog.items().size()), movies);
        QCOMPARE(failureOf([&] { (void)readLiveStreams(body, {}, testAddress()); }), failure);
        QCOMPARE(failureOf([&] { (void)readSeries(body, {}); }), failure);
    }

    // failureOf sees only the message; this test also fixes the exception type, which callers can
    // catch on its own. The login is accepted here (auth 1), so the refusal does not depend on
    // "auth".
    void accountObjectIsAnExpiredAccount()
    {
        try {
            (void)readLiveStreams(R"({"user_info":{"auth":1,"status":"Expired"}})", {}, testAddress());
            // Reached only if the reader returns without throwing.
            QFAIL("no error");
        } catch (const ListExpiredException& error) {
            QCOMPARE(error.message(), ExpiredNoDate);
        }
    }

    void malformedUtf8IsReplaced()
    {
        // The byte \xff cannot occur in UTF-8, and \xc3 opens a two-byte character that the quote
        // cuts short. Each becomes one U+FFFD, and the quote must still end the string. In the C++
        // literal a hex escape runs on over hex digits, so mind the character that follows it.
        const Catalog<Movie> catalog
            = readMovies("[{\"stream_id\":1,\"name\":\"Kurtlar \xff Vadisi\xc3\"}]", {});
        QCOMPARE(catalog.items().size(), std::size_t(1));
        QCOMPARE(str(catalog.items().front().name()), u"Kurtlar \uFFFD Vadisi\uFFFD"_s);
        QVERIFY(inside(catalog.items().front().name(), catalog.data().source));
    }

    void hostileBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("names");
        // 200000 levels, balanced and therefore valid. A reader that calls itself once per level
        // would risk running out of stack.
        const QByteArray deep = QByteArray(200000, '[') + QByteArray(200000, ']');
        // The deep value sits in a field the reader does not use. It has to be skipped to its
        // exact end, or "B" would be lost.
        QTest::newRow("deep nesting inside an entry") << QByteArray(
            R"([{"stream_id":1,"name":"A","extra":)" + deep + R"(},{"stream_id":2,"name":"B"}])")
                                                      << QStringList { u"A"_s, u"B"_s };
        // Valid JSON whose only element is another list, so there is no movie and no error.
        QTest::newRow("deep nesting as the list") << deep << QStringList();
        // In a used field the nested value becomes its whole JSON text, all 400000 brackets.
        QTest::newRow("deep nesting in a used field")
            << QByteArray(R"([{"stream_id":1,"name":)" + deep + "}]")
            << QStringList { QString::fromLatin1(deep) };
        // The first two entries have no readable id and are dropped, as are the elements that are
        // not objects. The third has a valid id and is kept: its odd name becomes JSON text, and
        // its other wrong types do not remove it.
        QTest::newRow("wrong types everywhere")
            << QByteArray(R"([{"stream_id":{"a":1},"name":["x"]},{"stream_id":[1],"name":"Y"},)"
                          R"({"stream_id":3,"name":{"n":1},"category_id":[1,2],"stream_icon":{"u":"http"},)"
                          R"("rating":[7],"added":{},"container_extension":[]},"movie",17,null,true])")
            << QStringList { u"{\"n\":1}"_s };
        // Keys must match in full: "stream_idx" and "names" are longer than the used keys, "nam"
        // is shorter.
        QTest::newRow("keys that only start like used ones")
            << QByteArray(R"([{"stream_idx":1,"stream_id":4,"names":"no","name":"Z","nam":"no"}])")
            << QStringList { u"Z"_s };
    }

    void hostileBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, names);
        const Catalog<Movie> catalog = readMovies(body, {});
        QStringList read;
        for (const Movie& movie : catalog.items())
            read << str(movie.name());
        QCOMPARE(read, names);
    }

    // Covers large texts with and without escapes, since the two kinds differ in length once they
    // are read.
    void hugeStrings()
    {
        const QByteArray name(8 * 1024 * 1024, 'A');
        // 2 MiB of "B" are 1048576 pairs, and each pair turns into a six-character escape, 6 MiB
        // in all.
        const QByteArray escaped = QByteArray(2 * 1024 * 1024, 'B').replace("BB", "\\u00c7");
        const QByteArray body
            = "[{\"stream_id\":1,\"name\":\"" + name + R"(","category_id":")" + escaped + "\"}]";
        const Catalog<Movie> catalog = readMovies(body, {});
        QCOMPARE(catalog.items().size(), std::size_t(1));
        QCOMPARE(catalog.items().front().name().size(), std::size_t(name.size()));
        // Sizes are in UTF-8 bytes. Each six-byte escape becomes a "Ç" of two bytes, so 6291456 /
        // 6 * 2 = 2097152.
        QCOMPARE(catalog.items().front().categoryId().size(), std::size_t(escaped.size()) / 6 * 2);
        QVERIFY(!catalog.items().front().searchKey().isEmpty());
    }

    // ---- account ----

    void account()
    {
        // Covers a complete account. expired() is left to accountRules, whose rows do not depend
        // on the day the test runs.
        const AccountInfo account = readAccount(fixture("account.json"));
        QCOMPARE(account.status, u"Active"_s);
        QCOMPARE(account.expiresAt, std::optional<EpochMs>(1893456000000));
        QCOMPARE(account.maxConnections, std::optional<int>(2));
        QCOMPARE(account.activeConnections, std::optional<int>(1));
        QCOMPARE(account.isTrial, false);
    }

    void accountRules_data()
    {
        // `userInfo` is the raw JSON of the "user_info" object. A row sets either a failure or a
        // summary; the summary is compared only when no failure is expected.
        QTest::addColumn<QByteArray>("userInfo");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("summary"); // status|expiresAt|max|active|trial|expired
        const QString refused = u"Kullanıcı adı veya şifre hatalı"_s;
        const QString closed = u"Liste hesabın sağlayıcı tarafından kapatılmış. Liste sağlayıcınla görüş."_s;
        // "auth" may be the text "1". A missing status is read as "Active", and the other missing
        // fields stay absent.
        QTest::newRow("minimal") << QByteArray(R"({"auth":"1"})") << QString()
                                 << u"Active|<none>|<none>|<none>|false|false"_s;
        QTest::newRow("auth zero") << QByteArray(R"({"auth":0})") << refused << QString();
        // Only the integer 1 grants access; true is not converted. In the next row an "Active"
        // status does not make up for a missing "auth".
        QTest::newRow("auth true") << QByteArray(R"({"auth":true})") << refused << QString();
        QTest::newRow("auth missing") << QByteArray(R"({"status":"Active"})") << refused << QString();
        // A banned or disabled account is an error even with auth 1. The upper-case status in the
        // next row must be recognised as well.
        QTest::newRow("banned") << QByteArray(R"({"auth":1,"status":"Banned"})") << closed << QString();
        QTest::newRow("disabled") << QByteArray(R"({"auth":1,"status":"DISABLED"})") << closed << QString();
        // Expiry, unlike a ban, does not throw here: the account is returned with its status
        // spelled as received, and expired() reports it.
        QTest::newRow("expired by status") << QByteArray(R"({"auth":1,"status":"EXPIRED"})") << QString()
                                           << u"EXPIRED|<none>|<none>|<none>|false|true"_s;
        // Zero is a real end date, long past, and not a sign for "no end"; that is why expired()
        // is true although the status is still "Active".
        QTest::newRow("end at the epoch") << QByteArray(R"({"auth":1,"exp_date":"0"})") << QString()
                                          << u"Active|0|<none>|<none>|false|true"_s;
        // An end date that is no number means no known end, so the account does not count as
        // expired.
        QTest::newRow("end as words") << QByteArray(R"({"auth":1,"exp_date":"unlimited","status":null})")
                                      << QString() << u"Active|<none>|<none>|<none>|false|false"_s;
        QTest::newRow("numbers as numbers")
            << QByteArray(R"({"auth":1,"max_connections":3,"active_cons":0,"is_trial":1})") << QString()
            << u"Active|<none>|3|0|true|false"_s;
        // 99999999999 does not fit an int. The limit is then absent instead of a cut-off number.
        QTest::newRow("connections too large") << QByteArray(R"({"auth":1,"max_connections":"99999999999"})")
                                               << QString() << u"Active|<none>|<none>|<none>|false|false"_s;
    }

    void accountRules()
    {
        QFETCH(QByteArray, userInfo);
        QFETCH(QString, failure);
        QFETCH(QString, summary);
        // Filled inside the lambda and read after it, so it lives outside. In the refused rows it
        // stays at its defaults and is not looked at.
        AccountInfo account;
        QCOMPARE(failureOf(
                     [&] { account = readAccount(R"({"user_info":)" + userInfo + R"(,"server_info":{}})"); }),
            failure);
        if (failure.isEmpty()) {
            QCOMPARE(
                u"%1|%2|%3|%4|%5|%6"_s.arg(account.status, num(account.expiresAt),
                    num(account.maxConnections), num(account.activeConnections),
                    account.isTrial ? u"true"_s : u"false"_s, account.expired() ? u"true"_s : u"false"_s),
                summary);
        }
    }

    void accountAnswersThatAreNoAccount_data()
    {
        // Valid JSON without an account object counts as a refused login; only a body that is not
        // JSON gives the message for an invalid answer.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        QTest::newRow("list") << QByteArray("[]") << u"Kullanıcı adı veya şifre hatalı"_s;
        QTest::newRow("text") << QByteArray(R"("ok")") << u"Kullanıcı adı veya şifre hatalı"_s;
        // The list contains an object that would pass on its own, but it is not unwrapped:
        // "user_info" has to be the object itself.
        QTest::newRow("user_info list")
            << QByteArray(R"({"user_info":[{"auth":1}]})") << u"Kullanıcı adı veya şifre hatalı"_s;
        QTest::newRow("not json") << QByteArray("<html>") << Invalid;
    }

    void accountAnswersThatAreNoAccount()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        QCOMPARE(failureOf([&] { (void)readAccount(body); }), failure);
    }

    void expiredMessageUsesLocalDate()
    {
        // 22:30 UTC on 4 March is already 5 March in Istanbul (UTC+3).
        const EpochMs end = QDateTime(QDate(2025, 3, 4), QTime(22, 30), Qt::UTC).toMSecsSinceEpoch();
        // A date formatted in UTC would read 04.03.2025. The check therefore needs the zone set in
        // initTestCase.
        QCOMPARE(expiredAccountMessage(end),
            u"Liste hesabının süresi 05.03.2025 tarihinde dolmuş. Yenilemek için liste sağlayıcınla görüş."_s);
        QCOMPARE(expiredAccountMessage(std::nullopt), ExpiredNoDate);
    }

    // ---- details and guide ----

    void seriesInfo_data()
    {
        // Servers send the episodes either grouped under their season or in one flat list. Both
        // bodies are held to the same expectations, so the result must not depend on the shape.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("seasons as object") << fixture("get_series_info_seasons.json");
        QTest::newRow("one flat list") << fixture("get_series_info_flat.json");
    }

    void seriesInfo()
    {
        QFETCH(QByteArray, body);
        // The last two arguments are the plot and genre already known from the series list, used
        // when the details have none.
        const SeriesInfo info = readSeriesInfo(body, u"Kendi özeti"_s, u"Tarih"_s);
        QStringList episodes;
        // Seasons come out in ascending order, and each holds its own list of episodes.
        for (const auto& [season, list] : info.episodes) {
            for (const Episode& e : list) {
                episodes << u"%1|%2|%3|%4|%5|%6|%7"_s.arg(e.code(), e.id, e.title, e.extension, str(e.plot),
                    e.duration ? QString::number(e.duration->count()) : u"<none>"_s, str(e.image));
            }
        }
        // The code is the season and episode, each padded to two digits, so season 1 episode 2 is
        // S01B02. The title is separate: "S01E02" inside it does not change the code.
        const QStringList expected {
            u"S01B01|5000|Bölüm 1|mp4|<none>|<none>|<none>"_s,
            u"S01B02|5001|Diriliş S01E02|mkv|İkinci bölüm|5400|http://img.example/e2.jpg"_s,
            // no "episode_num": the third in its season
            u"S01B03|5002|Üçüncü|mp4|<none>|<none>|<none>"_s,
            u"S02B01|6001|Yeni Sezon|mp4|<none>|<none>|<none>"_s,
        };
        QCOMPARE(episodes, expected);
        QCOMPARE(info.seasons(), (QList<int> { 1, 2 }));
        // The plot in the details wins over the one passed in. The genre two lines down shows the
        // opposite case.
        QCOMPARE(str(info.plot), u"Destan."_s);
        QCOMPARE(str(info.cast), u"Engin Altan"_s);
        QCOMPARE(str(info.genre), u"Tarih"_s); // empty in the details: the series' own
        QCOMPARE(str(info.backdrop), u"http://img.example/b1.jpg"_s);
    }

    void seriesInfoEdges_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("summary"); // seasons|plot|backdrop
        // If the answer is no object, even the plot passed in is not used. In the "no info" row
        // the answer is an object without details, and there the plot does stand in.
        QTest::newRow("list answer") << QByteArray("[]") << u"0|<none>|<none>"_s;
        QTest::newRow("text answer") << QByteArray(R"("none")") << u"0|<none>|<none>"_s;
        QTest::newRow("no info") << QByteArray(R"({"episodes":{}})") << u"0|Kendi|<none>"_s;
        QTest::newRow("empty backdrop")
            << QByteArray(R"({"info":{"backdrop_path":[]}})") << u"0|Kendi|<none>"_s;
        QTest::newRow("backdrop not a list")
            << QByteArray("{\"info\":{\"backdrop_path\":\"http://x\"}}") << u"0|Kendi|<none>"_s;
        // Only the first backdrop is considered; the usable address behind it is not tried.
        QTest::newRow("first backdrop not a picture")
            << QByteArray("{\"info\":{\"backdrop_path\":[\"\", \"http://x\"]}}") << u"0|Kendi|<none>"_s;
        // Episodes of an unknown type are ignored without spoiling the details. The plot is
        // trimmed from " P " to "P" and replaces the one passed in.
        QTest::newRow("episodes of no kind")
            << QByteArray(R"({"episodes":"yok","info":{"plot":" P "}})") << u"0|P|<none>"_s;
        // An unreadable season number does not lose the episode: one season is still returned.
        QTest::newRow("season without number")
            << QByteArray(R"({"episodes":[{"id":1,"season":"x"}]})") << u"1|Kendi|<none>"_s;
    }

    void seriesInfoEdges()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, summary);
        const SeriesInfo info = readSeriesInfo(body, u"Kendi"_s, std::nullopt);
        // The season count goes in first and the two texts follow, matching the order
        // seasons|plot|backdrop.
        QCOMPARE(u"%1|%2|%3"_s.arg(info.episodes.size()).arg(str(info.plot), str(info.backdrop)), summary);
    }

    void movieInfo()
    {
        // The second argument is the poster known from the movie list. The details have their own,
        // which wins below.
        const MovieInfo info = readMovieInfo(fixture("get_vod_info.json"), u"http://own/poster.jpg"_s);
        QCOMPARE(str(info.plot), u"Bir hacker gerçeği öğrenir."_s); // "plot" empty: "description"
        QCOMPARE(str(info.cast), u"Keanu Reeves"_s); // from "actors"
        QCOMPARE(str(info.director), u"Lana Wachowski"_s);
        QCOMPARE(str(info.genre), u"Bilim Kurgu"_s);
        QCOMPARE(str(info.releaseDate), u"1999-03-31"_s);
        QCOMPARE(info.duration, std::optional<std::chrono::seconds>(8160));
        QCOMPARE(str(info.backdrop), u"https://img.example/bd.jpg"_s);
        QCOMPARE(str(info.poster), u"http://img.example/matrix.jpg"_s);

        // "info" is a list here and not an object, so no details are read, and the known poster is
        // kept.
        const MovieInfo bare = readMovieInfo(R"({"info":[]})", u"http://own/poster.jpg"_s);
        QCOMPARE(str(bare.poster), u"http://own/poster.jpg"_s);
        QCOMPARE(str(bare.plot), u"<none>"_s);
        // With neither details nor a known poster the field stays absent, and the odd answer
        // raises no error.
        QCOMPARE(str(readMovieInfo("[1]", std::nullopt).poster), u"<none>"_s);
    }

    void shortEpg()
    {
        // Start and end are returned in milliseconds; each expected programme lasts 3600000, one
        // hour. A title that cannot be decoded is kept as received, so it does not cost the
        // programme its place in the guide.
        const QList<EpgEntry> entries = readShortEpg(fixture("get_short_epg.json"));
        QStringList read;
        for (const EpgEntry& e : entries)
            read << u"%1|%2|%3"_s.arg(e.title).arg(e.start).arg(e.end);
        const QStringList expected {
            u"Ana Haber Bülteni|1714579200000|1714582800000"_s,
            u"Canlı Yayın|1714582800000|1714586400000"_s, // not Base64: as received
            u"/w==|1714586400000|1714590000000"_s, // Base64, but not UTF-8 inside
            // the listing without an end is dropped
        };
        QCOMPARE(read, expected);
    }

    void shortEpgEdges_data()
    {
        // `body` is a complete guide answer. An answer without a usable list gives no entries and
        // no error.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("list answer") << QByteArray("[]") << QStringList();
        QTest::newRow("listings not a list") << QByteArray(R"({"epg_listings":{"a":1}})") << QStringList();
        QTest::newRow("no listings") << QByteArray(R"({"js":1})") << QStringList();
        // This title and the one in the next row differ only in the last character, "_" against
        // "/", and must decode to the same text: both Base64 alphabets are accepted.
        QTest::newRow("url alphabet")
            << QByteArray(R"({"epg_listings":[{"title":"w4fDtnA_","start_timestamp":1,"stop_timestamp":2}]})")
            << QStringList { u"Çöp?"_s };
        // The slash is escaped in the JSON, so the string has to be unescaped before it is
        // decoded.
        QTest::newRow("standard alphabet") << QByteArray(
            R"({"epg_listings":[{"title":"w4fDtnA\/","start_timestamp":1,"stop_timestamp":2}]})")
                                           << QStringList { u"Çöp?"_s };
        // Ten characters are not a multiple of four and the padding is missing. The title is then
        // taken as plain text.
        QTest::newRow("unpadded") << QByteArray(
            R"({"epg_listings":[{"title":"xZ7DvHBoZQ","start_timestamp":1,"stop_timestamp":2}]})")
                                  << QStringList { u"xZ7DvHBoZQ"_s };
        // One unreadable stamp is enough to drop the entry, although the other one is valid.
        QTest::newRow("stamps as words")
            << QByteArray(R"({"epg_listings":[{"title":"","start_timestamp":"x","stop_timestamp":2}]})")
            << QStringList();
        // Zero is a valid stamp, as a number and as text, and equal start and end are accepted. A
        // check for "not zero" in place of "present" would lose this entry.
        QTest::newRow("stamp zero kept") << QByteArray(
            R"({"epg_listings":[{"title":"QcSfPg==","start_timestamp":0,"stop_timestamp":"0"}]})")
                                         << QStringList { u"Ağ>"_s };
    }

    void shortEpgEdges()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, titles);
        QStringList read;
        // The returned list lives as long as the loop, so the titles can be copied from it
        // directly.
        for (const EpgEntry& entry : readShortEpg(body))
            read << entry.title;
        QCOMPARE(read, titles);
    }
};

// Runs the tests with a core application only, so no display is needed. The .moc file has to be
// included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestXtreamReader)
#include "test_xtream_reader.moc"
