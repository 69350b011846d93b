/*
 * Checks the rules of the VOD browser, its poster cards, the detail screens and the play requests
 * against small catalogues built in memory. Helpers turn short rows into Movie and Series records,
 * season sizes into a SeriesInfo and a few numbers into progress entries; the slots pass these to
 * the rule functions and compare ids, texts or sizes. Selections and sorted lists are vectors of
 * pointers into a catalogue, so a test holds the catalogue in a local for as long as it reads
 * them. Ids carry their kind: "m1" is a movie, "s1" a series, and "e101" the progress key of an
 * episode.
 */
#include "core/library.h"
#include "core/poster_metrics.h"
#include "core/series_resume.h"
#include "core/vod_browser_body.h"
#include "core/vod_grid.h"
#include "core/vod_labels.h"
#include "core/vod_selection.h"
#include "core/vod_sort.h"
#include "services/watch_progress.h"
#include "state/vod_requests.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace orvia;
using std::chrono::seconds;

namespace {

// One catalogue row; a rating of 0 and a date of 0 stand for none.
struct Row {
    // The number alone; the record's id() puts the kind before it, so 1 reads as "m1" from
    // movies() and "s1" from series().
    qint64 id;
    QString name;
    double rating = 0;
    EpochMs date = 0; // `added` of a movie, `lastModified` of a series
    // No test lists a category "1", so rows left at this default belong to a category their
    // catalogue does not know.
    QString categoryId = u"1"_s;
    // Read by series() alone, with 0 for none; movies() ignores it.
    int releaseYear = 0;
    // A movie's poster or a series' cover; when empty, the record's field is left unset.
    QString image = {};
};

std::optional<double> ratingOf(const Row& row)
{
    // A negative rating counts as none too, while dateOf drops only an exact 0.
    return row.rating > 0 ? std::optional(row.rating) : std::nullopt;
}

std::optional<EpochMs> dateOf(const Row& row)
{
    return row.date ? std::optional(row.date) : std::nullopt;
}

using Categories = QList<std::pair<QString, QString>>;

// Records made as the Xtream reader makes them, into a catalogue of their own.
Catalog<Movie> movies(const QList<Row>& rows, const Categories& categories = {})
{
    // Texts go into the pool of the same object that holds the records, and each record is given
    // that pool's address. The object stays put on the heap when the shared pointer is moved into
    // the catalogue, so those addresses remain good.
    auto data = std::make_shared<CatalogData<Movie>>();
    for (const auto& [id, name] : categories)
        data->categories.emplace_back(id, name);
    for (const Row& row : rows) {
        Movie::Fields fields;
        fields.streamId = row.id;
        fields.name = data->pool.store(row.name.toStdString());
        fields.categoryId = data->pool.store(row.categoryId.toStdString());
        fields.extension = data->pool.store("mp4");
        // Storing an empty text would give the record a poster that is present but empty, and the
        // tests for a missing image would no longer test that.
        if (!row.image.isEmpty())
            fields.poster = data->pool.store(row.image.toStdString());
        fields.rating = ratingOf(row);
        fields.added = dateOf(row);
        data->items.emplace_back(fields, &data->pool);
    }
    // Comes after the loop so that every record is in place, and before the data is handed over to
    // the catalogue.
    data->deriveAll();
    return Catalog<Movie>(std::move(data));
}

Catalog<Series> series(const QList<Row>& rows, const Categories& categories = {})
{
    // The same steps as movies(), with the image going to the cover, the date to lastModified, and
    // the release year added.
    auto data = std::make_shared<CatalogData<Series>>();
    for (const auto& [id, name] : categories)
        data->categories.emplace_back(id, name);
    for (const Row& row : rows) {
        Series::Fields fields;
        fields.seriesId = row.id;
        fields.name = data->pool.store(row.name.toStdString());
        fields.categoryId = data->pool.store(row.categoryId.toStdString());
        if (!row.image.isEmpty())
            fields.cover = data->pool.store(row.image.toStdString());
        fields.rating = ratingOf(row);
        fields.lastModified = dateOf(row);
        // 0 must stay unset, or a series without a known year would carry the year 0.
        if (row.releaseYear)
            fields.releaseYear = row.releaseYear;
        data->items.emplace_back(fields, &data->pool);
    }
    data->deriveAll();
    return Catalog<Series>(std::move(data));
}

// Gives the addresses of the catalogue's own records in list order. They dangle once the last
// owner of its data is gone, so do not pass a temporary catalogue and keep the result.
template <class Item> std::vector<const Item*> pointers(const Catalog<Item>& catalog)
{
    std::vector<const Item*> result;
    for (const Item& item : catalog.items())
        result.push_back(&item);
    return result;
}

// Turns a result into ids, which QCOMPARE can print when an order is wrong. Every pointer is
// dereferenced, so a null in the list would crash here.
template <class Item> QStringList idsOf(const std::vector<const Item*>& items)
{
    QStringList ids;
    for (const Item* item : items)
        ids.append(item->id());
    return ids;
}

// The key tells the kind, "m" for a movie and "e" for an episode; tests give a series id with
// episodes only. The title is the same for all entries because no test looks at it.
ProgressEntry entry(const QString& key, qint64 position, qint64 duration, std::optional<qint64> seriesId = {})
{
    ProgressEntry result;
    result.key = key;
    result.positionSecs = position;
    result.durationSecs = duration;
    result.seriesId = seriesId;
    result.title = u"Başlık"_s;
    return result;
}

// Episode ids are season × 100 + number: "101" is S01B01.
using SeasonSizes = QList<std::pair<int, int>>;

// { { 1, 3 }, { 2, 3 } } gives "101" to "103" and "201" to "203". Seasons stay in the order given,
// even when unsorted, and a count of 0 leaves a season with an empty list. Ids stay unique while a
// season has fewer than 100 episodes.
SeriesInfo seriesInfo(const SeasonSizes& seasons)
{
    SeriesInfo info;
    for (const auto& [season, count] : seasons) {
        QList<Episode> episodes;
        for (int number = 1; number <= count; ++number) {
            Episode episode;
            episode.id = QString::number(season * 100 + number);
            episode.season = season;
            episode.episodeNum = number;
            episode.title = u"Bölüm "_s + QString::number(number);
            episodes.append(episode);
        }
        info.episodes.emplace_back(season, episodes);
    }
    return info;
}

// Instants in UTC; the test runs five and a half hours east of it.
EpochMs utc(int year, int month, int day, int hour, int minute)
{
    // Fixed to UTC so that the instant is the same wherever the test runs; only the date text made
    // from it depends on the local zone.
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch();
}

// The sort fixture: list order differs from every sorted order.
const QList<Row> sortRows {
    { 1, u"Zeta"_s, 7.5, 2000 },
    { 2, u"Çılgın Gün"_s, 0, 0 },
    { 3, u"alpha"_s, 9.0, 3000 },
    { 4, u"Mavi"_s, 0.5, 1000 },
};

} // namespace

// Needed for the types used as table columns. An optional is a type of its own, so declaring
// ProgressEntry would not cover it; SeasonSizes needs no line because Qt registers lists and pairs
// of known types itself.
Q_DECLARE_METATYPE(orvia::VodKind)
Q_DECLARE_METATYPE(orvia::VodBrowserBody)
Q_DECLARE_METATYPE(std::optional<orvia::ProgressEntry>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QString>)

