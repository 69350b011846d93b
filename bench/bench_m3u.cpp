// M3U parsing against the cheapest possible pass over the same bytes (a memchr
// line count), deriving on one thread and on the threads CatalogLoader uses.
// Run with repetitions; at the end the medians are compared:
//   bench_m3u --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include "corpus_generator.h"

#include "core/m3u_parser.h"
#include "services/catalog_loader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace orvia;

namespace {

constexpr std::uint32_t Seed = 20240611;

struct Corpus {
    QByteArray bytes;
    corpus::M3uStats stats;
};

const Corpus& corpusOf(int entries)
{
    static std::map<int, Corpus> cache;
    auto it = cache.find(entries);
    if (it == cache.end()) {
        Corpus c;
        const std::string text = corpus::generateM3u(entries, Seed, &c.stats);
        c.bytes = QByteArray(text.data(), qsizetype(text.size()));
        it = cache.emplace(entries, std::move(c)).first;
    }
    return it->second;
}

std::size_t countLines(const char* p, std::size_t n)
{
    std::size_t lines = 0;
    const char* end = p + n;
    while (const void* hit = std::memchr(p, '\n', std::size_t(end - p))) {
        ++lines;
        p = static_cast<const char*>(hit) + 1;
    }
    return lines;
}

// glibc hands out big blocks from fresh mmap()ed pages while they exceed its
// (adaptive) mmap threshold, and from already touched heap memory once they
// fall below it; left alone, the 100k and 300k runs would land on different
// sides. Each benchmark fixes the side it measures.
enum class Memory { reused, fresh };

void useMemory(Memory memory)
{
#if defined(__GLIBC__)
    const int threshold = memory == Memory::fresh ? 1 << 20 : 1 << 30;
    mallopt(M_MMAP_THRESHOLD, threshold);
    mallopt(M_TRIM_THRESHOLD, threshold);
    if (memory == Memory::fresh)
        malloc_trim(0); // also drops the free pages inside the heap
#else
    (void)memory;
#endif
}

void describe(benchmark::State& state, const Corpus& c)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * c.bytes.size());
    state.counters["entries"] = c.stats.entries;
}

void checkCatalog(benchmark::State& state, const Corpus& c, const Catalog<Channel>& catalog)
{
    if (int(catalog.items().size()) != c.stats.channels || int(catalog.categories().size()) != c.stats.groups)
        state.SetLabel("catalogue differs from the generated list: " + std::to_string(catalog.items().size())
            + " channels, " + std::to_string(catalog.categories().size()) + " categories");
}

void BM_LineCount(benchmark::State& state)
{
    const Corpus& c = corpusOf(int(state.range(0)));
    for (auto _ : state) {
        std::size_t lines = countLines(c.bytes.constData(), std::size_t(c.bytes.size()));
        benchmark::DoNotOptimize(lines);
    }
    describe(state, c);
}

void BM_Parse(benchmark::State& state)
{
    const Corpus& c = corpusOf(int(state.range(0)));
    useMemory(Memory::reused);
    for (auto _ : state) {
        Catalog<Channel> catalog = M3uParser::parse(c.bytes);
        benchmark::DoNotOptimize(catalog.items().data());
        state.PauseTiming();
        checkCatalog(state, c, catalog);
        catalog = Catalog<Channel>();
        state.ResumeTiming();
    }
    describe(state, c);
}

void parseDerive(benchmark::State& state, Memory memory, unsigned threads = 1)
{
    const Corpus& c = corpusOf(int(state.range(0)));
    useMemory(memory);
    double bytesPerChannel = 0;
    for (auto _ : state) {
        Catalog<Channel> catalog = M3uParser::parse(c.bytes);
        catalog.data().deriveAll(threads);
        benchmark::DoNotOptimize(catalog.items().data());
        state.PauseTiming();
        checkCatalog(state, c, catalog);
        // What the catalogue holds besides the source bytes.
        const auto& data = catalog.data();
        bytesPerChannel = double(data.items.capacity() * sizeof(Channel) + data.pooledBytes())
            / double(std::max<std::size_t>(1, data.items.size()));
        catalog = Catalog<Channel>();
        useMemory(memory);
        state.ResumeTiming();
    }
    describe(state, c);
    state.counters["bytes/channel"] = bytesPerChannel;
}

void BM_ParseDerive(benchmark::State& state)
{
    parseDerive(state, Memory::reused);
}

// Deriving split over the threads CatalogLoader gives it (wall clock: the
// time counts the slowest slice; cpu: this thread's share only).
void BM_ParseDeriveParallel(benchmark::State& state)
{
    parseDerive(state, Memory::reused, CatalogLoader::deriveThreads());
    state.counters["threads"] = double(CatalogLoader::deriveThreads());
}

// As a first load in a process: every page of the records is new.
void BM_ParseDeriveFreshMemory(benchmark::State& state)
{
    parseDerive(state, Memory::fresh);
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_LineCount)->Apply(sizes);
BENCHMARK(BM_Parse)->Apply(sizes);
BENCHMARK(BM_ParseDerive)->Apply(sizes);
BENCHMARK(BM_ParseDeriveParallel)->Apply(sizes)->UseRealTime();
BENCHMARK(BM_ParseDeriveFreshMemory)->Apply(sizes);

// Console output plus, at the end, the ratios of the medians (or of the single
// runs when there are no repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (median || single)
                m_times[run.run_name.function_name + "/" + run.run_name.args]
                    = { run.GetAdjustedRealTime(), run.GetAdjustedCPUTime() };
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::FILE* out = stdout;
        std::fflush(out);
        std::fprintf(out, "\nratios of medians                          real    cpu   target\n");
        ratio(out, "parse+derive 100k / line count 100k", "BM_ParseDerive/100000", "BM_LineCount/100000",
            "<= 10");
        ratio(out, "parallel     100k / line count 100k", "BM_ParseDeriveParallel/100000",
            "BM_LineCount/100000", "<= 10 (wall clock)");
        ratio(out, "parse        100k / line count 100k", "BM_Parse/100000", "BM_LineCount/100000", "");
        ratio(out, "parse+derive 300k / parse+derive 100k", "BM_ParseDerive/300000", "BM_ParseDerive/100000",
            "<= 3.3");
        ratio(out, "parse        300k / parse 100k", "BM_Parse/300000", "BM_Parse/100000", "");
        ratio(out, "line count   300k / line count 100k", "BM_LineCount/300000", "BM_LineCount/100000", "");
        ratio(out, "fresh memory 100k / line count 100k", "BM_ParseDeriveFreshMemory/100000",
            "BM_LineCount/100000", "");
        ratio(out, "fresh memory 300k / fresh memory 100k", "BM_ParseDeriveFreshMemory/300000",
            "BM_ParseDeriveFreshMemory/100000", "");
        std::fflush(out);
    }

private:
    struct Times {
        double real = 0;
        double cpu = 0;
    };

    void ratio(
        std::FILE* out, const char* label, const std::string& a, const std::string& b, const char* target)
    {
        const auto ia = m_times.find(a);
        const auto ib = m_times.find(b);
        if (ia == m_times.end() || ib == m_times.end() || ib->second.real <= 0 || ib->second.cpu <= 0)
            return;
        std::fprintf(out, "  %-40s %6.2f %6.2f   %s\n", label, ia->second.real / ib->second.real,
            ia->second.cpu / ib->second.cpu, target);
    }

    std::map<std::string, Times> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
