// Search ranking over 300 000 generated channels against a bare substring scan
// of the same precomputed keys. Prints Google Benchmark's medians and, at the
// end, the ratio rankSearch / scan for every query (target: at most 3).
//
//   bench_search --benchmark_repetitions=15 --benchmark_report_aggregates_only=true
#include "corpus_generator.h"

#include "core/library.h"
#include "core/m3u_parser.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

using namespace orvia;

namespace {

// Every benchmark here shares one corpus of this many channels, generated and parsed once. The
// query benchmarks take an index into one query list, the reporter stores each median under its
// run name, and main pairs the two names for the same index to print the ratio.
constexpr int ChannelCount = 300'000;

// The pointers and the string views refer into catalog and own nothing, so they are filled only
// once its items are final; changing the catalog afterwards could leave them dangling.
struct Corpus {
    Catalog<Channel> catalog;
    std::vector<const Channel*> channels;
    std::vector<std::string_view> keys;
};

// Generated entries include separator rows; ask for enough entries to get
// the channel count, then use the first ChannelCount channels.
const Corpus& searchCorpus()
{
    static const Corpus value = [] {
        Corpus c;
        int entries = ChannelCount;
        for (;;) {
            corpus::M3uStats stats;
            const std::string text = corpus::generateM3u(entries, 1, &stats);
            c.catalog = M3uParser::parse(QByteArray(text.data(), qsizetype(text.size())));
            if (c.catalog.items().size() >= std::size_t(ChannelCount))
                break;
            // Grows the request by the shortfall plus a margin, since added entries may be
            // separators too. If 300000 entries gave 290000 channels, the next pass asks for
            // 311000 and parses the whole text again.
            entries += ChannelCount - int(c.catalog.items().size()) + 1000;
        }
        // Runs before the loop below, so the views are taken from keys that are already derived.
        c.catalog.data().deriveAll();
        for (int i = 0; i < ChannelCount; ++i) {
            const Channel& channel = c.catalog.items()[std::size_t(i)];
            c.channels.push_back(&channel);
            c.keys.push_back(channel.searchKey().view());
        }
        return c;
    }();
    return value;
}

// A typical two-word query first; then a one-word query, a short prefix with
// many hits, and a channel number.
const std::vector<QString>& queries()
{
    // The position is the benchmark argument, so "/0" in a run name means the first query, both
    // when running and when main looks up medians.
    static const std::vector<QString> list = {
        QStringLiteral("trt haber"),
        QStringLiteral("sports"),
        QStringLiteral("tr"),
        QStringLiteral("101"),
    };
    return list;
}

std::string foldedQuery(const QString& query)
{
    const SearchQuery q(query);
    // Copies the folded text into an owning string, because q ends with this function.
    return std::string(q.folded());
}

void rankSearchBench(benchmark::State& state)
{
    const Corpus& c = searchCorpus();
    const QString& query = queries()[std::size_t(state.range(0))];
    std::size_t hits = 0;
    for (auto _ : state) {
        const auto result = rankSearch(c.channels, query);
        hits = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["results"] = double(hits);
    state.SetLabel(query.toStdString());
}

// The baseline looks for the whole folded query as one contiguous piece of text, with no ranking
// or result list. Folding happens before the timed loop, whereas rankSearch receives the raw query
// inside it.
void substringScanBench(benchmark::State& state)
{
    const Corpus& c = searchCorpus();
    const std::string folded = foldedQuery(queries()[std::size_t(state.range(0))]);
    const std::string_view q = folded;
    std::size_t hits = 0;
    for (auto _ : state) {
        std::size_t found = 0;
        for (std::string_view key : c.keys)
            found += key.find(q) != std::string_view::npos;
        hits = found;
        benchmark::DoNotOptimize(found);
    }
    state.counters["hits"] = double(hits);
    state.SetLabel(folded);
}

void libraryBuildBench(benchmark::State& state)
{
    const Corpus& c = searchCorpus();
    for (auto _ : state) {
        // The library is destroyed at the end of each iteration, so the time covers teardown as
        // well as construction.
        Library<Channel> library(c.catalog);
        benchmark::DoNotOptimize(&library);
    }
}

void libraryAllBench(benchmark::State& state)
{
    const Corpus& c = searchCorpus();
    Library<Channel> library(c.catalog);
    for (auto _ : state) {
        // Without this, later iterations could measure a cached list; its own cost is part of the
        // measured time.
        library.setHidden({}); // empties the cache
        benchmark::DoNotOptimize(library.all(false).data());
    }
}

void queryArgs(benchmark::internal::Benchmark* bench)
{
    for (std::size_t i = 0; i < queries().size(); ++i)
        bench->Arg(int64_t(i));
    bench->Unit(benchmark::kMillisecond);
}

// The macro registers the function's name, which main repeats as a string. Renaming only one side
// makes the ratio line disappear without an error.
BENCHMARK(rankSearchBench)->Apply(queryArgs);
BENCHMARK(substringScanBench)->Apply(queryArgs);
BENCHMARK(libraryBuildBench)->Unit(benchmark::kMillisecond);
BENCHMARK(libraryAllBench)->Unit(benchmark::kMillisecond);

// Console output plus the medians, kept for the ratio printed at the end.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter()
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular)
    {
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_medians[run.run_name.str()] = run.GetAdjustedRealTime();
    }
    const std::map<std::string, double>& medians() const { return m_medians; }

private:
    std::map<std::string, double> m_medians;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows from argv, so whatever remains is a mistake and ends
    // the program.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    (void)searchCorpus(); // build outside the timed runs
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto& medians = reporter.medians();
    if (medians.empty()) {
        std::printf("\nno medians: run with --benchmark_repetitions=N (N > 1) for the ratio\n");
        return 0;
    }
    std::printf("\nmedian rankSearch / substring scan over %d channels (target <= 3):\n", ChannelCount);
    for (std::size_t i = 0; i < queries().size(); ++i) {
        const std::string arg = "/" + std::to_string(i);
        const auto rank = medians.find("rankSearchBench" + arg);
        const auto scan = medians.find("substringScanBench" + arg);
        // A benchmark filter can leave out one side of the pair; that query is then skipped.
        if (rank == medians.end() || scan == medians.end())
            continue;
        // Both medians are in milliseconds, as set in queryArgs, so they divide directly: 6 ms
        // against 3 ms prints 2.00.
        std::printf("  %-12s rankSearch %8.3f ms  scan %8.3f ms  ratio %.2f\n",
            queries()[i].toStdString().c_str(), rank->second, scan->second, rank->second / scan->second);
    }
    return 0;
}