// The rules of the VOD browser and the detail screens.
class TestVodRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sortMovies_data();
    void sortMovies();
    void sortAzPastTheFirstBytes_data();
    void sortAzPastTheFirstBytes();
    void sortSeriesByTheirOwnDate();
    void sortLabels_data();
    void sortLabels();
    void gridColumns_data();
    void gridColumns();
    void cardHeight_data();
    void cardHeight();
    void gridGeometry();
    void browserBody_data();
    void browserBody();
    void selectionLabel_data();
    void selectionLabel();
    void browserTexts_data();
    void browserTexts();
    void problemText_data();
    void problemText();
    void subtitles_data();
    void subtitles();
    void facts_data();
    void facts();
    void watchRules_data();
    void watchRules();
    void episodeLine_data();
    void episodeLine();
    void resumePoint_data();
    void resumePoint();
    void shownSeason_data();
    void shownSeason();
    void playQueue_data();
    void playQueue();
    void episodeRequestsFollowTheQueue();
    void movieRequest_data();
    void movieRequest();
    void movieSelection_data();
    void movieSelection();
    void seriesContinueBySeriesId();
    void shortcutChips_data();
    void shortcutChips();
    void signature();
    void cacheReusesUntilAnInputChanges();
};

void TestVodRules::sortMovies_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("order");
    QTest::addRow("default keeps list order")
        << u"default"_s << QStringList { u"m1"_s, u"m2"_s, u"m3"_s, u"m4"_s };
    // A mode this version of the setting does not know must behave like the default, not fail or
    // drop items.
    QTest::addRow("unknown keeps list order")
        << u"views"_s << QStringList { u"m1"_s, u"m2"_s, u"m3"_s, u"m4"_s };
    // By folded keys: "Çılgın" is "cilgin", before "mavi"; raw code units would put it last.
    QTest::addRow("az by search key") << u"az"_s << QStringList { u"m3"_s, u"m2"_s, u"m4"_s, u"m1"_s };
    // Highest first: 9.0, 7.5, 0.5, then the movie without a rating. The low 0.5 shows that any
    // rating at all goes before none.
    QTest::addRow("rating, unrated last")
        << u"rating"_s << QStringList { u"m3"_s, u"m1"_s, u"m4"_s, u"m2"_s };
    QTest::addRow("new, undated last") << u"new"_s << QStringList { u"m3"_s, u"m1"_s, u"m4"_s, u"m2"_s };
}

void TestVodRules::sortMovies()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, order);
    const Catalog<Movie> catalog = movies(sortRows);
    const std::vector<const Movie*> items = pointers(catalog);
    QCOMPARE(idsOf(sortedVod(items, vodSortMode(mode))), order);
    // Sorting returns a new list. The one passed in has to keep its order, since the default mode
    // relies on it.
    QCOMPARE(idsOf(items), (QStringList { u"m1"_s, u"m2"_s, u"m3"_s, u"m4"_s }));
}

void TestVodRules::sortAzPastTheFirstBytes_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("order");
    // All three keys share their first eight letters, "the dark", so a comparison of the beginning
    // alone ends in a tie. The full keys decide: the bare title, then "castle", then "knight".
    QTest::addRow("long shared beginning") << QStringList { u"The Dark Knight"_s, u"The Dark"_s,
        u"The Dark Castle"_s } << QStringList { u"m2"_s, u"m3"_s, u"m1"_s };
    // Lengths 10, 3, 8, 2 and 9 of the same letters: a key that is the beginning of another goes
    // first, on either side of the eight-letter mark.
    QTest::addRow("prefixes around eight letters") << QStringList { u"Abcdefghij"_s, u"Abc"_s, u"Abcdefgh"_s,
        u"Ab"_s, u"Abcdefghi"_s } << QStringList { u"m4"_s, u"m2"_s, u"m3"_s, u"m5"_s, u"m1"_s };
    // "Şahin" and "sahin" fold to the same key, so the sort has to be stable: m1 stays before m3.
    QTest::addRow("same key, list order")
        << QStringList { u"Şahin"_s, u"Ada"_s, u"sahin"_s } << QStringList { u"m2"_s, u"m1"_s, u"m3"_s };
}

void TestVodRules::sortAzPastTheFirstBytes()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, order);
    // Ids are numbered from 1 in list order, so "m2" in the expected order is the second name of
    // the row.
    QList<Row> rows;
    for (const QString& name : names)
        rows.append({ rows.size() + 1, name });
    const Catalog<Movie> catalog = movies(rows);
    QCOMPARE(idsOf(sortedVod(pointers(catalog), VodSortMode::AZ)), order);
}

void TestVodRules::sortSeriesByTheirOwnDate()
{
    // movies() puts a row's date in `added` and series() puts it in `lastModified`; the same mode
    // has to pick the right one for each type. Dates 3000, 2000 and 1000 come first, then the
    // undated s2.
    const Catalog<Series> catalog = series(sortRows);
    const std::vector<const Series*> items = pointers(catalog);
    QCOMPARE(
        idsOf(sortedVod(items, VodSortMode::Newest)), (QStringList { u"s3"_s, u"s1"_s, u"s4"_s, u"s2"_s }));
    QCOMPARE(
        idsOf(sortedVod(items, VodSortMode::Rating)), (QStringList { u"s3"_s, u"s1"_s, u"s4"_s, u"s2"_s }));
}

void TestVodRules::sortLabels_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("label");
    QTest::addRow("default") << u"default"_s << u"Liste sırası"_s;
    QTest::addRow("az") << u"az"_s << u"A-Z"_s;
    QTest::addRow("new") << u"new"_s << u"Yeni eklenen"_s;
    QTest::addRow("rating") << u"rating"_s << u"Puan"_s;
    QTest::addRow("unknown") << u"views"_s << u"Liste sırası"_s;
    // A setting that was never stored arrives as a null string and reads like the default.
    QTest::addRow("unset") << QString() << u"Liste sırası"_s;
}

void TestVodRules::sortLabels()
{
    QFETCH(QString, value);
    QFETCH(QString, label);
    QCOMPARE(vodSortLabel(value), label);
    QCOMPARE(vodSortTooltip(value), u"Sıralama · "_s + label);

    // Does not depend on the row. The order is that of the choices offered, and each value must be
    // one the labels above know.
    QStringList dialogOrder;
    for (const VodSortChoice& choice : vodSortChoices())
        dialogOrder.append(choice.value);
    QCOMPARE(dialogOrder, (QStringList { u"default"_s, u"az"_s, u"new"_s, u"rating"_s }));
}

void TestVodRules::gridColumns_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("columns");
    // One gap of 12 is added to the width before dividing by the pitch of 162, because the last
    // column has no gap after it: 712 / 162 = 4.4, rounded up to 5.
    QTest::addRow("700: ceil(712 / 162)") << 700.0 << 5;
    QTest::addRow("200: lower clamp") << 200.0 << 2;
    QTest::addRow("3000: upper clamp") << 3000.0 << 12;
    // (312 + 12) / 162 is exactly 2 and must not round up; one unit more gives 2.006 and so a
    // third column. The rows at 1770 and 1771 test the same edge between 11 and 12.
    QTest::addRow("312: exactly two pitches") << 312.0 << 2;
    QTest::addRow("313: just over two") << 313.0 << 3;
    QTest::addRow("1770: eleven") << 1770.0 << 11;
    QTest::addRow("1771: twelve") << 1771.0 << 12;
    // 12 / 162 rounds up to 1, which the lower limit raises to 2, so the grid has usable columns
    // before it has a size.
    QTest::addRow("not laid out") << 0.0 << 2;
    QTest::addRow("negative") << -40.0 << 2;
    // NaN fails every comparison and turning it into an int is undefined, so it has to be caught
    // before the rounding.
    QTest::addRow("NaN") << qQNaN() << 2;
}

