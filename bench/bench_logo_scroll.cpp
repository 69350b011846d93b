// The UI thread while a list of 100 000 logo rows scrolls under Xvfb and 500
// distinct logos (PNG, 96 × 96, each another colour) load through the
// image://logo provider from a loopback server on threads of its own: the
// worst lateness of a 10 ms precise timer on the UI thread (max_stall_ms),
// the longest gap between two frames (max_frame_gap_ms), and the logo
// cache's peak bytes against its bound, once with the shipped bound and once
// with a bound of 1 MiB that the logos overflow many times. Target: no stall
// over 50 ms; the peak never above the bound. Run under xvfb-run:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_logo_scroll [rounds]
#include "loopback_fixtures.h"

#include "services/logo_loader.h"
#include "widgets/logo_image_provider.h"

#include <QBuffer>
#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace orvia;
using namespace orvia::bench;

namespace {

constexpr int Logos = 500;
constexpr int ScrollMs = 8000;
// Points per step, one step per 16 ms: about 2.2 rows a frame at 60 frames a
// second, fast enough that rows leave before their logo arrives.
constexpr qreal Step = 150;

std::map<std::string, std::string> logoAnswers()
{
    std::map<std::string, std::string> answers;
    for (int i = 0; i < Logos; ++i) {
        QImage image(96, 96, QImage::Format_ARGB32);
        image.fill(QColor::fromHsv((i * 37) % 360, 200, 120 + i % 100));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        answers.emplace(std::to_string(i), bytes.toStdString());
    }
    return answers;
}

struct Round {
    double maxStallMs = 0;
    double maxFrameGapMs = 0;
    qsizetype peakBytes = 0;
    qsizetype boundBytes = 0;
    int downloads = 0;
    int frames = 0;
};

Round scroll(int port, qsizetype cacheBytes)
{
    LogoLoader::Limits limits;
    limits.cacheBytes = cacheBytes;
    LogoLoader loader(limits);

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.engine()->addImageProvider(LogoImageProvider::ProviderId, new LogoImageProvider(&loader));
    view.setInitialProperties({ { QStringLiteral("port"), port } });
    view.setSource(QUrl::fromLocalFile(QStringLiteral(ORVIA_BENCH_PAGE)));
    if (view.status() != QQuickView::Ready) {
        std::fputs("the bench page did not load\n", stderr);
        std::exit(1);
    }
    view.show();
    QQuickItem* list = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("logoList"));
    spinUntil([&] { return view.isExposed(); }, 5000);

    Round round;
    QElapsedTimer frameClock;
    qint64 lastFrame = -1;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        const qint64 now = frameClock.nsecsElapsed();
        if (lastFrame >= 0)
            round.maxFrameGapMs = std::max(round.maxFrameGapMs, double(now - lastFrame) / 1e6);
        lastFrame = now;
        ++round.frames;
    });
    QTimer scroller;
    scroller.setTimerType(Qt::PreciseTimer);
    scroller.setInterval(16);
    QObject::connect(&scroller, &QTimer::timeout, list,
        [list] { list->setProperty("contentY", list->property("contentY").toReal() + Step); });

    StallMeter meter;
    frameClock.start();
    meter.start();
    scroller.start();
    spinUntil([] { return false; }, ScrollMs);
    scroller.stop();
    round.maxStallMs = meter.stop();
    round.peakBytes = loader.cache().peakBytes();
    round.boundBytes = loader.cache().maxBytes();
    round.downloads = loader.downloadsStarted();
    return round;
}

void report(const char* label, const std::vector<Round>& rounds)
{
    std::vector<double> stalls;
    std::vector<double> gaps;
    qsizetype peak = 0;
    for (const Round& round : rounds) {
        std::printf("%s: max_stall_ms %.1f  max_frame_gap_ms %.1f  frames %d  downloads %d  peak_bytes %lld  "
                    "bound_bytes %lld\n",
            label, round.maxStallMs, round.maxFrameGapMs, round.frames, round.downloads,
            static_cast<long long>(round.peakBytes), static_cast<long long>(round.boundBytes));
        stalls.push_back(round.maxStallMs);
        gaps.push_back(round.maxFrameGapMs);
        peak = std::max(peak, round.peakBytes);
    }
    std::printf(
        "%s: median max_stall_ms %.1f  worst %.1f  median max_frame_gap_ms %.1f  peak_bytes %lld of %lld\n",
        label, median(stalls), *std::max_element(stalls.begin(), stalls.end()), median(gaps),
        static_cast<long long>(peak), static_cast<long long>(rounds.front().boundBytes));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("needs an X display: run it under xvfb-run\n", stderr);
        return 77;
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // A debug line per download would be measured too.
    QLoggingCategory::setFilterRules(QStringLiteral("orvia.*.debug=false"));
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const LoopbackProvider server(logoAnswers());

    std::vector<Round> shipped;
    std::vector<Round> small;
    for (int i = 0; i < rounds; ++i) {
        shipped.push_back(scroll(server.port(), LogoLoader::Limits {}.cacheBytes));
        small.push_back(scroll(server.port(), qsizetype(1) << 20));
    }
    report("shipped bound", shipped);
    report("1 MiB bound", small);
    return 0;
}
