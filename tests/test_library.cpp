/*
 * Checks ranking, filtering, lookup and grouping over an in-memory media catalogue. Channel
 * fixtures are written as M3U text and go through the real parser, while movie fixtures are built
 * record by record; both are derived once before use. The checks wrap such a catalogue in a
 * Library, or hand item pointers straight to the ranking function, and flatten list answers to
 * strings so that order and content are compared together. A lower score is a better match.
 * Fixtures are rebuilt for each data row, so rows share no state.
 */
#include "core/library.h"
#include "core/m3u_parser.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace orvia;

// One M3U entry of a fixture. `chno` empty: the number is the position.
struct Entry {
    QString group;
    QString name;
    QString chno = {};
};
// The macro has to stand at global scope, outside the anonymous namespace below. A QList of these
// entries is a column type in searchCategories_data.
Q_DECLARE_METATYPE(Entry)

namespace {

// Builds the catalogue the way the application does: through the parser.
Catalog<Channel> channels(const QList<Entry>& entries)
{
    QString text = u"#EXTM3U\n"_s;
    int position = 0;
    for (const Entry& entry : entries) {
        text += u"#EXTINF:-1"_s;
        // The attribute is left out entirely when no number is given, so the parser has to fall
        // back on the position instead of reading an empty value.
        if (!entry.chno.isEmpty())
            text += u" tvg-chno=\"%1\""_s.arg(entry.chno);
        // The two-argument arg() fills %1 and %2 in one pass, and the next call then fills the
        // lowest marker still left, %3. A group or name that itself holds something like %1 would
        // take the position instead, so fixture texts must not contain such markers.
        text += u" group-title=\"%1\",%2\nhttp://stream.example/%3\n"_s.arg(entry.group, entry.name)
                    .arg(++position);
    }
    const Catalog<Channel> catalog = M3uParser::parse(text.toUtf8());
    // Derivation runs here, before the catalogue is returned, so a test never has to trigger it;
    // movies() does the same for its records.
    catalog.data().deriveAll();
    return catalog;
}

// Channels named in order, all in one group, numbered by position unless
// given as "name#number".
Catalog<Channel> namedChannels(const QStringList& names)
{
    QList<Entry> entries;
    for (const QString& row : names) {
        // The split is at the last hash: "STAR#3" becomes the name STAR with number 3, and a row
        // without a hash takes its position as number. A name that contains a hash of its own
        // therefore also needs an explicit number after it.
        const qsizetype hash = row.lastIndexOf(u'#');
        entries.append(
            hash < 0 ? Entry { u"G"_s, row } : Entry { u"G"_s, row.left(hash), row.mid(hash + 1) });
    }
    return channels(entries);
}

// One movie record of a fixture. The expected ids are "m" followed by streamId, and categoryId may
// name a category that the fixture does not list.
struct MovieRow {
    qint64 streamId;
    QString name;
    QString categoryId;
};

// Movies come from the Xtream client; here the records are made directly.
Catalog<Movie> movies(const QList<MovieRow>& rows, const QList<std::pair<QString, QString>>& categories = {})
{
    // Items keep a pointer to the pool inside this object. Moving the shared pointer into the
    // Catalog at the end leaves the object at its address, so those pointers stay valid.
    auto data = std::make_shared<CatalogData<Movie>>();
    for (const auto& [id, name] : categories)
        data->categories.emplace_back(id, name);
    for (const MovieRow& row : rows) {
        Movie::Fields fields;
        fields.streamId = row.streamId;
        fields.name = data->pool.store(row.name.toStdString());
        fields.categoryId = data->pool.store(row.categoryId.toStdString());
        fields.extension = data->pool.store("mp4");
        data->items.emplace_back(fields, &data->pool);
    }
    // The returned keys are dropped; the call is made for each category while the data still
    // belongs to this function alone.
    for (const Category& category : data->categories)
        (void)category.displayKey();
    data->deriveAll();
    return Catalog<Movie>(std::move(data));
}

// The result points at the items held by the catalogue, so the caller must keep the catalogue
// alive as long as it uses the pointers. Catalogue order is kept.
template <class Item> std::vector<const Item*> pointers(const Catalog<Item>& catalog)
{
    std::vector<const Item*> result;
    for (const Item& item : catalog.items())
        result.push_back(&item);
    return result;
}

template <class Item> QStringList ids(std::span<const Item* const> items)
{
    QStringList result;
    for (const Item* item : items)
        result.append(item->id());
    return result;
}

// Template deduction does not look through the conversion from vector to span, so ids(vector)
// would not compile with the span overload alone. This one names the span type and forwards.
template <class Item> QStringList ids(const std::vector<const Item*>& items)
{
    return ids(std::span<const Item* const>(items));
}

QStringList categoryIds(const std::vector<const Category*>& categories)
{
    QStringList result;
    for (const Category* category : categories)
        result.append(category->id());
    return result;
}

// Writes each hit as "id:score", for example "m3:-1", so one list comparison covers order,
// identity and score.
template <class Item> QStringList hitsOf(const std::vector<SearchHit<Item>>& hits)
{
    QStringList result;
    for (const SearchHit<Item>& hit : hits)
        result.append(u"%1:%2"_s.arg(hit.item->id()).arg(hit.score));
    return result;
}

// The fixture most library tests share: prefixed groups, an adult group, an
// item whose category the catalogue does not list, interleaved categories.
Catalog<Movie> vodFixture()
{
    // Category 99 is used by item 5 but not listed, and category 40 is listed but has no items.
    // Category 30 is the one treated as adult, so with adult content off the visible items are m1,
    // m2, m4, m5 and m6.
    return movies(
        {
            { 1, u"Haber Bir"_s, u"10"_s },
            { 2, u"Spor Bir"_s, u"20"_s },
            { 3, u"Gece Filmi"_s, u"30"_s },
            { 4, u"Haber İki"_s, u"10"_s },
            { 5, u"Kayıp Film"_s, u"99"_s },
            { 6, u"Spor İki"_s, u"20"_s },
        },
        {
            { u"10"_s, u"TR: HABER"_s },
            { u"20"_s, u"TR: SPOR"_s },
            { u"30"_s, u"XXX Gece"_s },
            { u"40"_s, u"DE: FILME"_s },
        });
}

} // namespace