void TestVodRules::gridColumns()
{
    QFETCH(double, width);
    QFETCH(int, columns);
    QCOMPARE(vodGridColumns(width), columns);
}

void TestVodRules::cardHeight_data()
{
    QTest::addColumn<double>("textScale");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    // The poster takes 1.5 × 150 = 225 and the text area below it the other 41.75, which is also
    // what is left at width 0. At scale 1.5 that area is 58.625: 33.75 grows with the scale and 8
    // does not.
    QTest::addRow("150 at scale 1") << 1.0 << 150.0 << 266.75;
    QTest::addRow("150 at scale 1.5") << 1.5 << 150.0 << 283.625;
    QTest::addRow("no width") << 1.0 << 0.0 << 41.75;
}

void TestVodRules::cardHeight()
{
    QFETCH(double, textScale);
    QFETCH(double, width);
    QFETCH(double, height);
    QCOMPARE(posterCardHeight(textScale, width), height);
}

void TestVodRules::gridGeometry()
{
    const VodGridGeometry wide = vodGridGeometry(700, 1);
    QCOMPARE(wide.columns, 5);
    // Five columns have four gaps between them: (700 − 48) / 5 = 130.4.
    QCOMPARE(wide.cellWidth, (700.0 - 4 * 12) / 5);
    // The height must follow from the real cell width of 130.4, not from the widest a cell may be,
    // or the posters would lose their proportions.
    QCOMPARE(wide.cellHeight, posterCardHeight(1, wide.cellWidth));
    // Narrower than two columns with their spacing: cells shrink to nothing, never below.
    QCOMPARE(vodGridGeometry(8, 1).cellWidth, 0.0);
}

void TestVodRules::browserBody_data()
{
    QTest::addColumn<bool>("xtream");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("error");
    QTest::addColumn<VodBrowserBody>("body");
    QTest::addColumn<bool>("titleSpinner");
    // The kind of list is decided first: without Xtream the loading, empty and error flags change
    // nothing.
    QTest::addRow("M3U list") << false << false << true << false << VodBrowserBody::XtreamOnly << false;
    QTest::addRow("M3U list with an old error")
        << false << false << true << true << VodBrowserBody::XtreamOnly << false;
    QTest::addRow("first load") << true << true << true << false << VodBrowserBody::Loading << false;
    // Items already loaded stay on screen during a reload, and the title's spinner is then the
    // only sign of it. While the body itself shows Loading, the spinner stays off.
    QTest::addRow("reload with items") << true << true << false << false << VodBrowserBody::Browser << true;
    // With nothing to show, loading goes before the error, so a retry replaces the old message at
    // once.
    QTest::addRow("retry after a failure")
        << true << true << true << true << VodBrowserBody::Loading << false;
    QTest::addRow("failed, nothing loaded")
        << true << false << true << true << VodBrowserBody::Problem << false;
    // An error takes over the body only when there are no items to keep.
    QTest::addRow("failed, items kept") << true << false << false << true << VodBrowserBody::Browser << false;
    QTest::addRow("empty list") << true << false << true << false << VodBrowserBody::EmptyLibrary << false;
    QTest::addRow("loaded") << true << false << false << false << VodBrowserBody::Browser << false;
}

void TestVodRules::browserBody()
{
    QFETCH(bool, xtream);
    QFETCH(bool, loading);
    QFETCH(bool, empty);
    QFETCH(bool, error);
    QFETCH(VodBrowserBody, body);
    QFETCH(bool, titleSpinner);
    // Four flags in a row are easy to swap, so they are named; the names must follow the order in
    // which the struct declares them.
    const VodKindStatus status {
        .xtreamActive = xtream, .loading = loading, .libraryEmpty = empty, .hasError = error
    };
    QCOMPARE(vodBrowserBody(status), body);
    QCOMPARE(vodTitleSpinner(status), titleSpinner);
}

void TestVodRules::selectionLabel_data()
{
    QTest::addColumn<VodKind>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");
    // Keys beginning with two underscores are built-in selections, and the label comes from the
    // key. "__all" and "__new" have a different text for each kind.
    QTest::addRow("all movies") << VodKind::movies << u"__all"_s << u"Tüm filmler"_s;
    QTest::addRow("all series") << VodKind::series << u"__all"_s << u"Tüm diziler"_s;
    QTest::addRow("favourites") << VodKind::series << u"__fav"_s << u"Favoriler"_s;
    QTest::addRow("new movies") << VodKind::movies << u"__new"_s << u"Son eklenenler"_s;
    QTest::addRow("new series") << VodKind::series << u"__new"_s << u"Yeni bölüm gelenler"_s;
    QTest::addRow("continue") << VodKind::movies << u"__cont"_s << u"Devam et"_s;
    // The prefix before the colon is kept but set apart with a dot.
    QTest::addRow("category with prefix") << VodKind::movies << u"10"_s << u"TR · Aksiyon"_s;
    QTest::addRow("category without prefix") << VodKind::movies << u"20"_s << u"Belgesel"_s;
    // The lookup finds no category "99", which must give the general word instead of an empty
    // label or the bare id.
    QTest::addRow("unknown category") << VodKind::movies << u"99"_s << u"Kategori"_s;
}

void TestVodRules::selectionLabel()
{
    QFETCH(VodKind, kind);
    QFETCH(QString, key);
    QFETCH(QString, label);
    // A movie library serves the series rows too, because only the category found in it goes into
    // the label. Built-in keys are looked up as well and find nothing.
    const Library<Movie> library(movies({}, { { u"10"_s, u"TR: Aksiyon"_s }, { u"20"_s, u"Belgesel"_s } }));
    QCOMPARE(vodSelectionLabel(kind, key, library.category(key)), label);
}

