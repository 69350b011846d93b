/*
 * Exercises the state behind a live channel list: selection, filtering, sorting, search,
 * favourites and recents, with and without stored preferences. Catalogues are assembled from plain
 * rows into real records, handed to a LiveCatalog, changed through its operations and read back as
 * id lists. A fresh preferences store in a temporary folder is opened before each test row and
 * closed before the folder is removed. Tests of persistence attach playlist preferences to a
 * LiveCatalog, then check the store directly or through a second LiveCatalog on the same playlist.
 */
#include "await_task.h"
#include "services/library_prefs.h"
#include "services/prefs_store.h"
#include "state/live_catalog.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;
using namespace orvia;
using orvia::testing::awaitTask;

namespace {

// One category of a fixture. A count can be given without creating channels, which categorySearch
// uses to set the order of its results.
struct CategoryRow {
    QString id;
    QString name;
    int count = 0; // added on top of the channels that name the category
};

// One channel of a fixture. Without addedSeconds the channel counts as undated and never appears
// among the new ones.
struct ChannelRow {
    qint64 id; // becomes "x" + id
    QString categoryId;
    QString name;
    std::optional<qint64> addedSeconds = {};
};

// Records made the way the Xtream client makes them: channels "x" + stream id.
Catalog<Channel> catalogOf(const QList<CategoryRow>& categories, const QList<ChannelRow>& channels)
{
    auto data = std::make_shared<CatalogData<Channel>>();
    for (const CategoryRow& row : categories) {
        data->categories.emplace_back(row.id, row.name);
        // Starts from the row's own count; the channel loop below adds one for each channel that
        // names this category.
        data->categories.back().addToCount(row.count);
    }
    // Converts to UTF-8 and passes the length explicitly, so the pool gets exactly the bytes of
    // the text.
    const auto store = [&data](const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        return data->pool.store(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    };
    for (const ChannelRow& row : channels) {
        Channel::Fields fields;
        fields.idKind = 'x';
        fields.idNumber = row.id;
        // The channel number equals the id number, which is what lets the search for "6" find x6.
        fields.number = row.id;
        fields.name = store(row.name);
        fields.categoryId = store(row.categoryId);
        fields.url = store(u"http://provider.example/live/u/p/%1.m3u8"_s.arg(row.id));
        // Rows give seconds and the record holds milliseconds, so 1000 becomes 1,000,000. An
        // absent value leaves the field at its default.
        if (row.addedSeconds)
            fields.added = *row.addedSeconds * 1000;
        data->items.emplace_back(fields, &data->pool);
        // A channel whose category is not listed, such as x5 with "gone", raises no count but
        // still becomes an item.
        for (Category& category : data->categories)
            if (category.id() == row.categoryId)
                category.addToCount();
    }
    return Catalog<Channel>(std::move(data));
}

// Four categories (one adult) and a channel whose category is not listed.
const QList<CategoryRow> standardCategories {
    { u"news"_s, u"TR: Haber"_s },
    { u"sport"_s, u"TR: Spor"_s },
    { u"adult"_s, u"TR: Yetişkin"_s },
    { u"kids"_s, u"DE: Kinder"_s },
};
// The added times put the dated channels in the order x4, x6, x2, x3, x1 from newest to oldest; x5
// and x7 have no time. Several expected lists depend on these values, so changing one means
// tracing them all.
const QList<ChannelRow> standardChannels {
    { 1, u"news"_s, u"Trt Haber"_s, 1000 },
    { 2, u"news"_s, u"Cnn Turk"_s, 3000 },
    { 3, u"sport"_s, u"Trt Spor"_s, 2000 },
    { 4, u"adult"_s, u"Gece Kanali"_s, 5000 },
    { 5, u"gone"_s, u"Yabanci Kanal"_s },
    { 6, u"kids"_s, u"Kika"_s, 4000 },
    { 7, u"sport"_s, u"A Spor"_s },
};

Catalog<Channel> standardCatalog()
{
    return catalogOf(standardCategories, standardChannels);
}

QStringList idsOf(const std::vector<const Category*>& categories)
{
    QStringList ids;
    for (const Category* category : categories)
        ids.append(category->id());
    return ids;
}

using Groups = QList<std::pair<QString, QStringList>>;

// Identifiers written as one text, separated by spaces.
QStringList list(const char* ids)
{
    // Empty parts are skipped, so an empty text gives an empty list and not a list with one empty
    // string.
    return QString::fromUtf8(ids).split(u' ', Qt::SkipEmptyParts);
}

// Category names written as one text, separated by ", ".
QStringList names(const char* text)
{
    return QString::fromUtf8(text).split(u", "_s);
}

} // namespace

// The live catalogue's views and operations over real catalogue records and
// real per-playlist preferences.
class TestLiveCatalog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before and cleanup() after each row of a test, so no stored value
    // reaches the next row.
    void init();
    void cleanup();