// Qt Test runs the slot with the _data suffix first and then calls the slot of the same name once
// for each row added there. A renamed slot needs its partner renamed too, or the rows are no
// longer found.
class TestLibrary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rankSearch_data();
    void rankSearch();
    void rankSearchCutsAt300_data();
    void rankSearchCutsAt300();

    void categories_data();
    void categories();
    void visibleAndAll_data();
    void visibleAndAll();
    void allFollowsSetHidden();
    void inCategory_data();
    void inCategory();
    void lookups_data();
    void lookups();
    void grouped_data();
    void grouped();
    void searchCategories_data();
    void searchCategories();
    void search_data();
    void search();
};

// The expected scores form a scale: 0 for the channel number, 1 for an equal key, 2 for a prefix,
// 3 when every query word starts a word, 4 when a word is only found inside another. A favourite
// gets one less. Ties go to the shorter display name, then to the lower number.
void TestLibrary::rankSearch_data()
{
    QTest::addColumn<QStringList>("names"); // "NAME" or "NAME#number"
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("favorites");
    QTest::addColumn<QStringList>("expected"); // "id:score", best first

    const QStringList trt = { u"TRT 1"_s, u"TRT HABER"_s, u"STAR#3"_s };
    QTest::newRow("prefix, shorter display name first")
        << trt << u"trt"_s << QStringList() << QStringList { u"m1:2"_s, u"m2:2"_s };
    QTest::newRow("number match before everything")
        << trt << u"3"_s << QStringList() << QStringList { u"m3:0"_s };
    // The digit also starts a word in the first name, which gives 3, but the second channel
    // carries number 7 and gets 0, so it comes first despite its later position.
    QTest::newRow("number beats a word match") << QStringList { u"KANAL 7#1"_s, u"STAR#7"_s } << u"7"_s
                                               << QStringList() << QStringList { u"m2:0"_s, u"m1:3"_s };
    // The order of the query words does not matter. In the first name "haber" is found only inside
    // the single word, hence 4; the third name lacks "trt" and drops out completely.
    QTest::newRow("words at word starts, or anywhere")
        << QStringList { u"TRTHABER"_s, u"TRT HABER"_s, u"HABERLER"_s } << u"haber trt"_s << QStringList()
        << QStringList { u"m2:3"_s, u"m1:4"_s };
    QTest::newRow("equal key before prefix") << QStringList { u"STAR TV"_s, u"STAR"_s } << u"Star"_s
                                             << QStringList() << QStringList { u"m2:1"_s, u"m1:2"_s };
    QTest::newRow("word inside a word is not a word start") << QStringList { u"SPORTS MAX"_s,
        u"ESPORTS"_s } << u"sports"_s << QStringList() << QStringList { u"m1:2"_s, u"m2:4"_s };
    // The first "spor" sits inside "espor", the second starts a word. Judging by the first
    // occurrence alone would give 4 instead of 3.
    QTest::newRow("a later occurrence can start a word")
        << QStringList { u"ESPOR SPOR"_s } << u"spor"_s << QStringList() << QStringList { u"m1:3"_s };
    // The favourite is a prefix match lowered from 2 to 1, which ties with the exact match m3. The
    // tie is then settled by length, so the three-letter name stays in front.
    QTest::newRow("favourite joins the better score")
        << QStringList { u"TRT HABER"_s, u"TRT 1"_s, u"TRT"_s } << u"trt"_s << QStringList { u"m1"_s }
        << QStringList { u"m3:1"_s, u"m1:1"_s, u"m2:2"_s };
    QTest::newRow("favourite number match goes below zero")
        << trt << u"3"_s << QStringList { u"m3"_s } << QStringList { u"m3:-1"_s };
    // Both names have five characters and score 2, so the channel numbers 5 and 8 decide and the
    // second entry leads.
    QTest::newRow("equal score and length: lower number first") << QStringList { u"TRT 2#8"_s,
        u"TRT 1#5"_s } << u"trt"_s << QStringList() << QStringList { u"m2:2"_s, u"m1:2"_s };
    // The first name has 9 code units and 9 UTF-8 bytes, the second has 6 code units but 10 bytes.
    // Comparing bytes would turn the expected order around.
    QTest::newRow("length in UTF-16 code units, not bytes") << QStringList { u"ABCDEFG X"_s,
        u"ŞŞŞŞ X"_s } << u"x"_s << QStringList() << QStringList { u"m2:3"_s, u"m1:3"_s };
    QTest::newRow("query folded like the keys") << QStringList { u"ŞAHİN TV"_s, u"SAHNE"_s } << u"ŞAHİN"_s
                                                << QStringList() << QStringList { u"m1:2"_s };
    QTest::newRow("punctuation only") << trt << u"+++ ..."_s << QStringList() << QStringList();
    // Both the name and the query fold to an empty key here. An empty query must find nothing,
    // even where the keys would compare equal.
    QTest::newRow("letters that fold to nothing")
        << QStringList { u"Ωμέγα"_s } << u"Ωμέγα"_s << QStringList() << QStringList();
    // Only a query made of digits alone is tried as a channel number. With a word in front,
    // channel number 3 is not matched and the equal key of the first name gives 1.
    QTest::newRow("digits with a word are no number") << QStringList { u"KANAL 3#9"_s,
        u"STAR#3"_s } << u"kanal 3"_s << QStringList() << QStringList { u"m1:1"_s };
    // Twenty nines exceed the range of a 64-bit integer. The query must still work as text, where
    // it starts the second word and scores 3.
    QTest::newRow("number too large for an integer")
        << QStringList { u"A 99999999999999999999#1"_s } << u"99999999999999999999"_s << QStringList()
        << QStringList { u"m1:3"_s };
}