void TestVodRules::browserTexts_data()
{
    // The functions under test are called right here, while the table is built; the slot only
    // compares two finished strings.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addRow("title movies") << vodTitle(VodKind::movies) << u"Filmler"_s;
    QTest::addRow("title series") << vodTitle(VodKind::series) << u"Diziler"_s;
    // The count is written without a thousands separator.
    QTest::addRow("search hint movies") << vodSearchHint(VodKind::movies, 1234) << u"1234 filmde ara"_s;
    QTest::addRow("search hint series") << vodSearchHint(VodKind::series, 0) << u"0 dizide ara"_s;
    QTest::addRow("empty query movies")
        << vodEmptyQueryHint(VodKind::movies) << u"Film adı yaz.\nTürkçe karakter şart değil."_s;
    QTest::addRow("empty query series")
        << vodEmptyQueryHint(VodKind::series) << u"Dizi adı yaz.\nTürkçe karakter şart değil."_s;
    QTest::addRow("empty library movies")
        << vodEmptyLibraryText(VodKind::movies) << u"Bu listede filmler yok."_s;
    QTest::addRow("empty library series")
        << vodEmptyLibraryText(VodKind::series) << u"Bu listede diziler yok."_s;
    QTest::addRow("M3U list movies")
        << vodXtreamOnlyText(VodKind::movies)
        << u"Filmler yalnızca Xtream (kullanıcı adı + şifre) ile eklenen listelerde görünür."_s;
    QTest::addRow("M3U list series")
        << vodXtreamOnlyText(VodKind::series)
        << u"Diziler yalnızca Xtream (kullanıcı adı + şifre) ile eklenen listelerde görünür."_s;
    // Only favourites get a hint on how to fill them here; the category row below gets the general
    // text.
    QTest::addRow("empty favourites")
        << vodEmptySelectionText(u"__fav"_s) << u"Henüz favori yok.\nAfişe sağ tıklayarak ekleyebilirsin."_s;
    QTest::addRow("empty category") << vodEmptySelectionText(u"10"_s) << u"Burada içerik yok."_s;
    // The name is part of the text on adding, but not on removing.
    QTest::addRow("favourite added") << favoriteToggledText(u"Dune"_s, true) << u"Dune favorilere eklendi"_s;
    QTest::addRow("favourite removed")
        << favoriteToggledText(u"Dune"_s, false) << u"Favorilerden çıkarıldı"_s;
    QTest::addRow("season chip") << seasonChipLabel(5) << u"Sezon 5"_s;
    QTest::addRow("episodes failed") << seriesInfoFailedText(u"Sunucuya ulaşılamadı."_s)
                                     << u"Bölümler yüklenemedi. Sunucuya ulaşılamadı."_s;
    // Without a reason the fixed part stays as it is, with its trailing space.
    QTest::addRow("episodes failed quietly")
        << seriesInfoFailedText(QString()) << u"Bölümler yüklenemedi. "_s;
}

void TestVodRules::browserTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void TestVodRules::problemText_data()
{
    QTest::addColumn<bool>("listExpired");
    QTest::addColumn<EpochMs>("expiresAt"); // 0: none
    QTest::addColumn<QString>("text");
    const QString error = u"Filmler yüklenemedi"_s;
    // 22:30 UTC on the 4th is already the 5th where the test runs.
    const QString expired
        = u"Liste hesabının süresi 05.01.2025 tarihinde dolmuş. Yenilemek için liste sağlayıcınla görüş."_s;
    QTest::addRow("plain error") << false << EpochMs(0) << error;
    // The flag and the date are both needed for the expiry text. Either one alone leaves the error
    // as it was passed in.
    QTest::addRow("expired, no date") << true << EpochMs(0) << error;
    // 22:30 plus five and a half hours is 04:00 on the 5th; a date taken in UTC would say the 4th.
    QTest::addRow("expired on a local date") << true << utc(2025, 1, 4, 22, 30) << expired;
    QTest::addRow("a date, not expired") << false << utc(2025, 1, 4, 22, 30) << error;
}

void TestVodRules::problemText()
{
    QFETCH(bool, listExpired);
    QFETCH(EpochMs, expiresAt);
    QFETCH(QString, text);
    // The table holds 0 for a missing date, but the function expects an empty optional; a plain 0
    // would be a date in 1970.
    const std::optional<EpochMs> end = expiresAt ? std::optional(expiresAt) : std::nullopt;
    QCOMPARE(vodProblemText(u"Filmler yüklenemedi"_s, listExpired, end), text);
}

void TestVodRules::subtitles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("rating");
    QTest::addColumn<int>("releaseYear");
    QTest::addColumn<QString>("movieCard");
    QTest::addColumn<QString>("seriesCard");
    QTest::addColumn<QString>("movieRow");
    QTest::addColumn<QString>("seriesRow");
    // The year comes out of the title. Cards add the rating; search rows leave it out and mark a
    // series with "Dizi" instead.
    QTest::addRow("year and rating") << u"Dune (2021)"_s << 7.5 << 0 << u"2021  ★ 7.5"_s << u"2021  ★ 7.5"_s
                                     << u"2021"_s << u"2021 · Dizi"_s;
    // A whole rating keeps its decimal, and 8.66 below is rounded to 8.7 rather than cut to 8.6.
    QTest::addRow("rating with one decimal")
        << u"Dark"_s << 8.0 << 0 << u"★ 8.0"_s << u"★ 8.0"_s << QString() << u"Dizi"_s;
    QTest::addRow("rating rounded") << u"Dark"_s << 8.66 << 0 << u"★ 8.7"_s << u"★ 8.7"_s << QString()
                                    << u"Dizi"_s;
    // A series without a year in its title shows its release year; a movie has no such fallback.
    QTest::addRow("release year") << u"Dark"_s << 0.0 << 2017 << QString() << u"2017"_s << QString()
                                  << u"2017 · Dizi"_s;
    // A year counts without brackets too, and 2017 from the title wins over the stored 2020.
    QTest::addRow("title year before release year")
        << u"Dark 2017"_s << 0.0 << 2020 << u"2017"_s << u"2017"_s << u"2017"_s << u"2017 · Dizi"_s;
    QTest::addRow("nothing known") << u"Dark"_s << 0.0 << 0 << QString() << QString() << QString()
                                   << u"Dizi"_s;
}

void TestVodRules::subtitles()
{
    QFETCH(QString, name);
    QFETCH(double, rating);
    QFETCH(int, releaseYear);
    QFETCH(QString, movieCard);
    QFETCH(QString, seriesCard);
    QFETCH(QString, movieRow);
    QFETCH(QString, seriesRow);
    // The release year is not passed on here, since movies() would ignore it; the series on the
    // next line gets it.
    const Catalog<Movie> movieCatalog = movies({ { 1, name, rating } });
    const Catalog<Series> seriesCatalog = series({ { 1, name, rating, 0, u"1"_s, releaseYear } });
    QCOMPARE(posterCardSubtitle(movieCatalog.items().front()), movieCard);
    QCOMPARE(posterCardSubtitle(seriesCatalog.items().front()), seriesCard);
    QCOMPARE(posterRowSubtitle(movieCatalog.items().front()), movieRow);
    QCOMPARE(posterRowSubtitle(seriesCatalog.items().front()), seriesRow);
}

void TestVodRules::facts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("rating");
    // One number serves both kinds: 155 is 2 h 35 min for the movie and 155 seasons for the
    // series. 0 stands for details not loaded, and that fact is then left out.
    QTest::addColumn<int>("extra"); // a movie's running time in minutes, a series' seasons
    QTest::addColumn<QStringList>("movie");
    QTest::addColumn<QStringList>("series");
    QTest::addRow("everything known")
        << u"Dune 2021"_s << 7.9 << 155 << QStringList { u"Film"_s, u"2021"_s, u"2 sa 35 dk"_s, u"★ 7.9"_s }
        << QStringList { u"Dizi"_s, u"2021"_s, u"155 sezon"_s, u"★ 7.9"_s };
    QTest::addRow("details not loaded")
        << u"Dune 2021"_s << 7.9 << 0 << QStringList { u"Film"_s, u"2021"_s, u"★ 7.9"_s }
        << QStringList { u"Dizi"_s, u"2021"_s, u"★ 7.9"_s };
    QTest::addRow("short") << u"Kısa"_s << 0.0 << 1 << QStringList { u"Film"_s, u"1 dk"_s }
                           << QStringList { u"Dizi"_s, u"1 sezon"_s };
    // The kind is always there, so neither list is ever empty in these rows.
    QTest::addRow("nothing known") << u"Kısa"_s << 0.0 << 0 << QStringList { u"Film"_s }
                                   << QStringList { u"Dizi"_s };
}

