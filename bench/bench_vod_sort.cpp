// The VOD grid's sort orders over the visible items of a 300 000-movie
// library read from a generated get_vod_streams body: the cost of choosing a
// sort mode or opening "Tüm filmler" on the UI thread (the grid's cache
// spares every later redraw). Run with repetitions and compare medians:
//   bench_vod_sort --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include "xtream_corpus.h"

#include "core/library.h"
#include "core/vod_sort.h"
#include "services/xtream_reader.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <string_view>

using namespace orvia;

namespace {

constexpr std::uint32_t Seed = 20240611;
constexpr int Movies = 300000;

QByteArray padded(std::string_view text)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(text.size() + simdjson::SIMDJSON_PADDING));
    bytes.append(text.data(), qsizetype(text.size()));
    return bytes;
}

// Read as the application reads it: titles and search keys derived.
const Library<Movie>& movieLibrary()
{
    static const Library<Movie> library = [] {
        const QList<xtream::ListedCategory> categories
            = xtream::readCategories(padded(corpus::xtreamVodCategories(Seed)));
        return Library<Movie>(xtream::readMovies(padded(corpus::xtreamVodStreams(Movies, Seed)), categories));
    }();
    return library;
}

void BM_SortMovies(benchmark::State& state)
{
    const VodSortMode mode = VodSortMode(state.range(0));
    const std::vector<const Movie*>& visible = movieLibrary().all(false);
    for (auto _ : state) {
        std::vector<const Movie*> sorted = sortedVod(visible, mode);
        benchmark::DoNotOptimize(sorted.data());
    }
    state.counters["items"] = double(visible.size());
}

} // namespace

// 0: list order (a copy), 1: A-Z, 2: newest, 3: rating.
BENCHMARK(BM_SortMovies)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