void TestLibrary::rankSearch()
{
    QFETCH(QStringList, names);
    QFETCH(QString, query);
    QFETCH(QStringList, favorites);
    QFETCH(QStringList, expected);

    const Catalog<Channel> catalog = namedChannels(names);
    const std::vector<const Channel*> items = pointers(catalog);
    // The qualified name is needed because the test slot is also called rankSearch, and inside the
    // class an unqualified call would find the slot.
    QCOMPARE(hitsOf(orvia::rankSearch(items, query, favorites)), expected);
    // The id forms of the favourites must agree.
    QCOMPARE(
        hitsOf(orvia::rankSearch(items, query, QSet<QString>(favorites.begin(), favorites.end()))), expected);
}

// All candidates tie on score in the plain row, so the cut is decided by display length. The
// favourite row marks the movie that length alone would cut, m400, to show that ranking happens
// before cutting.
void TestLibrary::rankSearchCutsAt300_data()
{
    QTest::addColumn<QStringList>("favorites");
    QTest::addColumn<QString>("first");

    QTest::newRow("no favourites") << QStringList() << u"m1"_s;
    QTest::newRow("favourite with the longest name") << QStringList { u"m400"_s } << u"m400"_s;
}

void TestLibrary::rankSearchCutsAt300()
{
    QFETCH(QStringList, favorites);
    QFETCH(QString, first);

    // Movie i is named with i letters, so its display name grows with i and
    // the 300 shortest are movies 1 to 300.
    QList<MovieRow> rows;
    for (int i = 1; i <= 400; ++i)
        rows.append({ i, QString(i, u'a'), u"1"_s });
    const Catalog<Movie> catalog = movies(rows);
    const std::vector<const Movie*> items = pointers(catalog);

    // The names hold only the letter a, so the query "0" cannot match as text. Each movie matches
    // by its number and starts with score 0.
    const std::vector<SearchHit<Movie>> hits = orvia::rankSearch(items, u"0"_s, favorites);
    QCOMPARE(hits.size(), MaxSearchResults);
    QCOMPARE(hits.front().item->id(), first);
    QCOMPARE(hits.front().score, favorites.isEmpty() ? 0 : -1);
    for (std::size_t i = 1; i < hits.size(); ++i) {
        QCOMPARE(hits[i].score, 0);
        // With m400 in front, the second hit m1 is shorter than the first, so the growing-length
        // check is skipped for index 1. From index 2 on each name must be longer than the one
        // before.
        QVERIFY2(hits[i].item->displayName().size() > hits[i - 1].item->displayName().size() || i == 1,
            qPrintable(hits[i].item->id()));
    }
    // A leading favourite takes one of the 300 places, so the shortest-first run ends at m299
    // instead of m300.
    QCOMPARE(hits.back().item->id(), favorites.isEmpty() ? u"m300"_s : u"m299"_s);
}