void TestVodRules::facts()
{
    QFETCH(QString, name);
    QFETCH(double, rating);
    QFETCH(int, extra);
    QFETCH(QStringList, movie);
    QFETCH(QStringList, series);
    MovieInfo info;
    // Left unset for 0, so the movie is tested without a running time and not with one of zero
    // minutes.
    if (extra)
        info.duration = std::chrono::minutes(extra);
    const Catalog<Movie> movieCatalog = movies({ { 1, name, rating } });
    // The leading colons are needed: the fetched column is a local called series and hides the
    // function. The movie column has another name than movies(), so the line above needs none.
    const Catalog<Series> seriesCatalog = ::series({ { 1, name, rating } });
    QCOMPARE(movieFacts(movieCatalog.items().front(), info), movie);
    QCOMPARE(seriesFacts(seriesCatalog.items().front(), extra), series);
}

void TestVodRules::watchRules_data()
{
    QTest::addColumn<std::optional<ProgressEntry>>("watched");
    QTest::addColumn<QString>("playLabel");
    QTest::addColumn<qint64>("start");
    // 0.0 is a real value here, a bar without any fill, so "no bar" needs a number outside the
    // range.
    QTest::addColumn<double>("progress"); // -1: no bar
    QTest::addColumn<bool>("finished");
    const auto movie
        = [](qint64 position, qint64 duration) { return std::optional(entry(u"m1"_s, position, duration)); };
    QTest::addRow("never watched") << std::optional<ProgressEntry>() << u"İzle"_s << qint64(0) << -1.0
                                   << false;
    // Too little to resume: the button says play, the start is 0 and there is no bar. The row with
    // 30 s does resume, so the limit lies above 10 and at or below 30.
    QTest::addRow("10 seconds") << movie(10, 6000) << u"İzle"_s << qint64(0) << -1.0 << false;
    QTest::addRow("half") << movie(3000, 6000) << u"Devam et · 50 dk kaldı"_s << qint64(3000) << 0.5 << false;
    // 7170 s are left, 119.5 minutes, shown as 1 h 59 min: the half minute is dropped.
    QTest::addRow("30 seconds in") << movie(30, 7200) << u"Devam et · 1 sa 59 dk kaldı"_s << qint64(30)
                                   << 30.0 / 7200 << false;
    // 5519 / 6000 is just under 0.92 and still resumes, with 481 s or 8 full minutes left. One
    // second more is exactly 0.92, which counts as finished, so that title starts from 0 again.
    QTest::addRow("just short of the end")
        << movie(5519, 6000) << u"Devam et · 8 dk kaldı"_s << qint64(5519) << 5519.0 / 6000 << false;
    QTest::addRow("92 %") << movie(5520, 6000) << u"İzle"_s << qint64(0) << -1.0 << true;
    // Finished goes by the share watched, so even a position of 20 s can be the end.
    QTest::addRow("short clip to its end") << movie(20, 20) << u"İzle"_s << qint64(0) << -1.0 << true;
    // A duration of 0 must not be divided by. The title can still be resumed at 60 s, with an
    // empty bar and 0 seconds left.
    QTest::addRow("no duration") << movie(60, 0) << u"Devam et · 0 sn kaldı"_s << qint64(60) << 0.0 << false;
}

void TestVodRules::watchRules()
{
    QFETCH(std::optional<ProgressEntry>, watched);
    QFETCH(QString, playLabel);
    QFETCH(qint64, start);
    QFETCH(double, progress);
    QFETCH(bool, finished);
    QCOMPARE(moviePlayLabel(watched), playLabel);
    QCOMPARE(resumeStart(watched), seconds(start));
    QCOMPARE(posterProgress(watched), progress < 0 ? std::nullopt : std::optional(progress));
    // The check before && keeps an empty optional from being dereferenced; a title never watched
    // is not finished.
    QCOMPARE(watched && watched->finished(), finished);
}

void TestVodRules::episodeLine_data()
{
    QTest::addColumn<int>("minutes"); // 0: unknown
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QString>("line");
    // Each part is joined only if it is known, so a missing duration leaves no double separator
    // behind.
    QTest::addRow("plain") << 0 << false << u"Bölüm 3"_s;
    QTest::addRow("with duration") << 45 << false << u"Bölüm 3 · 45 dk"_s;
    QTest::addRow("finished") << 45 << true << u"Bölüm 3 · 45 dk · İzlendi"_s;
    QTest::addRow("finished, no duration") << 0 << true << u"Bölüm 3 · İzlendi"_s;
}

void TestVodRules::episodeLine()
{
    QFETCH(int, minutes);
    QFETCH(bool, finished);
    QFETCH(QString, line);
    // Index 2 is the third episode, titled "Bölüm 3". It has to be a copy: the SeriesInfo is a
    // temporary and gone at the end of this statement.
    Episode episode = seriesInfo({ { 1, 3 } }).episodes.front().second.at(2);
    if (minutes)
        episode.duration = std::chrono::minutes(minutes);
    // Inside this class the bare name would find the test slot, so the function needs its
    // namespace. The same goes for shownSeason and movieRequest further down.
    QCOMPARE(orvia::episodeLine(episode, finished), line);
}

void TestVodRules::resumePoint_data()
{
    QTest::addColumn<SeasonSizes>("seasons");
    QTest::addColumn<std::optional<ProgressEntry>>("last");
    QTest::addColumn<QString>("episodeId"); // empty: no resume point
    QTest::addColumn<qint64>("start");
    QTest::addColumn<QString>("label");
    const SeasonSizes twoByThree { { 1, 3 }, { 2, 3 } };
    // Puts the "e" before the id, as progress keys have it, while the episodes carry the bare
    // number. Every episode lasts 2400 s, so 1200 is half way and 2300, at 0.958, is finished.
    const auto watched = [](const QString& id, qint64 position) {
        return std::optional(entry(u'e' + id, position, 2400, 7));
    };
    QTest::addRow("never watched") << twoByThree << std::optional<ProgressEntry>() << u"101"_s << qint64(0)
                                   << u"S01B01 izle"_s;
    QTest::addRow("half way") << twoByThree << watched(u"102"_s, 1200) << u"102"_s << qint64(1200)
                              << u"S01B02 devam et"_s;
    // A finished episode leads to the next one from its start, and the label changes from continue
    // to watch.
    QTest::addRow("finished mid season")
        << twoByThree << watched(u"101"_s, 2400) << u"102"_s << qint64(0) << u"S01B02 izle"_s;
    // After the last episode of a season comes the first of the next season.
    QTest::addRow("finished last of its season")
        << twoByThree << watched(u"103"_s, 2300) << u"201"_s << qint64(0) << u"S02B01 izle"_s;
    // Not resumable and not finished either: the next episode, as for a finished one.
    QTest::addRow("barely started") << twoByThree << watched(u"102"_s, 10) << u"103"_s << qint64(0)
                                    << u"S01B03 izle"_s;
    // Nothing follows the last episode, so the series begins again instead of losing its button.
    QTest::addRow("finished the very last")
        << twoByThree << watched(u"203"_s, 2400) << u"101"_s << qint64(0) << u"S01B01 izle"_s;
    // The list no longer has an episode 999, so its saved position cannot be used: back to the
    // first episode, at 0.
    QTest::addRow("entry of a vanished episode")
        << twoByThree << watched(u"999"_s, 1200) << u"101"_s << qint64(0) << u"S01B01 izle"_s;
    // Seasons come in first-seen order; the first episode is that of the lowest season.
    QTest::addRow("seasons stored out of order")
        << SeasonSizes { { 5, 2 }, { 2, 2 } } << std::optional<ProgressEntry>() << u"201"_s << qint64(0)
        << u"S02B01 izle"_s;
    // The next season is the next one present, 5 after 2, not the number plus one.
    QTest::addRow("across a gap in seasons") << SeasonSizes { { 2, 2 }, { 5, 2 } } << watched(u"202"_s, 2400)
                                             << u"501"_s << qint64(0) << u"S05B01 izle"_s;
    QTest::addRow("no episodes") << SeasonSizes {} << watched(u"101"_s, 1200) << QString() << qint64(0)
                                 << QString();
    // A season without episodes must not be taken for a place to start.
    QTest::addRow("only empty seasons")
        << SeasonSizes { { 1, 0 } } << std::optional<ProgressEntry>() << QString() << qint64(0) << QString();
}

