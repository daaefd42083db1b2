// The splash picture (720x1280) made at a window's drawn size (405x720, and 360x640, a fraction of its
// own): the fused libjpeg decode of ImageCache next to Qt's reader at the same fast fraction followed by
// Qt's smooth scale, in one program.
#include "platform/qt/jpegDecode.h"

#include <QImage>
#include <QImageReader>

#include <benchmark/benchmark.h>

namespace {

const QString kSplash = QStringLiteral(KV_BENCH_ASSET_DIR "/images/kovalen-SplashScreen.jpg");

void BM_SplashFusedDecode(benchmark::State& state)
{
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        QImage image = kv::decodeJpegAt(kSplash, size);
        if (image.size() != size)
            state.SkipWithError("no picture");
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_SplashQtReaderThenSmoothScale(benchmark::State& state)
{
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        QImageReader reader(kSplash);
        reader.setScaledSize(QSize(360, 640)); // the same fast fraction, 1/2
        QImage image = reader.read();
        if (image.size() != size)
            image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (image.size() != size)
            state.SkipWithError("no picture");
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(BM_SplashFusedDecode)
    ->Args({405, 720})
    ->Args({360, 640})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SplashQtReaderThenSmoothScale)
    ->Args({405, 720})
    ->Args({360, 640})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