// Adult filtering applies to both lists, while hidden ids affect only categories().
// allCategories() keeps hidden entries.
void TestLibrary::categories_data()
{
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<bool>("showAdult");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("expectedAll");

    const QStringList everything = { u"10"_s, u"20"_s, u"30"_s, u"40"_s };
    const QStringList withoutAdult = { u"10"_s, u"20"_s, u"40"_s };
    QTest::newRow("adult left out") << QStringList() << false << withoutAdult << withoutAdult;
    QTest::newRow("adult shown") << QStringList() << true << everything << everything;
    QTest::newRow("hidden left out, kept in the full list")
        << QStringList { u"20"_s } << false << QStringList { u"10"_s, u"40"_s } << withoutAdult;
    QTest::newRow("hidden adult stays out with adult shown")
        << QStringList { u"30"_s } << true << withoutAdult << everything;
    QTest::newRow("hidden id of no category")
        << QStringList { u"77"_s } << false << withoutAdult << withoutAdult;
}

void TestLibrary::categories()
{
    QFETCH(QStringList, hidden);
    QFETCH(bool, showAdult);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, expectedAll);

    Library<Movie> library(vodFixture());
    library.setHidden(QSet<QString>(hidden.begin(), hidden.end()));
    QCOMPARE(categoryIds(library.categories(showAdult)), expected);
    QCOMPARE(categoryIds(library.allCategories(showAdult)), expectedAll);
}

// Being hidden and being adult are independent reasons to leave an item out, and showing adult
// content does not bring back a hidden category. Item m5 stays in by default because its category
// id has no listed category to be judged by.
void TestLibrary::visibleAndAll_data()
{
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<bool>("showAdult");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("adult items left out, unlisted category kept")
        << QStringList() << false << QStringList { u"m1"_s, u"m2"_s, u"m4"_s, u"m5"_s, u"m6"_s };
    QTest::newRow("adult shown") << QStringList() << true
                                 << QStringList { u"m1"_s, u"m2"_s, u"m3"_s, u"m4"_s, u"m5"_s, u"m6"_s };
    QTest::newRow("hidden category left out")
        << QStringList { u"10"_s } << false << QStringList { u"m2"_s, u"m5"_s, u"m6"_s };
    QTest::newRow("hidden beats adult shown")
        << QStringList { u"30"_s, u"20"_s } << true << QStringList { u"m1"_s, u"m4"_s, u"m5"_s };
    QTest::newRow("an unlisted category can be hidden")
        << QStringList { u"99"_s } << true << QStringList { u"m1"_s, u"m2"_s, u"m3"_s, u"m4"_s, u"m6"_s };
}