    void visibleChannels_data();
    void visibleChannels();
    void search_data();
    void search();
    void newChannelsAreTheNewestVisibleOnes();
    void selectionAfterHidingOrAdultOff_data();
    void selectionAfterHidingOrAdultOff();
    void recentCategories_data();
    void recentCategories();
    void aToZOrderFollowsTheWholeKey();
    void sortedListIsReusedUntilAChange_data();
    void sortedListIsReusedUntilAChange();
    void categorySearch_data();
    void categorySearch();
    void grouping_data();
    void grouping();
    void selectionLabel_data();
    void selectionLabel();

    void favouritesSurviveACatalogueReload();
    void storedListsAreReadWithThePrefs();
    void changesReachThePlaylistPrefs_data();
    void changesReachThePlaylistPrefs();
    void withoutPrefsChangesStayInMemory();
    void channelListOutlivesItsCatalogue();

private:
    // Each call makes a new preferences object over the one shared store. Two objects with the
    // same playlist id therefore see the same lists, which is how the tests imitate a later load.
    std::unique_ptr<LibraryPrefs> prefsFor(qint64 playlistId)
    {
        return std::make_unique<LibraryPrefs>(m_store, playlistId);
    }

    // Declared before the store on purpose of destruction order: members are destroyed in reverse,
    // so the store would go before its folder even without cleanup().
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<PrefsStore> m_store;
};

void TestLiveCatalog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Opening is asynchronous; waiting here means a test body always starts with a usable store.
    m_store = awaitTask(PrefsStore::open(m_dir->filePath(u"prefs.ini"_s)));
}

// The store finishes its writes before its folder goes.
void TestLiveCatalog::cleanup()
{
    m_store.reset();
    m_dir.reset();
}

// Hidden and adult filters shape the "__all" and "__new" views, while favourites, recents and a
// directly chosen category are shown unfiltered. Ids with no channel, such as x99 and x98, are
// silently left out of the result.
void TestLiveCatalog::visibleChannels_data()
{
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<bool>("showAdult");
    QTest::addColumn<QStringList>("favorites"); // toggled in this order
    QTest::addColumn<QStringList>("played"); // remembered in this order
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QStringList>("expected");

    const QStringList none;
    QTest::addRow("all leaves adult out, keeps the unlisted category")
        << none << false << none << none << u"__all"_s << list("x1 x2 x3 x5 x6 x7");
    QTest::addRow("all with adult shown")
        << none << true << none << none << u"__all"_s << list("x1 x2 x3 x4 x5 x6 x7");
    QTest::addRow("a hidden category leaves all")
        << list("sport") << false << none << none << u"__all"_s << list("x1 x2 x5 x6");
    QTest::addRow("hidden adult category stays out with adult shown")
        << list("adult") << true << none << none << u"__all"_s << list("x1 x2 x3 x5 x6 x7");
    // Here x5 stays visible although its category id is passed for hiding. Library::setHidden()
    // given an unlisted id does take that category's items out, so the two levels differ.
    QTest::addRow("a hidden id that names no category hides nothing")
        << list("gone") << false << none << none << u"__all"_s << list("x1 x2 x3 x5 x6 x7");
    QTest::addRow("favourites in marking order, hidden and adult ones included")
        << list("sport") << false << list("x4 x3 x99 x1") << none << u"__fav"_s << list("x4 x3 x1");
    // Playing x2, x4 and x98 gives the order x98, x4, x2; x98 has no channel, which leaves x4 and
    // x2.
    QTest::addRow("recents newest first, adult included")
        << none << false << none << list("x2 x4 x98") << u"__recent"_s << list("x4 x2");
    QTest::addRow("new leaves adult and undated channels out")
        << none << false << none << none << u"__new"_s << list("x6 x2 x3 x1");
    QTest::addRow("new with adult shown")
        << none << true << none << none << u"__new"_s << list("x4 x6 x2 x3 x1");
    QTest::addRow("new leaves hidden categories out")
        << list("kids") << false << none << none << u"__new"_s << list("x2 x3 x1");
    QTest::addRow("a category in catalogue order")
        << none << false << none << none << u"sport"_s << list("x3 x7");
    QTest::addRow("the unlisted category id") << none << false << none << none << u"gone"_s << list("x5");
    QTest::addRow("an id no channel has") << none << false << none << none << u"nope"_s << QStringList {};
}

