// Xtream answers: reading a 300 000-movie get_vod_streams body into a
// Catalog (titles and search keys derived) against a bare simdjson On-Demand
// pass over the same bytes, and loading a 100 000-channel live catalogue
// through CatalogLoader from a loopback server, with its peak memory and the
// longest stall of the UI thread (counters: max_stall_ms, the worst lateness
// of a 10 ms timer; peak_MB, the highest VmHWM; load_MB and first_load_MB,
// how far VmHWM rose above the resident size before a load), and the same
// catalogue loaded by a booting AppState against a loopback companion
// service, with the cost of indexing it on the UI thread. Run with
// repetitions and compare medians:
//   bench_xtream --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include "loopback_fixtures.h"
#include "xtream_corpus.h"

#include "services/catalog_loader.h"
#include "services/key_value.h"
#include "services/xtream_reader.h"
#include "state/app_state.h"
#include "state/lifecycle.h"
#include "state/live_catalog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace orvia;
using namespace orvia::bench;
namespace od = simdjson::ondemand;

namespace {

constexpr std::uint32_t Seed = 20240611;
constexpr int Movies = 300000;
constexpr int Channels = 100000;

// A body as the client hands it to the readers: with parser padding behind it.
QByteArray padded(std::string_view text)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(text.size() + simdjson::SIMDJSON_PADDING));
    bytes.append(text.data(), qsizetype(text.size()));
    return bytes;
}

const QByteArray& movieBody()
{
    static const QByteArray body = padded(corpus::xtreamVodStreams(Movies, Seed));
    return body;
}

const QList<xtream::ListedCategory>& movieCategories()
{
    static const QList<xtream::ListedCategory> categories
        = xtream::readCategories(padded(corpus::xtreamVodCategories(Seed)));
    return categories;
}

// ---- (a) reading movies against a bare pass --------------------------------

void BM_ReadMovies(benchmark::State& state)
{
    const QByteArray& body = movieBody();
    const QList<xtream::ListedCategory>& categories = movieCategories();
    std::size_t movies = 0;
    for (auto _ : state) {
        // The client hands the reader a body of its own, as received.
        state.PauseTiming();
        QByteArray received = padded(std::string_view(body.constData(), std::size_t(body.size())));
        state.ResumeTiming();
        Catalog<Movie> catalog = xtream::readMovies(std::move(received), categories);
        movies = catalog.items().size();
        benchmark::DoNotOptimize(catalog.items().back().searchKey().data());
        state.PauseTiming();
        catalog = Catalog<Movie>();
        state.ResumeTiming();
    }
    state.counters["movies"] = double(movies);
    state.counters["MB"] = double(body.size()) / 1e6;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * body.size());
}

// Visits every member of every object and every element of every array,
// reading each value as what it is (strings unescaped, numbers parsed).
std::size_t visit(od::value value)
{
    std::size_t sink = 0;
    switch (value.type().value_unsafe()) {
    case od::json_type::object:
        for (auto field : value.get_object().value_unsafe()) {
            sink += std::size_t(*field.key().value_unsafe().raw());
            sink += visit(field.value().value_unsafe());
        }
        break;
    case od::json_type::array:
        for (auto element : value.get_array().value_unsafe())
            sink += visit(element.value_unsafe());
        break;
    case od::json_type::string:
        sink += value.get_string().value_unsafe().size();
        break;
    case od::json_type::number:
        sink += value.get_number().value_unsafe().is_double() ? 1 : 2;
        break;
    case od::json_type::boolean:
        sink += value.get_bool().value_unsafe() ? 1 : 0;
        break;
    case od::json_type::null:
        sink += value.is_null().value_unsafe() ? 1 : 0;
        break;
    }
    return sink;
}

std::size_t bareDocumentPass(od::parser& parser, const QByteArray& body)
{
    od::document doc
        = parser.iterate(body.constData(), std::size_t(body.size()), std::size_t(body.capacity()));
    std::size_t sink = 0;
    for (auto element : doc.get_array().value_unsafe())
        sink += visit(element.value_unsafe());
    return sink;
}