void TestLibrary::visibleAndAll()
{
    QFETCH(QStringList, hidden);
    QFETCH(bool, showAdult);
    QFETCH(QStringList, expected);

    Library<Movie> library(vodFixture());
    library.setHidden(QSet<QString>(hidden.begin(), hidden.end()));
    QCOMPARE(ids(library.all(showAdult)), expected);

    QStringList visibleOnes;
    // Asks item by item and must arrive at the same list as all(), so the two ways of filtering
    // cannot drift apart.
    for (const Movie& movie : library.catalog().items())
        if (library.visible(movie, showAdult))
            visibleOnes.append(movie.id());
    QCOMPARE(visibleOnes, expected);
    // The length counts the whole catalogue, so it stays 6 whatever is hidden.
    QCOMPARE(library.length(), 6);
    QVERIFY(!library.isEmpty());
}

void TestLibrary::allFollowsSetHidden()
{
    Library<Movie> library(vodFixture());
    // The full list is asked for before anything is hidden. If a result were kept across
    // setHidden(), the comparisons below would still see six items.
    QCOMPARE(library.all(true).size(), std::size_t(6));
    QVERIFY(!library.isHidden(u"10"_s));

    library.setHidden({ u"10"_s });
    QVERIFY(library.isHidden(u"10"_s));
    // The extra parentheses keep the commas inside the braces from being read as macro argument
    // separators.
    QCOMPARE(ids(library.all(true)), (QStringList { u"m2"_s, u"m3"_s, u"m5"_s, u"m6"_s }));
    QCOMPARE(ids(library.all(false)), (QStringList { u"m2"_s, u"m5"_s, u"m6"_s }));

    library.setHidden({});
    QVERIFY(!library.isHidden(u"10"_s));
    QCOMPARE(library.all(true).size(), std::size_t(6));
    QCOMPARE(library.length(), 6);

    // A default-constructed library has no catalogue records, and every query must answer with an
    // empty result instead of failing.
    const Library<Movie> empty;
    QVERIFY(empty.isEmpty());
    QCOMPARE(empty.length(), 0);
    QVERIFY(empty.all(true).empty());
    QVERIFY(empty.categories(true).empty());
}

// Asking for one category by id applies no filter: hidden and adult categories still return their
// items. Listed, unlisted and unknown ids all take the same call, the last giving an empty list.
void TestLibrary::inCategory_data()
{
    QTest::addColumn<QString>("categoryId");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("catalogue order") << u"20"_s << QStringList() << QStringList { u"m2"_s, u"m6"_s };
    QTest::newRow("hidden still listed")
        << u"10"_s << QStringList { u"10"_s } << QStringList { u"m1"_s, u"m4"_s };
    QTest::newRow("adult not filtered") << u"30"_s << QStringList() << QStringList { u"m3"_s };
    QTest::newRow("category not in the catalogue list")
        << u"99"_s << QStringList() << QStringList { u"m5"_s };
    QTest::newRow("listed category without items") << u"40"_s << QStringList() << QStringList();
    QTest::newRow("unknown id") << u"1"_s << QStringList() << QStringList();
}

void TestLibrary::inCategory()
{
    QFETCH(QString, categoryId);
    QFETCH(QStringList, hidden);
    QFETCH(QStringList, expected);

    Library<Movie> library(vodFixture());
    library.setHidden(QSet<QString>(hidden.begin(), hidden.end()));
    QCOMPARE(ids(library.inCategory(categoryId)), expected);
}

// Ids are compared exactly: the kind letter and the spelling of the number both count, so "m07"
// does not find m7.
void TestLibrary::lookups_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("expectedName"); // empty: not found

    QTest::newRow("later duplicate wins") << u"m7"_s << u"Yeni"_s;
    QTest::newRow("single item") << u"m8"_s << u"Tek"_s;
    QTest::newRow("unknown id") << u"m9"_s << QString();
    QTest::newRow("other kind letter") << u"s7"_s << QString();
    QTest::newRow("leading zero is another id") << u"m07"_s << QString();
    QTest::newRow("not an id") << u"film"_s << QString();
}

