#pragma once

#include <cstdint>
#include <string>

// Seeded, deterministic Xtream player API answers for benchmarks and load
// tests, written the way PHP panels write them: slashes escaped as "\/",
// every non-ASCII letter as a \uXXXX escape, numbers sometimes sent as
// strings, "added" as seconds in a string, nulls where panels leave fields
// unset. Names look like provider names: country prefixes in their several
// spellings, quality tags, years on movies, separator rows, adult groups.
namespace orvia::corpus {

struct XtreamStats {
    int categories = 0; // listed categories
    int entries = 0; // entries written, separator rows included
    int separators = 0; // entries whose name is a separator row
    std::size_t bytes = 0;
};

// Categories of each kind: about 60 live, 40 movie and 30 series groups.
std::string xtreamLiveCategories(std::uint32_t seed, XtreamStats* stats = nullptr);
std::string xtreamVodCategories(std::uint32_t seed, XtreamStats* stats = nullptr);
std::string xtreamSeriesCategories(std::uint32_t seed, XtreamStats* stats = nullptr);

// Item lists; their category ids come from the categories of the same seed,
// with a few ids no category lists. About 350 bytes per live channel, 430 per
// movie and 700 per series.
std::string xtreamLiveStreams(int entries, std::uint32_t seed, XtreamStats* stats = nullptr);
std::string xtreamVodStreams(int entries, std::uint32_t seed, XtreamStats* stats = nullptr);
std::string xtreamSeries(int entries, std::uint32_t seed, XtreamStats* stats = nullptr);

// get_series_info of one series (several seasons, episodes keyed by season)
// and get_short_epg of one channel (Base64 titles).
std::string xtreamSeriesInfo(std::uint32_t seed);
std::string xtreamShortEpg(std::uint32_t seed);

// Writes every answer into `folder` as <action>.json (get_live_categories.json
// ... get_short_epg.json), `entries` items for each list. False with a
// message in `error` when a file cannot be written.
bool writeXtreamCorpus(const std::string& folder, int entries, std::uint32_t seed, std::string* error);

} // namespace orvia::corpus