void TestLiveCatalog::visibleChannels()
{
    QFETCH(QStringList, hidden);
    QFETCH(bool, showAdult);
    QFETCH(QStringList, favorites);
    QFETCH(QStringList, played);
    QFETCH(QString, selection);
    QFETCH(QStringList, expected);

    LiveCatalog live;
    live.setCatalog(standardCatalog());
    live.setCategoriesHidden(hidden, true);
    live.setShowAdult(showAdult);
    for (const QString& id : favorites)
        QVERIFY(live.toggleFavorite(id));
    for (const QString& id : played)
        live.rememberChannel(id);
    // The selection comes last because hiding the selected category or switching adult content off
    // can move it back to "__all".
    live.selectCategory(selection);

    QCOMPARE(live.visibleChannels().ids(), expected);
    // The visible count describes the whole filtered catalogue, so it is compared only on rows
    // that show that list.
    if (selection == u"__all")
        QCOMPARE(live.visibleCount(), expected.size());
}

// Both matches for "trt" score as prefixes, so the shorter x3 leads until x1 is a favourite. Being
// a favourite does not get an adult channel past the filter, unlike in the favourites view.
void TestLiveCatalog::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("showAdult");
    QTest::addColumn<QStringList>("favorites");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("shorter name first") << u"trt"_s << false << QStringList {} << list("x3 x1");
    QTest::addRow("a favourite moves up") << u"trt"_s << false << list("x1") << list("x1 x3");
    QTest::addRow("adult channel not found") << u"gece"_s << false << QStringList {} << QStringList {};
    QTest::addRow("adult channel found when shown") << u"gece"_s << true << QStringList {} << list("x4");
    QTest::addRow("adult favourite still not found") << u"gece"_s << false << list("x4") << QStringList {};
    QTest::addRow("unlisted category searched") << u"yabanci"_s << false << QStringList {} << list("x5");
    QTest::addRow("channel number") << u"6"_s << false << QStringList {} << list("x6");
    QTest::addRow("empty query") << u" "_s << false << QStringList {} << QStringList {};
}

void TestLiveCatalog::search()
{
    QFETCH(QString, query);
    QFETCH(bool, showAdult);
    QFETCH(QStringList, favorites);
    QFETCH(QStringList, expected);

    LiveCatalog live;
    live.setCatalog(standardCatalog());
    live.setShowAdult(showAdult);
    for (const QString& id : favorites)
        live.toggleFavorite(id);
    QCOMPARE(live.search(query).ids(), expected);
}