void TestVodRules::resumePoint()
{
    QFETCH(SeasonSizes, seasons);
    QFETCH(std::optional<ProgressEntry>, last);
    QFETCH(QString, episodeId);
    QFETCH(qint64, start);
    QFETCH(QString, label);
    const std::optional<SeriesResumePoint> point = seriesResumePoint(seriesInfo(seasons), last);
    QCOMPARE(point.has_value(), !episodeId.isEmpty());
    // An empty optional must not be read; the line above has already checked that none was
    // expected.
    if (!point)
        return;
    QCOMPARE(point->episode.id, episodeId);
    QCOMPARE(point->start, seconds(start));
    QCOMPARE(point->label, label);
}

void TestVodRules::shownSeason_data()
{
    QTest::addColumn<SeasonSizes>("seasons");
    QTest::addColumn<std::optional<int>>("chosen");
    QTest::addColumn<std::optional<ProgressEntry>>("last");
    QTest::addColumn<std::optional<int>>("shown");
    const SeasonSizes twoAndFive { { 2, 3 }, { 5, 3 } };
    // 600 of 2400 s can be resumed, so the resume point is this very episode and its season is 5.
    const std::optional<ProgressEntry> inFive = entry(u"e502"_s, 600, 2400, 7);
    const std::optional<ProgressEntry> none;
    QTest::addRow("seasons 2 and 5, no progress")
        << twoAndFive << std::optional<int>() << none << std::optional(2);
    QTest::addRow("resume point's season")
        << twoAndFive << std::optional<int>() << inFive << std::optional(5);
    // What the user picked goes first, then the season of the resume point.
    QTest::addRow("chosen over resume point") << twoAndFive << std::optional(2) << inFive << std::optional(2);
    QTest::addRow("chosen, no progress") << twoAndFive << std::optional(5) << none << std::optional(5);
    // A choice that is not in the list is dropped, and the season shown is that of the resume
    // point, here the first episode in season 2.
    QTest::addRow("chosen season not in the list")
        << twoAndFive << std::optional(3) << none << std::optional(2);
    // No season to show gives an empty optional even though one was chosen.
    QTest::addRow("no seasons") << SeasonSizes {} << std::optional(1) << none << std::optional<int>();
}

void TestVodRules::shownSeason()
{
    QFETCH(SeasonSizes, seasons);
    QFETCH(std::optional<int>, chosen);
    QFETCH(std::optional<ProgressEntry>, last);
    QFETCH(std::optional<int>, shown);
    const SeriesInfo info = seriesInfo(seasons);
    QCOMPARE(orvia::shownSeason(info, chosen, seriesResumePoint(info, last)), shown);
}

void TestVodRules::playQueue_data()
{
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // 8 episodes are left in season 1, from 3 to 10, and 10 more follow in season 2. The pressed
    // one is part of the queue.
    QTest::addRow("S01B03 of 2 × 10") << u"103"_s << 18 << u"S01B03"_s << u"S02B10"_s;
    QTest::addRow("first episode") << u"101"_s << 20 << u"S01B01"_s << u"S02B10"_s;
    QTest::addRow("first of season 2") << u"201"_s << 10 << u"S02B01"_s << u"S02B10"_s;
    QTest::addRow("very last") << u"210"_s << 1 << u"S02B10"_s << u"S02B10"_s;
    // An unknown id gives an empty queue, not the whole series from the start.
    QTest::addRow("unknown id") << u"999"_s << 0 << QString() << QString();
}

void TestVodRules::playQueue()
{
    QFETCH(QString, pressed);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const std::vector<Episode> queue = playQueueFrom(seriesInfo({ { 1, 10 }, { 2, 10 } }), pressed);
    QCOMPARE(int(queue.size()), count);
    // front() and back() are undefined on an empty vector.
    if (queue.empty())
        return;
    QCOMPARE(queue.front().code(), first);
    QCOMPARE(queue.back().code(), last);
    // Ids made as season × 100 + number grow through the whole series, so a strict rise shows the
    // right order across the season change and that nothing comes twice.
    for (std::size_t i = 1; i < queue.size(); ++i)
        QVERIFY2(queue[i - 1].id.toInt() < queue[i].id.toInt(), qPrintable(queue[i].id));
}

void TestVodRules::episodeRequestsFollowTheQueue()
{
    // The name carries a prefix, a year and a quality mark, all of which must be gone from the
    // title of the request.
    const Catalog<Series> catalog = series(
        { { 301, u"TR: Karanlık Sular (2019) HD"_s, 0, 0, u"1"_s, 0, u"http://img.example/s301.jpg"_s } });
    const Series& show = catalog.items().front();
    const std::vector<Episode> queue = playQueueFrom(seriesInfo({ { 1, 10 }, { 2, 10 } }), u"103"_s);
    // The caller supplies the address for each episode through the function passed in, so this
    // rule needs no knowledge of accounts or servers.
    const QList<VodItemRequest> requests = episodeRequests(show, queue,
        [](const Episode& episode) { return u"http://tv.example/series/u/p/"_s + episode.id + u".mp4"_s; });

    QCOMPARE(requests.size(), 18);
    const VodItemRequest& first = requests.front();
    QCOMPARE(first.key, u"e103"_s);
    QCOMPARE(first.url, u"http://tv.example/series/u/p/103.mp4"_s);
    QCOMPARE(first.title, u"Karanlık Sular"_s);
    // The code and the episode's own title; the series name is already in the title.
    QCOMPARE(first.subtitle, std::optional(u"S01B03 · Bölüm 3"_s));
    QCOMPARE(first.image, std::optional(u"http://img.example/s301.jpg"_s));
    // Ties the progress of an episode to its series, which is how the continue list finds the
    // series again. A movie request leaves it unset.
    QCOMPARE(first.seriesId, std::optional<qint64>(301));
    QCOMPARE(requests.back().key, u"e210"_s);
    QCOMPARE(requests.back().subtitle, std::optional(u"S02B10 · Bölüm 10"_s));

    const Catalog<Series> coverless = series({ { 302, u"Kapaksız"_s } });
    const QList<VodItemRequest> plain
        = episodeRequests(coverless.items().front(), queue, [](const Episode&) { return QString(); });
    // Without a cover the image must be absent, not an empty text.
    QVERIFY(!plain.front().image);
}