// The reader makes a parser per body; the bare pass is run both ways.
void BM_BareOnDemand(benchmark::State& state)
{
    const bool reuseParser = state.range(0) != 0;
    const QByteArray& body = movieBody();
    od::parser reused;
    std::size_t sink = 0;
    for (auto _ : state) {
        if (reuseParser) {
            sink += bareDocumentPass(reused, body);
        } else {
            od::parser parser;
            sink += bareDocumentPass(parser, body);
        }
    }
    benchmark::DoNotOptimize(sink);
    state.SetLabel(reuseParser ? "reused parser" : "parser per pass");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * body.size());
}

// What a final readAll() would cost on the UI thread for the same body: one
// copy into fresh memory.
void BM_FinalCopyOfBody(benchmark::State& state)
{
    const QByteArray& body = movieBody();
    for (auto _ : state) {
        QByteArray copy(body.constData(), body.size());
        benchmark::DoNotOptimize(copy.data());
        state.PauseTiming();
        copy = QByteArray();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * body.size());
}

// ---- (b, c) a live catalogue from loopback ---------------------------------

// The Xtream provider: account answer, live categories and streams.
std::map<std::string, std::string> providerAnswers()
{
    return {
        { "", R"({"user_info":{"auth":1,"status":"Active","exp_date":"4102444800","max_connections":"1"}})" },
        { "get_live_categories", corpus::xtreamLiveCategories(Seed) },
        { "get_live_streams", corpus::xtreamLiveStreams(Channels, Seed) },
    };
}

// The benchmark's Xtream account on the loopback provider.
PlaylistSource accountAt(int port)
{
    PlaylistSource source;
    source.type = SourceType::xtream;
    source.url = QStringLiteral("http://127.0.0.1:%1").arg(port);
    source.username = QStringLiteral("bench");
    source.password = QStringLiteral("bench");
    return source;
}

void BM_LoadLiveCatalogue(benchmark::State& state)
{
    const LoopbackProvider provider(providerAnswers());
    QNetworkAccessManager http;
    const CatalogLoader loader(&http);
    const PlaylistSource source = accountAt(provider.port());

    // The first load of the process meets no memory left over from an
    // earlier one; later loads partly reuse what the allocator kept.
    static long firstIncreaseKb = -1;
    double worstStall = 0;
    long peakKb = 0;
    long increaseKb = 0;
    std::size_t channels = 0;
    for (auto _ : state) {
        const long before = statusKb("VmRSS:");
        resetPeak();
        StallMeter stalls;
        QEventLoop loop;
        LoadResult result;
        stalls.start();
        QCoro::Task<void> driver = drive(loader.load(source), &result, &loop);
        if (!result.done)
            loop.exec();
        worstStall = std::max(worstStall, stalls.stop());
        const long peak = statusKb("VmHWM:");
        peakKb = std::max(peakKb, peak);
        increaseKb = std::max(increaseKb, peak - before);
        if (firstIncreaseKb < 0)
            firstIncreaseKb = peak - before;
        if (!result.error.isEmpty()) {
            state.SkipWithError(result.error.toUtf8().constData());
            break;
        }
        channels = result.catalog.items().size();
    }
    state.counters["channels"] = double(channels);
    state.counters["max_stall_ms"] = worstStall;
    state.counters["peak_MB"] = double(peakKb) / 1024.0;
    state.counters["load_MB"] = double(increaseKb) / 1024.0;
    state.counters["first_load_MB"] = double(firstIncreaseKb) / 1024.0;
}

// ---- (d) the same catalogue through a booting AppState ----------------------

// The companion service for a device that registers anew on every boot: the
// device has one Xtream playlist, on the provider server.
std::map<std::string, std::string> companionAnswers(int providerPort)
{
    const std::string device = R"("device_code":"BENCH1","device_key":"KEY1")";
    return {
        { "/api/v1/device/register", "{\"token\":\"bench-token\"," + device + "}" },
        { "/api/v1/device/status", "{" + device + ",\"playlist_count\":1}" },
        { "/api/v1/playlists",
            R"({"data":[{"id":1,"name":"Bench","type":"xtream","url":"http://127.0.0.1:)"
                + std::to_string(providerPort)
                + R"(","username":"bench","password":"bench","epg_url":null}]})" },
    };
}

