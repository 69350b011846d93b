// The VOD browser screen over the generator's 300 000 movies (and 60 000
// series) from a loopback Xtream provider, in a 1920 × 1080 window: the time
// from both loads done to the first frame showing the grid (first_grid_ms,
// the screen made then), and from choosing a sort order on "__all" to the
// frame showing it (sort_ms, az and rating in turn). Targets: both under
// 100 ms. Prints every round and the medians; not part of ctest.
//
//     xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_vod_browser [rounds]

#include "app_main.h"
#include "loopback_fixtures.h"
#include "state/app_state.h"
#include "state/lifecycle.h"
#include "state/vod_browser_flow.h"
#include "state/vod_state.h"
#include "vod_bench_answers.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace orvia;
using namespace orvia::bench;

namespace {

// Milliseconds from now until a frame is swapped after `ready` holds.
template <typename Ready> double untilFrame(QQuickView& view, const QElapsedTimer& clock, Ready ready)
{
    double at = -1;
    const QMetaObject::Connection connection
        = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
              if (at < 0 && ready())
                  at = double(clock.nsecsElapsed()) / 1e6;
          });
    spinUntil([&] { return at >= 0; }, 30'000);
    QObject::disconnect(connection);
    return at;
}

// The corpus' poster addresses point at the internet: no poster provider is
// installed, so cells keep their placeholders and nothing leaves loopback.
// Its warnings would only slow the frames down.
QtMessageHandler previousHandler = nullptr;

void dropProviderWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("Invalid image provider")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

VodBrowserFlow* flowOf(QQuickView& view)
{
    auto* flow = view.rootObject()->findChild<VodBrowserFlow*>();
    return flow;
}

} // namespace

int main(int argc, char** argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    prepareApplication();
    QLoggingCategory::setFilterRules(QStringLiteral("orvia.*.debug=false"));
    previousHandler = qInstallMessageHandler(dropProviderWarnings);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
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
    }

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1920, 1080);
    view.setSource(QUrl::fromLocalFile(QStringLiteral(ORVIA_BENCH_PAGE)));
    if (view.status() != QQuickView::Ready) {
        std::fprintf(stderr, "page: %s\n", qPrintable(view.errors().value(0).toString()));
        return 1;
    }
    view.show();
    QQuickItem* page = view.rootObject();
    page->setProperty("appState", QVariant::fromValue<QObject*>(state.get()));

    std::vector<double> firsts;
    std::vector<double> sorts;
    for (int round = 1; round <= rounds; ++round) {
        auto vod = std::make_unique<VodState>(state.get(), nullptr);
        if (!spinUntil(
                [&] { return !vod->moviesLoading() && !vod->seriesLoading() && vod->movieCount() > 0; },
                120'000)) {
            std::fprintf(stderr, "round %d: load failed\n", round);
            return 1;
        }
        page->setProperty("vodState", QVariant::fromValue<QObject*>(vod.get()));
        QElapsedTimer clock;
        clock.start();
        page->setProperty("shown", true);
        const double firstMs = untilFrame(view, clock, [&] {
            VodBrowserFlow* flow = flowOf(view);
            return flow && flow->items()->count() > 0;
        });
        VodBrowserFlow* flow = flowOf(view);
        double sortMs = 0;
        for (const QString mode : { QStringLiteral("az"), QStringLiteral("rating") }) {
            bool sorted = false;
            const QMetaObject::Connection done
                = QObject::connect(flow, &VodBrowserFlow::sorted, flow, [&] { sorted = true; });
            clock.restart();
            flow->setSort(mode);
            sortMs = std::max(sortMs, untilFrame(view, clock, [&] { return sorted; }));
            QObject::disconnect(done);
        }
        std::printf("round %d: first_grid_ms %.1f  sort_ms %.1f  items %d\n", round, firstMs, sortMs,
            flow->items()->count());
        std::fflush(stdout);
        firsts.push_back(firstMs);
        sorts.push_back(sortMs);
        page->setProperty("shown", false);
        page->setProperty("vodState", QVariant::fromValue<QObject*>(nullptr));
        vod.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThreadPool::globalInstance()->waitForDone();
    }
    std::printf("median first_grid_ms %.1f  median sort_ms %.1f (the slower of az and rating per round)\n",
        median(firsts), median(sorts));
    page->setProperty("appState", QVariant::fromValue<QObject*>(nullptr));
    state->dispose();
    return 0;
}
