// The longest UI-thread stall while a 300 000-entry M3U playlist loads from a
// loopback HTTP server: the lateness of a 10 ms repeating precise timer on the
// loading thread (max_stall_ms; median_stall_ms over the iterations), at two
// levels: (a) CatalogLoader::load alone, (b) the whole path of a booting
// AppState against a loopback companion service whose device has that one M3U
// playlist (register, status, playlists, the download, the catalogue handed to
// the state and indexed). Target: under 50 ms. free_ms at (a) is what dropping
// the loaded catalogue costs the thread that holds the last reference (outside
// the measured stall). BM_IdleStall is the meter over
// an idle loop: the machine's own noise floor. Run:
//   bench_m3u_load --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include "corpus_generator.h"
#include "loopback_fixtures.h"

#include "services/catalog_loader.h"
#include "services/key_value.h"
#include "state/app_state.h"
#include "state/lifecycle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace orvia;
using namespace orvia::bench;

namespace {

constexpr std::uint32_t Seed = 20240611;
constexpr int Entries = 300000;

// The M3U provider answers every request with the playlist.
std::map<std::string, std::string> playlistAnswers()
{
    return { { "", corpus::generateM3u(Entries, Seed) } };
}

PlaylistSource playlistAt(int port)
{
    PlaylistSource source;
    source.type = SourceType::m3u;
    source.url = QStringLiteral("http://127.0.0.1:%1/list.m3u").arg(port);
    return source;
}

// ---- the noise floor: the same meter over an idle event loop --------------

// What the machine's scheduler alone costs the meter: 250 ms of nothing.
void BM_IdleStall(benchmark::State& state)
{
    std::vector<double> stalls;
    for (auto _ : state) {
        StallMeter meter;
        QEventLoop loop;
        meter.start();
        QTimer::singleShot(250, &loop, &QEventLoop::quit);
        loop.exec();
        stalls.push_back(meter.stop());
    }
    state.counters["max_stall_ms"] = stalls.empty() ? 0 : *std::max_element(stalls.begin(), stalls.end());
    state.counters["median_stall_ms"] = median(stalls);
}

// ---- (a) CatalogLoader::load alone ------------------------------------------

void BM_LoadM3u(benchmark::State& state)
{
    const LoopbackProvider provider(playlistAnswers());
    QNetworkAccessManager http;
    const CatalogLoader loader(&http);
    const PlaylistSource source = playlistAt(provider.port());

    std::vector<double> stalls;
    std::vector<double> freeMs;
    long peakKb = 0;
    std::size_t channels = 0;
    for (auto _ : state) {
        resetPeak();
        StallMeter meter;
        QEventLoop loop;
        LoadResult result;
        meter.start();
        QCoro::Task<void> driver = drive(loader.load(source), &result, &loop);
        if (!result.done)
            loop.exec();
        stalls.push_back(meter.stop());
        peakKb = std::max(peakKb, statusKb("VmHWM:"));
        if (!result.error.isEmpty()) {
            state.SkipWithError(result.error.toUtf8().constData());
            break;
        }
        channels = result.catalog.items().size();
        // Dropping the catalogue is not part of the load, but it costs the
        // thread that holds the last reference tens of milliseconds: it is
        // timed here, outside the measured window.
        QElapsedTimer dropping;
        dropping.start();
        result.catalog = Catalog<Channel>();
        freeMs.push_back(double(dropping.nsecsElapsed()) / 1e6);
    }
    state.counters["channels"] = double(channels);
    state.counters["max_stall_ms"] = stalls.empty() ? 0 : *std::max_element(stalls.begin(), stalls.end());
    state.counters["median_stall_ms"] = median(stalls);
    state.counters["peak_MB"] = double(peakKb) / 1024.0;
    state.counters["free_ms"] = median(freeMs);
    state.counters["derive_threads"] = double(CatalogLoader::deriveThreads());
}

// ---- (b) the whole path through a booting AppState --------------------------

std::map<std::string, std::string> companionAnswers(int providerPort)
{
    const std::string device = R"("device_code":"BENCH1","device_key":"KEY1")";
    return {
        { "/api/v1/device/register", "{\"token\":\"bench-token\"," + device + "}" },
        { "/api/v1/device/status", "{" + device + ",\"playlist_count\":1}" },
        { "/api/v1/playlists",
            R"({"data":[{"id":1,"name":"Bench","type":"m3u","url":"http://127.0.0.1:)"
                + std::to_string(providerPort) + R"(/list.m3u","epg_url":null}]})" },
    };
}

// A first boot of a fresh AppState each iteration, timed from runBoot() to its
// end with the catalogue loaded; catalog_ms is the part while catalogLoading
// holds.
void BM_LoadM3uIntoAppState(benchmark::State& state)
{
    const LoopbackProvider provider(playlistAnswers());
    const LoopbackProvider companion(companionAnswers(provider.port()));
    QTemporaryDir dir;
    ApplicationLifecycle lifecycle(Qt::ApplicationActive);

    std::vector<double> stalls;
    std::vector<double> catalogMs;
    std::vector<double> freeMs;
    long peakKb = 0;
    qsizetype channels = 0;
    int boots = 0;
    for (auto _ : state) {
        std::unique_ptr<AppState> appState = benchAppState(companion.port(), dir, ++boots, lifecycle);
        QElapsedTimer clock;
        const LoadingWindow loading(*appState, clock);

        resetPeak();
        StallMeter meter;
        QEventLoop loop;
        bool done = false;
        meter.start();
        clock.start();
        QCoro::Task<void> driver = finish(appState->runBoot(), &done, &loop);
        if (!done)
            loop.exec();
        // The boot may end before the catalogue has arrived: the stall is
        // measured until it has.
        spinUntil([&] { return loading.ended(); }, 60000);
        const qint64 elapsed = clock.nsecsElapsed();
        stalls.push_back(meter.stop());
        peakKb = std::max(peakKb, statusKb("VmHWM:"));

        if (const std::optional<QString> why = missingCatalogue(*appState, false)) {
            state.SkipWithError(("boot ended without a catalogue: " + why->toStdString()).c_str());
            break;
        }
        state.SetIterationTime(double(elapsed) / 1e9);
        catalogMs.push_back(loading.milliseconds());
        channels = appState->channelCount();

        QElapsedTimer dropping;
        dropping.start();
        appState->dispose();
        appState.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        freeMs.push_back(double(dropping.nsecsElapsed()) / 1e6);
    }
    state.counters["channels"] = double(channels);
    state.counters["catalog_ms"] = median(catalogMs);
    state.counters["dispose_ms"] = median(freeMs);
    state.counters["max_stall_ms"] = stalls.empty() ? 0 : *std::max_element(stalls.begin(), stalls.end());
    state.counters["median_stall_ms"] = median(stalls);
    state.counters["peak_MB"] = double(peakKb) / 1024.0;
}

} // namespace

BENCHMARK(BM_IdleStall)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadM3u)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_LoadM3uIntoAppState)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MeasureProcessCPUTime();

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