void TestLibrary::lookups()
{
    QFETCH(QString, id);
    QFETCH(QString, expectedName);

    // Movie 7 and category 1 both occur twice, with different names, and the later entry must win
    // each lookup.
    const Library<Movie> library(
        movies({ { 7, u"Eski"_s, u"1"_s }, { 8, u"Tek"_s, u"1"_s }, { 7, u"Yeni"_s, u"2"_s } },
            { { u"1"_s, u"Birinci"_s }, { u"2"_s, u"İkinci"_s }, { u"1"_s, u"Yeniden"_s } }));
    const Movie* movie = library.byId(QStringView(id));
    // A null pointer turns into an empty string, which is how the data rows write "not found".
    QCOMPARE(movie ? movie->name().toQString() : QString(), expectedName);

    // The same rule holds for categories.
    QCOMPARE(library.category(u"1"_s)->name(), u"Yeniden"_s);
    QCOMPARE(library.category(u"3"_s), nullptr);
    // Duplicates are only shadowed in lookups. All three records still count.
    QCOMPARE(library.length(), 3);
}

// For an M3U catalogue the category id is the group title itself, which is why the expected
// strings show titles. The key is empty whenever just one group remains, and entries without a
// prefix go under "Diğer" only when there is another group beside it.
void TestLibrary::grouped_data()
{
    QTest::addColumn<QStringList>("groups"); // group titles of the M3U fixture
    QTest::addColumn<bool>("showAdult");
    QTest::addColumn<QStringList>("expected"); // "key=id|id"

    QTest::newRow("one prefix only: empty key")
        << QStringList { u"TR Haber"_s, u"TR Spor"_s } << false << QStringList { u"=TR Haber|TR Spor"_s };
    QTest::newRow("prefixes in first-seen order, none under Diğer")
        << QStringList { u"TR: Haber"_s, u"Belgesel"_s, u"DE: Sport"_s, u"TR: Spor"_s, u"Müzik"_s } << false
        << QStringList { u"TR=TR: Haber|TR: Spor"_s, u"Diğer=Belgesel|Müzik"_s, u"DE=DE: Sport"_s };
    QTest::newRow("only unprefixed: empty key")
        << QStringList { u"Belgesel"_s, u"Müzik"_s } << false << QStringList { u"=Belgesel|Müzik"_s };
    // Filtering first leaves a single prefix, so the group key is empty and not TR.
    QTest::newRow("adult filtered before grouping")
        << QStringList { u"TR: Haber"_s, u"XXX Gece"_s } << false << QStringList { u"=TR: Haber"_s };
    QTest::newRow("adult grouped when shown") << QStringList { u"TR: Haber"_s, u"XXX Gece"_s } << true
                                              << QStringList { u"TR=TR: Haber"_s, u"Diğer=XXX Gece"_s };
    QTest::newRow("no categories") << QStringList() << false << QStringList();
}

void TestLibrary::grouped()
{
    QFETCH(QStringList, groups);
    QFETCH(bool, showAdult);
    QFETCH(QStringList, expected);

    QList<Entry> entries;
    // One channel per title is enough, since a category exists only through its channels.
    for (const QString& group : groups)
        entries.append({ group, u"Kanal"_s });
    const Library<Channel> library(channels(entries));

    QStringList actual;
    for (const CategoryGroup& group : library.grouped(showAdult))
        actual.append(group.key + u'=' + categoryIds(group.categories).join(u'|'));
    QCOMPARE(actual, expected);
}

