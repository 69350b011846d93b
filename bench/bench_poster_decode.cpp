// Decoding a poster as the poster pipeline does (360 pixels wide, scaled
// while decoding) against decoding the same file at its own size: the time
// per picture and the bytes each decoded picture keeps in the cache.
//
//   cmake --build build --target bench_poster_decode
//   build/bin/bench_poster_decode --benchmark_repetitions=9 --benchmark_report_aggregates_only=true

#include "core/poster_metrics.h"
#include "services/image_decode.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

using namespace orvia;

// A poster-like picture (gradient and shapes, so JPEG has detail to code) of the given size.
QByteArray posterFile(QSize size, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(0x3B, 0x2A, 0x4F));
    gradient.setColorAt(1, QColor(0xFB, 0xBF, 0x24));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 40; ++i)
        painter.fillRect(QRect((i * 37) % size.width(), (i * 53) % size.height(), 60, 90),
            QColor::fromHsv(i * 9, 200, 220));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 85);
    return bytes;
}

QSize naturalSize(QSize natural, QSize /*requested*/)
{
    return natural;
}

void decode(benchmark::State& state, const char* format, DecodeSize rule)
{
    const QSize source(int(state.range(0)), int(state.range(0)) * 3 / 2);
    const QByteArray bytes = posterFile(source, format);
    qsizetype kept = 0;
    for (auto _ : state) {
        const QImage image = decodeImage(bytes, QSize(), rule);
        kept = image.sizeInBytes();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["file_KB"] = double(bytes.size()) / 1024;
    state.counters["kept_KB"] = double(kept) / 1024;
}

void posterJpeg(benchmark::State& state)
{
    decode(state, "JPEG", posterDecodeSize);
}
void fullJpeg(benchmark::State& state)
{
    decode(state, "JPEG", naturalSize);
}
void posterPng(benchmark::State& state)
{
    decode(state, "PNG", posterDecodeSize);
}
void fullPng(benchmark::State& state)
{
    decode(state, "PNG", naturalSize);
}

BENCHMARK(posterJpeg)->Arg(600)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(fullJpeg)->Arg(600)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(posterPng)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(fullPng)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // QPainter on a QImage needs the font and image plug-ins of a GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
