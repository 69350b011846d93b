/*
 * Turns catalog records and the totals of a run into JSON objects of one line each, by calling the
 * JsonLineWriter in the order the keys are to appear. Each function opens its own object and
 * writes "kind" first, so a reader can tell the mixed lines apart. The helpers at the top convert
 * optional model values and pass absence on, so that it comes out as null. Nothing is kept here
 * between calls: the open line lives in the writer, so a function must close its object before the
 * next one starts.
 */
#include "catalog_lines.h"

namespace orvia::inspect {

namespace {

// Instants are kept in milliseconds; providers send whole seconds.
std::optional<qint64> seconds(std::optional<EpochMs> instant)
{
    if (!instant)
        return std::nullopt;
    // Integer division drops the milliseconds: 1700000000999 becomes 1700000000.
    return *instant / 1000;
}

// Widens the number but keeps absence, so a missing year is written as null and not as 0.
std::optional<qint64> wide(std::optional<int> value)
{
    if (!value)
        return std::nullopt;
    return *value;
}

// Narrowing to float lets shortDecimal() choose the shortest digits for a float: a rating that
// arrives as 7.300000190734863 is written as 7.3.
std::optional<float> stored(std::optional<double> rating)
{
    if (!rating)
        return std::nullopt;
    return float(*rating);
}

// Common ending of channel, movie and series lines. Without a score the key is left out
// altogether, unlike the other absent values, which are written as null.
void endItem(JsonLineWriter& out, std::optional<int> score)
{
    if (score)
        out.integer("score", *score);
    out.endObject();
}

} // namespace

void writeCategory(JsonLineWriter& out, const Category& category, std::string_view section)
{
    const ParsedName& parsed = category.parsed();
    out.beginObject();
    // Spelling out the view selects the UTF-8 overload among the four that text() has.
    out.text("kind", std::string_view("category"));
    out.text("id", QStringView(category.id()));
    out.text("name", QStringView(category.name()));
    out.integer("count", category.count());
    out.text("prefix", parsed.prefix);
    out.text("displayName", QStringView(parsed.name));
    out.boolean("isAdult", category.isAdult());
    out.text("searchKey", QStringView(category.searchKey()));
    out.text("displayKey", QStringView(category.displayKey()));
    out.text("section", section);
    // Categories are not ranked by a search, so the object is closed here directly and not through
    // endItem().
    out.endObject();
}

void writeChannel(JsonLineWriter& out, const Channel& channel, std::optional<int> score)
{
    const ParsedNameText& parsed = channel.parsed();
    out.beginObject();
    out.text("kind", std::string_view("channel"));
    out.id("id", channel.key());
    out.integer("number", channel.number());
    out.text("name", channel.name());
    out.text("displayName", parsed.name);
    out.text("prefix", parsed.prefix);
    out.text("quality", parsed.quality);
    out.text("searchKey", channel.searchKey());
    out.text("categoryId", channel.categoryId());
    out.text("url", channel.url());
    out.text("logo", channel.logo());
    out.text("initials", QStringView(channel.initials()));
    endItem(out, score);
}

void writeMovie(JsonLineWriter& out, const Movie& movie, std::optional<int> score)
{
    out.beginObject();
    out.text("kind", std::string_view("movie"));
    out.id("id", movie.key());
    out.integer("streamId", movie.streamId());
    out.text("name", movie.name());
    out.text("displayName", movie.displayName());
    out.integer("year", wide(movie.year()));
    out.text("quality", movie.quality());
    out.shortDecimal("rating", stored(movie.rating()));
    out.text("categoryId", movie.categoryId());
    out.text("extension", movie.extension());
    out.integer("added", seconds(movie.added()));
    out.text("poster", movie.poster());
    out.text("searchKey", movie.searchKey());
    endItem(out, score);
}

void writeSeries(JsonLineWriter& out, const Series& series, std::optional<int> score)
{
    out.beginObject();
    out.text("kind", std::string_view("series"));
    out.id("id", series.key());
    out.integer("seriesId", series.seriesId());
    out.text("name", series.name());
    out.text("displayName", series.displayName());
    out.integer("year", wide(series.year()));
    out.text("quality", series.quality());
    out.shortDecimal("rating", stored(series.rating()));
    out.text("categoryId", series.categoryId());
    out.text("cover", series.cover());
    out.text("plot", series.plot());
    out.text("genre", series.genre());
    out.integer("releaseYear", wide(series.releaseYear()));
    out.integer("lastModified", seconds(series.lastModified()));
    out.text("searchKey", series.searchKey());
    endItem(out, score);
}

void writeStats(JsonLineWriter& out, const CatalogSet& catalogs)
{
    // The first four keys are those of the live-only form, for readers of it.
    out.beginObject();
    out.text("kind", std::string_view("stats"));
    out.integer("categories", qint64(catalogs.live.categories().size()));
    out.integer("channels", qint64(catalogs.live.items().size()));
    // Three decimals keep microseconds: 12.34567 is written as 12.346.
    out.decimal("parseMs", catalogs.parseMs, 3);
    // An M3U source fills only the live catalog, but these keys are still written, so the line has
    // the same shape for every source.
    out.integer("movieCategories", qint64(catalogs.movies.categories().size()));
    out.integer("movies", qint64(catalogs.movies.items().size()));
    out.integer("seriesCategories", qint64(catalogs.series.categories().size()));
    out.integer("series", qint64(catalogs.series.items().size()));
    out.endObject();
}

} // namespace orvia::inspect