void TestVodRules::movieRequest_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ownPoster");
    QTest::addColumn<std::optional<QString>>("infoPoster");
    QTest::addColumn<std::optional<QString>>("subtitle");
    QTest::addColumn<std::optional<QString>>("image");
    const QString own = u"http://img.example/own.jpg"_s;
    const QString details = u"http://img.example/details.jpg"_s;
    // The poster from the details wins over the one in the list.
    QTest::addRow("details' poster first") << u"Dune (2021)"_s << own << std::optional(details)
                                           << std::optional(u"2021"_s) << std::optional(details);
    QTest::addRow("details not loaded") << u"Dune (2021)"_s << own << std::optional<QString>()
                                        << std::optional(u"2021"_s) << std::optional(own);
    // The details are loaded but their poster is empty, which counts as missing, so the list's own
    // is used. Without a year in the name the subtitle is absent, not empty.
    QTest::addRow("details with an empty poster")
        << u"Dune"_s << own << std::optional(QString()) << std::optional<QString>() << std::optional(own);
    QTest::addRow("no poster at all") << u"Dune"_s << QString() << std::optional<QString>()
                                      << std::optional<QString>() << std::optional<QString>();
}

void TestVodRules::movieRequest()
{
    QFETCH(QString, name);
    QFETCH(QString, ownPoster);
    QFETCH(std::optional<QString>, infoPoster);
    QFETCH(std::optional<QString>, subtitle);
    QFETCH(std::optional<QString>, image);
    // An empty ownPoster leaves the record without a poster, which is what the last row needs.
    const Catalog<Movie> catalog = movies({ { 201, name, 0, 0, u"1"_s, 0, ownPoster } });
    MovieInfo info;
    info.poster = infoPoster;
    const VodItemRequest request
        = orvia::movieRequest(catalog.items().front(), u"http://tv.example/movie/u/p/201.mp4"_s, info);
    QCOMPARE(request.key, u"m201"_s);
    QCOMPARE(request.url, u"http://tv.example/movie/u/p/201.mp4"_s);
    // The same in every row, because the year in brackets moves from the name to the subtitle.
    QCOMPARE(request.title, u"Dune"_s);
    QCOMPARE(request.subtitle, subtitle);
    QCOMPARE(request.image, image);
    QVERIFY(!request.seriesId);
}

void TestVodRules::movieSelection_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QStringList>("items");
    // m4 is missing because its category is hidden, and m5 because adult titles are off. m6 stays
    // although the catalogue does not list its category.
    QTest::addRow("all, list order") << u"__all"_s << u"default"_s
                                     << QStringList { u"m1"_s, u"m2"_s, u"m3"_s, u"m6"_s };
    // By name: Ada, Bir, Yol, Zeta.
    QTest::addRow("all, sorted") << u"__all"_s << u"az"_s
                                 << QStringList { u"m6"_s, u"m3"_s, u"m2"_s, u"m1"_s };
    // As the favourites set orders them, hidden and adult ones included, never sorted.
    QTest::addRow("favourites") << u"__fav"_s << u"az"_s << QStringList { u"m4"_s, u"m1"_s, u"m5"_s };
    // m2 is "Yol" and m6 is "Ada", so sorting by name would turn them round; the order given has
    // to hold.
    QTest::addRow("recently added, not sorted again")
        << u"__new"_s << u"az"_s << QStringList { u"m2"_s, u"m6"_s };
    // Of the four entries, e77 is an episode and m999 is not in the catalogue. m4 stays although
    // its category is hidden: something already started can still be continued.
    QTest::addRow("continue: movies only, known ones")
        << u"__cont"_s << u"az"_s << QStringList { u"m3"_s, u"m4"_s };
    // 8.0 goes before 6.0; other than the shortcuts, a category follows the chosen sort.
    QTest::addRow("category, sorted") << u"10"_s << u"rating"_s << QStringList { u"m2"_s, u"m1"_s };
    // The adult setting keeps these titles out of "all", but choosing their category by its key
    // still shows them.
    QTest::addRow("adult category when chosen") << u"30"_s << u"default"_s << QStringList { u"m5"_s };
    // Hiding goes further than the adult setting: even asked for by its key, the category gives
    // nothing.
    QTest::addRow("hidden category") << u"20"_s << u"default"_s << QStringList {};
    QTest::addRow("unknown category") << u"99"_s << u"default"_s << QStringList {};
}

void TestVodRules::movieSelection()
{
    QFETCH(QString, key);
    QFETCH(QString, sort);
    QFETCH(QStringList, items);
    const Catalog<Movie> catalog = movies(
        {
            { 1, u"Zeta"_s, 6.0, 0, u"10"_s }, { 2, u"Yol"_s, 8.0, 0, u"10"_s },
            { 3, u"Bir"_s, 0, 0, u"40"_s }, { 4, u"Gizli"_s, 0, 0, u"20"_s }, { 5, u"Gece"_s, 0, 0, u"30"_s },
            { 6, u"Ada"_s, 0, 0, u"50"_s }, // a category the catalogue does not list
        },
        { { u"10"_s, u"TR: Aksiyon"_s }, { u"20"_s, u"Gizli"_s }, { u"30"_s, u"XXX Adult"_s },
            { u"40"_s, u"Dram"_s } });
    Library<Movie> library(catalog);
    library.setHidden({ u"20"_s });
    // byId also finds titles in hidden and adult categories. The order m4, m1, m5 is neither list
    // order nor name order, so the favourites row shows that it is kept.
    const std::vector<const Movie*> favorites { library.byId(u"m4"), library.byId(u"m1"),
        library.byId(u"m5") };
    const std::vector<const Movie*> recent { library.byId(u"m2"), library.byId(u"m6") };
    const QList<ProgressEntry> continuing { entry(u"m3"_s, 600, 6000), entry(u"e77"_s, 600, 2400, 9),
        entry(u"m999"_s, 600, 6000), entry(u"m4"_s, 60, 6000) };
    // The span for continue watching only points into `continuing`, so that list must outlive the
    // sources and not change while they are in use.
    const VodSelectionSources<Movie> sources { .library = library,
        .showAdult = false,
        .favorites = favorites,
        .recent = recent,
        .continueWatching = std::span(continuing.constData(), std::size_t(continuing.size())),
        .sort = vodSortMode(sort) };
    QCOMPARE(idsOf(vodSelectionItems(key, sources)), items);
}

void TestVodRules::seriesContinueBySeriesId()
{
    const Catalog<Series> catalog = series({ { 7, u"Yedi"_s }, { 8, u"Sekiz"_s } });
    const Library<Series> library(catalog);
    // Episodes lead to their series through the series id. "m7" is a movie and must not bring up
    // series 7 by its number, and series 9 is not in the catalogue. The result follows the
    // entries, 8 before 7.
    const QList<ProgressEntry> continuing { entry(u"e801"_s, 600, 2400, 8), entry(u"m7"_s, 600, 6000),
        entry(u"e901"_s, 600, 2400, 9), entry(u"e701"_s, 600, 2400, 7) };
    const std::span<const ProgressEntry> entries(continuing.constData(), std::size_t(continuing.size()));
    const VodSelectionSources<Series> sources { .library = library, .continueWatching = entries };
    QCOMPARE(idsOf(vodSelectionItems(u"__cont"_s, sources)), (QStringList { u"s8"_s, u"s7"_s }));

    QVERIFY(continuesKind(VodKind::series, entries));
    // The answer comes from the entries alone, without a look at the catalogue; "m7" is the one
    // that makes it true for movies.
    QVERIFY(continuesKind(VodKind::movies, entries));
    const QList<ProgressEntry> episodesOnly { entry(u"e801"_s, 600, 2400, 8) };
    const std::span<const ProgressEntry> onlyEpisodes(episodesOnly.constData(), 1);
    QVERIFY(continuesKind(VodKind::series, onlyEpisodes));
    QVERIFY(!continuesKind(VodKind::movies, onlyEpisodes));
    QVERIFY(!continuesKind(VodKind::series, std::span<const ProgressEntry>()));
}

