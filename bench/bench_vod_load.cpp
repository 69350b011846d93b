// The VOD state's two catalogue loads against a loopback Xtream provider
// serving the generator's 300 000 movies and 60 000 series: the time from the
// request until both libraries are ready, and the worst lateness of a 10 ms
// precise timer on the UI thread meanwhile (max_stall_ms). Target: no stall
// over 50 ms. Also what the first reads of a browser cost the UI thread once
// the libraries are there: all visible movies (all_ms) and the 200 newest
// (recent_ms). Prints every round and the medians; not part of ctest.
//
//     build/bin/bench_vod_load [rounds]

#include "loopback_fixtures.h"
#include "state/app_state.h"
#include "state/lifecycle.h"
#include "state/vod_state.h"
#include "vod_bench_answers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace orvia;
using namespace orvia::bench;

namespace {

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("orvia.*.debug=false"));
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    const LoopbackProvider provider(vodProviderAnswers());
    const LoopbackProvider companion(vodCompanionAnswers(provider.port()));
    QTemporaryDir dir;
    ApplicationLifecycle lifecycle(Qt::ApplicationActive);

    std::unique_ptr<AppState> state = benchAppState(companion.port(), dir, 1, lifecycle);
    {
        QEventLoop loop;
        bool booted = false;
        QCoro::Task<void> driver = finish(state->runBoot(), &booted, &loop);
        if (!booted)
            loop.exec();
        if (const std::optional<QString> why = missingCatalogue(*state, false)) {
            std::fprintf(stderr, "boot ended without a catalogue: %s\n", qPrintable(*why));
            return 1;
        }
    }

    std::vector<double> loads;
    std::vector<double> stalls;
    std::vector<double> allReads;
    std::vector<double> recentReads;
    for (int round = 1; round <= rounds; ++round) {
        StallMeter meter;
        QElapsedTimer clock;
        meter.start();
        clock.start();
        // Made over a ready state, the VOD state starts its load at once.
        auto vod = std::make_unique<VodState>(state.get(), nullptr);
        const bool ready = spinUntil(
            [&] { return !vod->moviesLoading() && !vod->seriesLoading() && vod->movieCount() > 0; }, 120'000);
        const double loadMs = double(clock.nsecsElapsed()) / 1e6;
        const double stallMs = meter.stop();
        if (!ready || !vod->moviesError().isEmpty() || !vod->seriesError().isEmpty()) {
            std::fprintf(stderr, "round %d: load failed: %s %s\n", round, qPrintable(vod->moviesError()),
                qPrintable(vod->seriesError()));
            return 1;
        }
        QElapsedTimer reads;
        reads.start();
        const std::size_t visible = vod->movies().all(false).size();
        const double allMs = double(reads.nsecsElapsed()) / 1e6;
        reads.restart();
        const qsizetype recent = vod->recentMovies(200).size();
        const double recentMs = double(reads.nsecsElapsed()) / 1e6;
        std::printf("round %d: load_ms %.0f  max_stall_ms %.1f  movies %d  series %d  all_ms %.1f (%zu)  "
                    "recent_ms %.1f (%lld)\n",
            round, loadMs, stallMs, vod->movieCount(), vod->seriesCount(), allMs, visible, recentMs,
            qlonglong(recent));
        allReads.push_back(allMs);
        recentReads.push_back(recentMs);
        std::fflush(stdout);
        loads.push_back(loadMs);
        stalls.push_back(stallMs);
        vod.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The libraries are freed on the pool; let that finish outside the measurement.
        QThreadPool::globalInstance()->waitForDone();
    }
    std::printf("median load_ms %.0f  median max_stall_ms %.1f  worst max_stall_ms %.1f  median all_ms %.1f  "
                "median recent_ms %.1f\n",
        median(loads), median(stalls), *std::max_element(stalls.begin(), stalls.end()), median(allReads),
        median(recentReads));
    state->dispose();
    return 0;
}