// A first boot of a fresh AppState (memory secure store, preferences in an
// INI file of its own): register, device status, playlists, the Xtream
// playlist chosen as the active one and its live catalogue loaded and
// indexed. The iteration time runs from runBoot() until it has finished,
// with catalogLoading false and the channels counted (visibleCount: the
// channels outside adult categories, which are hidden by default);
// catalog_ms is the part from catalogLoading turning true until it turns
// false again. The provider's account request that the state makes after
// the load is waited for outside the measured time.
void BM_LoadLiveIntoAppState(benchmark::State& state)
{
    const LoopbackProvider provider(providerAnswers());
    const LoopbackProvider companion(companionAnswers(provider.port()));
    QTemporaryDir dir;
    ApplicationLifecycle lifecycle(Qt::ApplicationActive);

    static long firstIncreaseKb = -1;
    double worstStall = 0;
    std::vector<double> stalls;
    std::vector<double> catalogMs;
    long peakKb = 0;
    long increaseKb = 0;
    qsizetype channels = 0;
    qsizetype visible = 0;
    int boots = 0;
    for (auto _ : state) {
        std::unique_ptr<AppState> appState = benchAppState(companion.port(), dir, ++boots, lifecycle);
        QElapsedTimer clock;
        const LoadingWindow loading(*appState, clock);

        const long before = statusKb("VmRSS:");
        resetPeak();
        StallMeter meter;
        QEventLoop loop;
        bool done = false;
        meter.start();
        clock.start();
        QCoro::Task<void> driver = finish(appState->runBoot(), &done, &loop);
        if (!done)
            loop.exec();
        const qint64 elapsed = clock.nsecsElapsed();
        const double stall = meter.stop();
        const long peak = statusKb("VmHWM:");

        if (const std::optional<QString> why = missingCatalogue(*appState, true)) {
            state.SkipWithError(("boot ended without a catalogue: " + why->toStdString()).c_str());
            break;
        }
        state.SetIterationTime(double(elapsed) / 1e9);
        worstStall = std::max(worstStall, stall);
        stalls.push_back(stall);
        catalogMs.push_back(loading.milliseconds());
        peakKb = std::max(peakKb, peak);
        increaseKb = std::max(increaseKb, peak - before);
        if (firstIncreaseKb < 0)
            firstIncreaseKb = peak - before;
        channels = appState->channelCount();
        visible = appState->visibleCount();

        spinUntil([&] { return appState->account().has_value(); }, 2000);
        appState->dispose();
        appState.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["channels"] = double(channels);
    state.counters["visible"] = double(visible);
    state.counters["catalog_ms"] = median(catalogMs);
    state.counters["max_stall_ms"] = worstStall;
    state.counters["median_stall_ms"] = median(stalls);
    state.counters["peak_MB"] = double(peakKb) / 1024.0;
    state.counters["load_MB"] = double(increaseKb) / 1024.0;
    state.counters["first_load_MB"] = double(firstIncreaseKb) / 1024.0;
}

// What indexing the loaded catalogue costs the UI thread by itself: the
// LiveCatalog::setCatalog and resetSelection that AppState runs when the
// catalogue has arrived.
void BM_IndexLiveCatalogue(benchmark::State& state)
{
    const LoopbackProvider provider(providerAnswers());
    QNetworkAccessManager http;
    const CatalogLoader loader(&http);
    const PlaylistSource source = accountAt(provider.port());
    QEventLoop loop;
    LoadResult loaded;
    QCoro::Task<void> driver = drive(loader.load(source), &loaded, &loop);
    if (!loaded.done)
        loop.exec();
    if (!loaded.error.isEmpty()) {
        state.SkipWithError(loaded.error.toUtf8().constData());
        return;
    }
    qsizetype visible = 0;
    for (auto _ : state) {
        auto live = std::make_unique<LiveCatalog>();
        live->setCatalog(loaded.catalog);
        live->resetSelection();
        visible = live->visibleCount();
        state.PauseTiming();
        live.reset();
        state.ResumeTiming();
    }
    state.counters["channels"] = double(loaded.catalog.items().size());
    state.counters["visible"] = double(visible);
}

} // namespace

BENCHMARK(BM_ReadMovies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareOnDemand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinalCopyOfBody)->Unit(benchmark::kMillisecond);
// A fixed count: no trial run before the measured one, so the first load of
// the process is a measured one.
BENCHMARK(BM_LoadLiveCatalogue)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

BENCHMARK(BM_LoadLiveIntoAppState)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_IndexLiveCatalogue)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The state's request lines would mix with the results.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