void TestLibrary::searchCategories_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("showAdult");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QStringList>("expected");

    // TR: SPOR has two channels and the other groups one each, so it leads wherever it matches;
    // the rest follow in catalogue order.
    const QList<Entry> sports = {
        { u"TR: SPOR"_s, u"A"_s },
        { u"TR: HABER"_s, u"B"_s },
        { u"TR: SPOR"_s, u"C"_s },
        { u"DE: SPORT EXTRA"_s, u"D"_s },
        { u"XXX SPOR"_s, u"E"_s },
        { u"EXTRA SPOR"_s, u"F"_s },
    };
    QTest::newRow("word start of the cleaned name")
        << sports << u"spo"_s << false << QStringList()
        << QStringList { u"TR: SPOR"_s, u"DE: SPORT EXTRA"_s, u"EXTRA SPOR"_s };
    QTest::newRow("inside a word is no match")
        << sports << u"or"_s << false << QStringList() << QStringList();
    // The letters also occur inside "EXTRA", but not at a word start, so that group does not match
    // either.
    QTest::newRow("the prefix is not part of the key")
        << sports << u"tr"_s << false << QStringList() << QStringList();
    QTest::newRow("every word must begin a word") << sports << u"ext spo"_s << false << QStringList()
                                                  << QStringList { u"DE: SPORT EXTRA"_s, u"EXTRA SPOR"_s };
    QTest::newRow("adult only when shown")
        << sports << u"spor"_s << true << QStringList()
        << QStringList { u"TR: SPOR"_s, u"DE: SPORT EXTRA"_s, u"XXX SPOR"_s, u"EXTRA SPOR"_s };
    QTest::newRow("hidden not searched") << sports << u"spor"_s << false << QStringList { u"TR: SPOR"_s }
                                         << QStringList { u"DE: SPORT EXTRA"_s, u"EXTRA SPOR"_s };
    QTest::newRow("folded query") << sports << u"SPÖ"_s << false << QStringList()
                                  << QStringList { u"TR: SPOR"_s, u"DE: SPORT EXTRA"_s, u"EXTRA SPOR"_s };
    QTest::newRow("empty query") << sports << u" - "_s << false << QStringList() << QStringList();

    // Fifteen matching categories; category k holds k channels.
    QList<Entry> many;
    QStringList largestFirst;
    // The number is padded to two digits, giving "Kanal 01" to "Kanal 15", and the loop adds 120
    // channels in all.
    for (int k = 1; k <= 15; ++k)
        for (int i = 0; i < k; ++i)
            many.append({ u"Kanal %1"_s.arg(k, 2, 10, QLatin1Char('0')), u"X"_s });
    // Counts down from 15 to 4, which is twelve names; the groups with 1, 2 and 3 channels fall
    // past the limit.
    for (int k = 15; k > 3; --k)
        largestFirst.append(u"Kanal %1"_s.arg(k, 2, 10, QLatin1Char('0')));
    QTest::newRow("most items first, twelve at most")
        << many << u"kan"_s << false << QStringList() << largestFirst;
}

void TestLibrary::searchCategories()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(QString, query);
    QFETCH(bool, showAdult);
    QFETCH(QStringList, hidden);
    QFETCH(QStringList, expected);

    Library<Channel> library(channels(entries));
    library.setHidden(QSet<QString>(hidden.begin(), hidden.end()));
    QCOMPARE(categoryIds(library.searchCategories(query, showAdult)), expected);
}

// The search runs for "haber" over visible items. m1 and m4 start with it and score 2, the shorter
// m1 first; m3 has it as second word and scores 3, and appears only with adult content shown.
// Marking m4 lowers it to 1.
void TestLibrary::search_data()
{
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<bool>("showAdult");
    QTest::addColumn<QStringList>("favorites");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("visible items only")
        << QStringList() << false << QStringList() << QStringList { u"m1:2"_s, u"m4:2"_s };
    QTest::newRow("adult shown") << QStringList() << true << QStringList()
                                 << QStringList { u"m1:2"_s, u"m4:2"_s, u"m3:3"_s };
    QTest::newRow("hidden category not searched")
        << QStringList { u"10"_s } << true << QStringList() << QStringList { u"m3:3"_s };
    QTest::newRow("favourite ids of the kind")
        << QStringList() << false << QStringList { u"m4"_s } << QStringList { u"m4:1"_s, u"m1:2"_s };
}

void TestLibrary::search()
{
    QFETCH(QStringList, hidden);
    QFETCH(bool, showAdult);
    QFETCH(QStringList, favorites);
    QFETCH(QStringList, expected);

    Library<Movie> library(movies(
        {
            { 1, u"Haber Bir"_s, u"10"_s },
            { 2, u"Spor Bir"_s, u"20"_s },
            { 3, u"Gece Haber"_s, u"30"_s },
            { 4, u"Haber Üçüncü"_s, u"10"_s },
        },
        { { u"10"_s, u"HABER"_s }, { u"20"_s, u"SPOR"_s }, { u"30"_s, u"XXX"_s } }));
    library.setHidden(QSet<QString>(hidden.begin(), hidden.end()));
    QCOMPARE(hitsOf(library.search(u"haber"_s, showAdult, favorites)), expected);
}

// Supplies a main() that needs no display. The moc include after it is required because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLibrary)
#include "test_library.moc"