void TestVodRules::shortcutChips_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("continues");
    QTest::addColumn<bool>("favorites");
    QTest::addColumn<bool>("recent");
    QTest::addColumn<QStringList>("chips");
    // The chips have a fixed order: continue, favourites, new. One is left out when it has nothing
    // to offer or is the current selection.
    QTest::addRow("all offered") << u"__all"_s << true << true << true
                                 << QStringList { u"__cont"_s, u"__fav"_s, u"__new"_s };
    QTest::addRow("favourites selected")
        << u"__fav"_s << true << true << true << QStringList { u"__cont"_s, u"__new"_s };
    // Favourites are ruled out twice over here, as selected and as empty; the others must not be
    // affected.
    QTest::addRow("last favourite removed while selected")
        << u"__fav"_s << false << false << true << QStringList { u"__new"_s };
    QTest::addRow("nothing to offer") << u"10"_s << false << false << false << QStringList {};
    QTest::addRow("continue selected") << u"__cont"_s << true << false << true << QStringList { u"__new"_s };
}

void TestVodRules::shortcutChips()
{
    QFETCH(QString, selected);
    QFETCH(bool, continues);
    QFETCH(bool, favorites);
    QFETCH(bool, recent);
    QFETCH(QStringList, chips);
    QCOMPARE(vodShortcutKeys(selected, continues, favorites, recent), chips);
}

void TestVodRules::signature()
{
    const QSet<QString> hidden { u"7"_s, u"12"_s };
    // A set has no order of its own, so the hidden ids are sorted as text, "12" before "7", or
    // equal sets could give different signatures. The last list keeps its order, m3 before m1,
    // because there the order is part of the result.
    QCOMPARE(vodSelectionSignature(u"__all"_s, u"az"_s, hidden, true, { u"m3"_s, u"m1"_s }),
        u"__all|az|2:12,7|true|2:m3,m1"_s);
    // Empty lists still write their count, so every part keeps its place.
    QCOMPARE(vodSelectionSignature(u"10"_s, u"default"_s, {}, false, {}), u"10|default|0:|false|0:"_s);
    // Swapping one hidden category or one favourite for another changes it.
    QVERIFY(vodSelectionSignature(u"__all"_s, u"az"_s, { u"7"_s }, true, { u"m1"_s })
        != vodSelectionSignature(u"__all"_s, u"az"_s, { u"8"_s }, true, { u"m1"_s }));
    QVERIFY(vodSelectionSignature(u"__fav"_s, u"az"_s, {}, true, { u"m1"_s })
        != vodSelectionSignature(u"__fav"_s, u"az"_s, {}, true, { u"m2"_s }));
}

void TestVodRules::cacheReusesUntilAnInputChanges()
{
    const Catalog<Movie> catalog = movies({ { 1, u"Bir"_s }, { 2, u"İki"_s }, { 3, u"Üç"_s } });
    const Library<Movie> library(catalog);
    const std::vector<const Movie*> one { library.byId(u"m1") };
    const std::vector<const Movie*> two { library.byId(u"m2") };
    const QList<ProgressEntry> watchingOne { entry(u"m1"_s, 600, 6000) };
    const QList<ProgressEntry> watchingTwo { entry(u"m2"_s, 600, 6000) };
    // The sources returned point into the lists passed in, so callers pass named locals and never
    // temporaries.
    const auto sourcesWith = [&](const Library<Movie>& lib, const std::vector<const Movie*>& favorites,
                                 const QList<ProgressEntry>& continuing) {
        return VodSelectionSources<Movie> { .library = lib,
            .favorites = favorites,
            .continueWatching = std::span(continuing.constData(), std::size_t(continuing.size())) };
    };
    // Used unchanged while the favourites behind it are swapped, which shows whether the cache
    // looks at the signature or at the items.
    const QString signature = vodSelectionSignature(u"__fav"_s, u"default"_s, {}, false, { u"m1"_s });

    VodSelectionCache<Movie> cache;
    QCOMPARE(idsOf(cache.itemsFor(u"__fav"_s, signature, sourcesWith(library, one, watchingOne))),
        QStringList { u"m1"_s });
    // One favourite swapped for another between two redraws: same count, so the list is kept.
    QCOMPARE(idsOf(cache.itemsFor(u"__fav"_s, signature, sourcesWith(library, two, watchingOne))),
        QStringList { u"m1"_s });
    const QString otherSignature = vodSelectionSignature(u"__fav"_s, u"az"_s, {}, false, { u"m1"_s });
    // Another signature makes the cache read the sources again, and only now does the swapped
    // favourite m2 come through.
    QCOMPARE(idsOf(cache.itemsFor(u"__fav"_s, otherSignature, sourcesWith(library, two, watchingOne))),
        QStringList { u"m2"_s });

    // A new catalogue (a reload) never matches, even with the same signature.
    const Catalog<Movie> reloaded = movies({ { 1, u"Bir"_s }, { 2, u"İki"_s }, { 3, u"Üç"_s } });
    const Library<Movie> reloadedLibrary(reloaded);
    const std::vector<const Movie*> reloadedOne { reloadedLibrary.byId(u"m1") };
    // Compared by address, since both catalogues have an "m1". A list kept from before the reload
    // would show the right id but point into the old catalogue.
    QCOMPARE(
        cache.itemsFor(u"__fav"_s, otherSignature, sourcesWith(reloadedLibrary, reloadedOne, watchingOne))
            .front(),
        reloadedLibrary.byId(u"m1"));

    // A new sort mode clears the cache.
    cache.clear();
    // Signature and library are those of the call before, so without the clear this would still
    // give m1.
    QCOMPARE(
        idsOf(cache.itemsFor(u"__fav"_s, otherSignature, sourcesWith(reloadedLibrary, two, watchingOne))),
        QStringList { u"m2"_s });

    // Continue watching is computed afresh on every call.
    const QString continueSignature
        = vodSelectionSignature(u"__cont"_s, u"default"_s, {}, false, { u"m1"_s });
    // This call and the next differ only in the progress entries. A kept list would answer m1
    // twice.
    QCOMPARE(idsOf(cache.itemsFor(u"__cont"_s, continueSignature, sourcesWith(library, one, watchingOne))),
        QStringList { u"m1"_s });
    QCOMPARE(idsOf(cache.itemsFor(u"__cont"_s, continueSignature, sourcesWith(library, one, watchingTwo))),
        QStringList { u"m2"_s });
}

// Starts a core application without a GUI, so the rules tested here have to work without a window
// system.
QTEST_GUILESS_MAIN(TestVodRules)
#include "test_vod_rules.moc"