void TestLiveCatalog::newChannelsAreTheNewestVisibleOnes()
{
    QList<ChannelRow> channels;
    // 37 and 250 share no factor, so i * 37 modulo 250 takes each value from 0 to 249 once. All
    // 250 times differ, run from 10,000 to 12,490 seconds, and come in mixed order: i = 1 gives
    // 10,370.
    for (qint64 i = 1; i <= 250; ++i)
        channels.append({ i, u"news"_s, u"Kanal %1"_s.arg(i), 10'000 + (i * 37) % 250 * 10 });
    // Newer than all the others but adult, so it must stay out until adult content is shown. The
    // undated channel after it must never appear.
    channels.append({ 900, u"adult"_s, u"Gece"_s, 99'999 });
    channels.append({ 901, u"news"_s, u"Tarihsiz"_s });
    LiveCatalog live;
    live.setCatalog(catalogOf(standardCategories, channels));

    const ChannelList fresh = live.newChannels();
    QCOMPARE(fresh.size(), qsizetype(LiveCatalog::NewChannelLimit));
    for (qsizetype i = 1; i < fresh.size(); ++i)
        QVERIFY2(*fresh.at(i - 1).added() >= *fresh.at(i).added(), "newest first");
    // The largest remainder is 249, giving 12,490 seconds, compared in milliseconds.
    QCOMPARE(*fresh.at(0).added(), qint64(10'000 + 249 * 10) * 1000);
    // The 50 oldest of the 250 are cut.
    QCOMPARE(*fresh.at(fresh.size() - 1).added(), qint64(10'000 + 50 * 10) * 1000);
    QVERIFY(!fresh.ids().contains(u"x900"_s));
    QVERIFY(live.hasNewChannels());
    // A second call with nothing changed in between must hand out the same list. The calls further
    // down change a filter first and must then see new content.
    QVERIFY2(live.newChannels().sameStorageAs(fresh), "computed once until a change");

    live.setShowAdult(true);
    QCOMPARE(live.newChannels().at(0).id(), u"x900"_s);
    // Hiding the news category removes all ordinary channels, which leaves x900 alone; switching
    // adult content off then empties the list.
    live.setCategoryHidden(u"news"_s, true);
    QCOMPARE(live.newChannels().ids(), QStringList { u"x900"_s });
    live.setShowAdult(false);
    QVERIFY(!live.hasNewChannels());
}

// The selection falls back to "__all" only when the change removes the selected category from
// view. Special views and ids that name no category are left as they are.
void TestLiveCatalog::selectionAfterHidingOrAdultOff_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("expected");

    QTest::addRow("hiding the selected category") << u"sport"_s << u"hide"_s << list("sport") << u"__all"_s;
    QTest::addRow("hiding another category") << u"sport"_s << u"hide"_s << list("news") << u"sport"_s;
    QTest::addRow("hiding several with the selected")
        << u"sport"_s << u"hide"_s << list("news sport") << u"__all"_s;
    QTest::addRow("hiding while a special one is selected")
        << u"__fav"_s << u"hide"_s << list("sport") << u"__fav"_s;
    QTest::addRow("showing the selected category") << u"sport"_s << u"show"_s << list("sport") << u"sport"_s;
    QTest::addRow("adult off with the adult category selected")
        << u"adult"_s << u"adultOff"_s << QStringList {} << u"__all"_s;
    QTest::addRow("adult off with another category selected")
        << u"news"_s << u"adultOff"_s << QStringList {} << u"news"_s;
    QTest::addRow("adult off with an unknown id selected")
        << u"nope"_s << u"adultOff"_s << QStringList {} << u"nope"_s;
}

void TestLiveCatalog::selectionAfterHidingOrAdultOff()
{
    QFETCH(QString, selection);
    QFETCH(QString, action);
    QFETCH(QStringList, ids);
    QFETCH(QString, expected);

    LiveCatalog live;
    live.setCatalog(standardCatalog());
    // Adult content is switched on before selecting, so that "adultOff" is a real change and the
    // adult category is visible when it is chosen.
    live.setShowAdult(true);
    live.selectCategory(selection);
    if (action == u"hide")
        live.setCategoriesHidden(ids, true);
    else if (action == u"show")
        live.setCategoriesHidden(ids, false);
    else
        live.setShowAdult(false);
    QCOMPARE(live.categoryId(), expected);
}

// Recorded ids and shown categories are two different lists. Any non-special selection is
// recorded, newest first, even an unknown or adult one; only visible catalogue categories are
// shown.
void TestLiveCatalog::recentCategories_data()
{
    QTest::addColumn<QStringList>("selections");
    QTest::addColumn<QStringList>("hide");
    QTest::addColumn<QStringList>("expectedIds");
    QTest::addColumn<QStringList>("expectedShown");

    QTest::addRow("special selections are not recorded")
        << list("__fav __all __recent __new") << QStringList {} << QStringList {} << QStringList {};
    QTest::addRow("a repeat keeps one entry at the front")
        << list("news sport __fav news") << QStringList {} << list("news sport") << list("news sport");
    // Seven selections are made and six are kept, so "news", the oldest, drops out. Of the rest,
    // a, b and c are not in the catalogue and the adult category is filtered, leaving kids and
    // sport.
    QTest::addRow("six at most, unknown and adult ones not shown")
        << list("news sport kids adult a b c") << QStringList {} << list("c b a adult kids sport")
        << list("kids sport");
    QTest::addRow("hidden ones are not shown")
        << list("news sport") << list("sport") << list("sport news") << list("news");
}

void TestLiveCatalog::recentCategories()
{
    QFETCH(QStringList, selections);
    QFETCH(QStringList, hide);
    QFETCH(QStringList, expectedIds);
    QFETCH(QStringList, expectedShown);

    LiveCatalog live;
    live.setCatalog(standardCatalog());
    for (const QString& id : selections)
        live.selectCategory(id);
    // Hiding follows the selections, so an already recorded category must stay recorded. When the
    // hidden one is also selected, the fallback to "__all" adds no entry, since special ids are
    // not recorded.
    live.setCategoriesHidden(hide, true);
    QCOMPARE(live.recentCategoryIds(), expectedIds);
    QCOMPARE(idsOf(live.recentCategories()), expectedShown);
}

void TestLiveCatalog::aToZOrderFollowsTheWholeKey()
{
    // Keys that agree in their first eight bytes, and keys that are prefixes of others.
    LiveCatalog live;
    // The first three names share the bytes "kanal do", so an order based on eight bytes alone
    // would leave them tied. The order is by text, not by numeric value: "10" sorts before "2",
    // which puts x2 ahead of x1.
    live.setCatalog(catalogOf({ { u"c"_s, u"TR: Ulusal"_s } },
        {
            { 1, u"c"_s, u"Kanal Dokuz 2"_s },
            { 2, u"c"_s, u"Kanal Dokuz 10"_s },
            { 3, u"c"_s, u"Kanal Dokuz"_s },
            { 4, u"c"_s, u"Kanal D"_s },
            { 5, u"c"_s, u"Çay Tv"_s },
            { 6, u"c"_s, u"Kanal"_s },
        }));
    live.setSortedAz(true);
    // The folded key of x5 starts with c, which brings it before every "kanal". A key that is a
    // prefix of another comes first, hence x6, x4, x3.
    QCOMPARE(live.visibleChannels().ids(), list("x5 x6 x4 x3 x2 x1"));
}

// Every change of filter, order or catalogue must drop the kept list, even one that cannot alter
// the content: hiding kids does not touch the sport list, and setting the same order again changes
// nothing, yet both expect a new list.
void TestLiveCatalog::sortedListIsReusedUntilAChange_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("reused");

    for (const QString& selection : { u"__all"_s, u"sport"_s }) {
        QTest::addRow("%s, nothing changes", qPrintable(selection)) << selection << u"none"_s << true;
        // Viewing another category in between must not push out the list kept for the first one.
        QTest::addRow("%s, another category selected and back", qPrintable(selection))
            << selection << u"selectAway"_s << true;
        QTest::addRow("%s, a category hidden", qPrintable(selection)) << selection << u"hide"_s << false;
        QTest::addRow("%s, adult shown", qPrintable(selection)) << selection << u"adult"_s << false;
        QTest::addRow("%s, order set again", qPrintable(selection)) << selection << u"sortAgain"_s << false;
        QTest::addRow("%s, new catalogue", qPrintable(selection)) << selection << u"catalogue"_s << false;
    }
}

void TestLiveCatalog::sortedListIsReusedUntilAChange()
{
    QFETCH(QString, selection);
    QFETCH(QString, change);
    QFETCH(bool, reused);

    LiveCatalog live;
    live.setCatalog(standardCatalog());
    live.setSortedAz(true);
    live.selectCategory(selection);
    const ChannelList first = live.visibleChannels();
    // The sorted keys are a spor, cnn turk, kika, trt haber, trt spor and yabanci kanal; x4 is
    // missing because adult content is off.
    const QStringList expected = selection == u"__all"
        ? list("x7 x2 x6 x1 x3 x5") // by search key: a spor, cnn turk, kika, trt ...
        : list("x7 x3");
    QCOMPARE(first.ids(), expected);

    if (change == u"selectAway") {
        live.selectCategory(u"kids"_s);
        QCOMPARE(live.visibleChannels().ids(), QStringList { u"x6"_s });
        live.selectCategory(selection);
    } else if (change == u"hide") {
        live.setCategoryHidden(u"kids"_s, true);
    } else if (change == u"adult") {
        live.setShowAdult(true);
    } else if (change == u"sortAgain") {
        live.setSortedAz(true);
    } else if (change == u"catalogue") {
        live.setCatalog(standardCatalog());
    }
    const ChannelList second = live.visibleChannels();
    // Compares identity, not content. The ids may well be equal after a change and still the list
    // must be a new one.
    QCOMPARE(second.sameStorageAs(first), reused);

    // Back in catalogue order nothing is kept: two calls in a row give separate lists, and the
    // first id is again the first one in the fixture.
    live.setSortedAz(false);
    const ChannelList unsorted = live.visibleChannels();
    QVERIFY(!unsorted.sameStorageAs(second));
    QVERIFY2(!live.visibleChannels().sameStorageAs(unsorted), "the list order is computed on each call");
    QCOMPARE(unsorted.ids().first(), selection == u"__all" ? u"x1"_s : u"x3"_s);
}

// Matching follows word starts as in the library, with one extra rule: a query of digits alone
// finds no category. "1" therefore misses "1 Numara" although it starts that name, while "1 num"
// finds it.
void TestLiveCatalog::categorySearch_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("showAdult");
    QTest::addColumn<QStringList>("expected");

    // The counts 9, 5, 2 and 1 set this order; the adult category has 20 and would lead if it were
    // not filtered.
    QTest::addRow("prefix of a word, most channels first")
        << u"spo"_s << false << list("spor-haber spor haber-spor sporx");
    QTest::addRow("inside a word is no match") << u"or"_s << false << QStringList {};
    QTest::addRow("two words in either order") << u"haber spo"_s << false << list("spor-haber haber-spor");
    QTest::addRow("folded query") << u"SPOR HABER"_s << false << list("spor-haber haber-spor");
    QTest::addRow("adult category only when shown") << u"yetiş"_s << true << list("adult-spor");
    QTest::addRow("adult category left out") << u"yetiş"_s << false << QStringList {};
    QTest::addRow("digits only: a channel number is typed") << u"1"_s << false << QStringList {};
    QTest::addRow("many digits") << u"123"_s << false << QStringList {};
    QTest::addRow("digits with a word") << u"1 num"_s << false << list("numbered");
    QTest::addRow("empty") << u""_s << false << QStringList {};
    QTest::addRow("punctuation folds to nothing") << u"!?"_s << false << QStringList {};
}

void TestLiveCatalog::categorySearch()
{
    QFETCH(QString, query);
    QFETCH(bool, showAdult);
    QFETCH(QStringList, expected);

    LiveCatalog live;
    // No channels are passed, so the category counts are exactly the numbers in the rows.
    live.setCatalog(catalogOf(
        {
            { u"spor"_s, u"TR: SPOR"_s, 5 },
            { u"spor-haber"_s, u"TR: Spor Haber"_s, 9 },
            { u"haber-spor"_s, u"DE: Haber Spor"_s, 2 },
            { u"sporx"_s, u"Sporx"_s, 1 },
            { u"adult-spor"_s, u"TR: Yetişkin Spor"_s, 20 },
            { u"numbered"_s, u"1 Numara"_s, 3 },
        },
        {}));
    live.setShowAdult(showAdult);
    QCOMPARE(idsOf(live.searchCategories(query)), expected);
}

// Labels appear only when more than one group is left after filtering. A colon and a vertical bar
// both end a prefix, so "TR: Haber" and "TR | Spor" belong together.
void TestLiveCatalog::grouping_data()
{
    QTest::addColumn<QStringList>("names"); // category i gets the id "c" + i
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<Groups>("expected");

    QTest::addRow("no prefixes at all: one group without label")
        << names("Haber, Spor") << QStringList {} << Groups { { u""_s, list("c0 c1") } };
    QTest::addRow("one shared prefix: one group without label")
        << names("TR: Haber, TR | Spor") << QStringList {} << Groups { { u""_s, list("c0 c1") } };
    QTest::addRow("groups in the order of their first category")
        << names("TR: Haber, DE: Sport, TR: Spor") << QStringList {}
        << Groups { { u"TR"_s, list("c0 c2") }, { u"DE"_s, list("c1") } };
    QTest::addRow("no prefix goes under Diğer")
        << names("Spor, TR: Haber") << QStringList {}
        << Groups { { u"Diğer"_s, list("c0") }, { u"TR"_s, list("c1") } };
    // Hiding c1 removes DE and the adult filter removes UK. Only TR is left, so its two categories
    // form a single group without a label.
    QTest::addRow("hidden and adult categories are not grouped")
        << names("TR: Haber, DE: Sport, UK: Adult, TR: Spor") << list("c1")
        << Groups { { u""_s, list("c0 c3") } };
    QTest::addRow("nothing visible") << names("TR: Haber") << list("c0") << Groups {};
}

void TestLiveCatalog::grouping()
{
    // This local variable hides the names() helper for the rest of the function; the helper is
    // used only in the data slot.
    QFETCH(QStringList, names);
    QFETCH(QStringList, hidden);
    QFETCH(Groups, expected);

    QList<CategoryRow> categories;
    for (qsizetype i = 0; i < names.size(); ++i)
        categories.append({ u"c%1"_s.arg(i), names.at(i) });
    LiveCatalog live;
    live.setCatalog(catalogOf(categories, {}));
    live.setCategoriesHidden(hidden, true);

    Groups groups;
    // Groups are reduced to key and ids, because the group itself holds pointers into the
    // catalogue that cannot be compared with literal values.
    for (const CategoryGroup& group : live.groupedCategories())
        groups.append({ group.key, idsOf(group.categories) });
    QCOMPARE(groups, expected);
}

// A listed category shows its prefix and cleaned name joined by a dot, or the name alone without a
// prefix. The id "gone" is used by a channel but not listed, so it gets the general label.
void TestLiveCatalog::selectionLabel_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("expected");

    QTest::addRow("all") << u"__all"_s << u"Tüm kanallar"_s;
    QTest::addRow("favourites") << u"__fav"_s << u"Favoriler"_s;
    QTest::addRow("recent") << u"__recent"_s << u"Son izlenenler"_s;
    QTest::addRow("new") << u"__new"_s << u"Yeni eklenenler"_s;
    QTest::addRow("category with prefix") << u"news"_s << u"TR · Haber"_s;
    QTest::addRow("category without prefix") << u"plain"_s << u"Belgesel"_s;
    QTest::addRow("unknown category") << u"gone"_s << u"Kategori"_s;
}

void TestLiveCatalog::selectionLabel()
{
    QFETCH(QString, selection);
    QFETCH(QString, expected);

    QList<CategoryRow> categories = standardCategories;
    // The name is stored in capitals and expected back as "Belgesel", so the label is not the raw
    // category name.
    categories.append({ u"plain"_s, u"BELGESEL"_s });
    LiveCatalog live;
    live.setCatalog(catalogOf(categories, standardChannels));
    live.selectCategory(selection);
    QCOMPARE(live.selectionLabel(), expected);
}

void TestLiveCatalog::favouritesSurviveACatalogueReload()
{
    // Keeps x1, x3 and x6. The last is no favourite, which gives the isFavorite() check below a
    // channel that exists but must answer no.
    const QList<ChannelRow> withoutTwo { standardChannels[0], standardChannels[2], standardChannels[5] };

    LiveCatalog live;
    live.usePrefs(prefsFor(7));
    live.setCatalog(standardCatalog());
    for (const QString& id : { u"x1"_s, u"x2"_s, u"x3"_s })
        QVERIFY(live.toggleFavorite(id));

    // A later load of the same playlist: the lists are read again, and the
    // provider has dropped channel 2 for now.
    LiveCatalog reloaded;
    reloaded.usePrefs(prefsFor(7));
    reloaded.setCatalog(catalogOf(standardCategories, withoutTwo));
    QCOMPARE(reloaded.favoriteChannels().ids(), (list("x1 x3")));
    // The stored ids keep x2 while its channel is absent, and only the channel list leaves it out.
    // Dropping it here would lose the favourite when the provider brings the channel back.
    QCOMPARE(reloaded.favoriteIds(), (list("x1 x2 x3")));
    QVERIFY(!reloaded.isFavorite(*reloaded.channelById(u"x6")));

    reloaded.setCatalog(standardCatalog());
    QCOMPARE(reloaded.favoriteChannels().ids(), (list("x1 x2 x3")));

    // False means the toggle removed the mark, and the store shows the shorter list right after
    // the call.
    QVERIFY(!reloaded.toggleFavorite(u"x2"_s));
    QCOMPARE(m_store->list(u"pl.7.fav"_s), (list("x1 x3")));
    QVERIFY2(m_store->list(u"pl.8.fav"_s).isEmpty(), "another playlist keeps its own list");
}

// Each write is awaited, so the preferences attached afterwards find all the values in place.
void TestLiveCatalog::storedListsAreReadWithThePrefs()
{
    awaitTask(m_store->setList(u"pl.3.hidden"_s, { u"sport"_s, u"kids"_s, u"sport"_s }));
    awaitTask(m_store->setList(u"pl.3.recent"_s, { u"x6"_s, u"x1"_s }));
    awaitTask(m_store->setList(u"pl.3.recentCats"_s, { u"kids"_s, u"news"_s }));
    awaitTask(m_store->setFlag(u"showAdult"_s, true));

    LiveCatalog live;
    live.usePrefs(prefsFor(3));
    live.setCatalog(standardCatalog());
    // The stored list names sport twice; reading keeps the first occurrence only.
    QCOMPARE(live.hiddenIds(), (list("sport kids")));
    QCOMPARE(idsOf(live.hiddenCategories()), (list("sport kids")));
    QCOMPARE(idsOf(live.visibleCategories()), (list("news adult")));
    QVERIFY(live.showAdult());
    QCOMPARE(live.visibleChannels().ids(), (list("x1 x2 x4 x5")));
    live.selectCategory(LiveCatalog::RecentId);
    // x6 is listed although its category is hidden, since the recents view applies no filter. The
    // recent categories do, which leaves only news.
    QCOMPARE(live.visibleChannels().ids(), (list("x6 x1")));
    QCOMPARE(idsOf(live.recentCategories()), QStringList { u"news"_s });
}

// Each kind of list has its own order: favourites and hidden ids grow at the end, recents put the
// newest in front. The adult switch is stored under a key without a playlist id, so it is shared
// by all playlists.
void TestLiveCatalog::changesReachThePlaylistPrefs_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");

    QTest::addRow("favourite") << u"favorite"_s << u"pl.7.fav"_s << QVariant(list("x6 x1"));
    QTest::addRow("unfavourite") << u"unfavorite"_s << u"pl.7.fav"_s << QVariant(list("x1"));
    QTest::addRow("played channel") << u"play"_s << u"pl.7.recent"_s << QVariant(list("x1 x2"));
    QTest::addRow("removed recent channel") << u"removeRecent"_s << u"pl.7.recent"_s << QVariant(list("x1"));
    QTest::addRow("cleared recent channels")
        << u"clearRecent"_s << u"pl.7.recent"_s << QVariant(QStringList {});
    QTest::addRow("selected category") << u"select"_s << u"pl.7.recentCats"_s << QVariant(list("sport news"));
    QTest::addRow("special selection not recorded")
        << u"selectSpecial"_s << u"pl.7.recentCats"_s << QVariant(QStringList {});
    QTest::addRow("removed recent category")
        << u"removeRecentCategory"_s << u"pl.7.recentCats"_s << QVariant(list("news"));
    QTest::addRow("hidden in the order hidden")
        << u"hide"_s << u"pl.7.hidden"_s << QVariant(list("sport news"));
    QTest::addRow("shown again") << u"unhide"_s << u"pl.7.hidden"_s << QVariant(list("news"));
    QTest::addRow("adult switch is global") << u"adult"_s << u"showAdult"_s << QVariant(true);
}

void TestLiveCatalog::changesReachThePlaylistPrefs()
{
    QFETCH(QString, operation);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);

    LiveCatalog live;
    live.usePrefs(prefsFor(7));
    live.setCatalog(standardCatalog());
    // The functions capture the local LiveCatalog by reference, so they may run only within this
    // test. Building the map runs none of them.
    const std::map<QString, std::function<void()>> operations {
        { u"favorite"_s,
            [&] {
                live.toggleFavorite(u"x6"_s);
                live.toggleFavorite(u"x1"_s);
            } },
        { u"unfavorite"_s,
            [&] {
                live.toggleFavorite(u"x6"_s);
                live.toggleFavorite(u"x1"_s);
                // The second toggle of x6 takes it out again, leaving x1.
                live.toggleFavorite(u"x6"_s);
            } },
        { u"play"_s,
            [&] {
                live.rememberChannel(u"x2"_s);
                live.rememberChannel(u"x1"_s);
            } },
        { u"removeRecent"_s,
            [&] {
                live.rememberChannel(u"x2"_s);
                live.rememberChannel(u"x1"_s);
                live.removeRecentChannel(u"x2"_s);
            } },
        { u"clearRecent"_s,
            [&] {
                live.rememberChannel(u"x2"_s);
                live.clearRecentChannels();
            } },
        { u"select"_s,
            [&] {
                live.selectCategory(u"news"_s);
                live.selectCategory(u"sport"_s);
            } },
        { u"selectSpecial"_s, [&] { live.selectCategory(u"__new"_s); } },
        { u"removeRecentCategory"_s,
            [&] {
                live.selectCategory(u"news"_s);
                live.selectCategory(u"sport"_s);
                live.removeRecentCategory(u"sport"_s);
            } },
        { u"hide"_s,
            [&] {
                live.setCategoryHidden(u"sport"_s, true);
                // Hides through the list form after the single form, to show that both append to
                // the same stored list.
                live.setCategoriesHidden({ u"news"_s }, true);
            } },
        { u"unhide"_s,
            [&] {
                live.setCategoriesHidden({ u"sport"_s, u"news"_s }, true);
                live.setCategoryHidden(u"sport"_s, false);
            } },
        { u"adult"_s, [&] { live.setShowAdult(true); } },
    };
    // Only the operation named by the row runs. A name missing from the map makes at() throw
    // instead of passing unnoticed.
    operations.at(operation)();

    if (expected.typeId() == QMetaType::Bool)
        QCOMPARE(m_store->flag(key, !expected.toBool()), expected.toBool());
    else
        QCOMPARE(m_store->list(key), expected.toStringList());

    // The memory says the same as the store.
    LiveCatalog again;
    // This second instance gets no catalogue, so the lists compared below come from the stored
    // preferences alone.
    again.usePrefs(prefsFor(7));
    QCOMPARE(again.favoriteIds(), live.favoriteIds());
    QCOMPARE(again.recentChannelIds(), live.recentChannelIds());
    QCOMPARE(again.recentCategoryIds(), live.recentCategoryIds());
    QCOMPARE(again.hiddenIds(), live.hiddenIds());
    QCOMPARE(again.showAdult(), live.showAdult());
}

// With no preferences attached, all operations still work on the lists in memory. Nothing may land
// in the store, not even under playlist id 0.
void TestLiveCatalog::withoutPrefsChangesStayInMemory()
{
    LiveCatalog live;
    live.setCatalog(standardCatalog());
    QVERIFY(live.toggleFavorite(u"x3"_s));
    live.rememberChannel(u"x2"_s);
    live.setCategoryHidden(u"news"_s, true);
    QCOMPARE(live.favoriteIds(), QStringList { u"x3"_s });
    QCOMPARE(live.recentChannelIds(), QStringList { u"x2"_s });
    // Six channels are visible without the adult one; hiding news takes out x1 and x2.
    QCOMPARE(live.visibleCount(), 4);
    QVERIFY(m_store->list(u"pl.0.fav"_s).isEmpty());
}

void TestLiveCatalog::channelListOutlivesItsCatalogue()
{
    LiveCatalog live;
    live.setCatalog(standardCatalog());
    // The list is taken before the catalogue is replaced and read afterwards. It must keep the old
    // records and their text usable by itself, because the LiveCatalog has moved on to the new
    // catalogue.
    const ChannelList before = live.visibleChannels();
    live.setCatalog(catalogOf({}, { { 42, u"x"_s, u"Tek Kanal"_s } }));
    QCOMPARE(before.at(0).displayName().toQString(), u"Trt Haber"_s);
    QCOMPARE(live.visibleChannels().ids(), QStringList { u"x42"_s });
}

// The tests need an application object for their asynchronous store but no window system, so the
// main without a GUI is enough.
QTEST_GUILESS_MAIN(TestLiveCatalog)
#include "test_live_catalog.moc"
