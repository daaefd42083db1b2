// The image viewer on a 12-megapixel portrait photo at 720 x 1280 in software:
//   - opening it decodes the file once at the size zoom 2 needs (1440 x 1920), next to ImageMagick's
//     convert decoding the same file to the same size with its JPEG size hint, in the same run;
//   - the growth of peak memory while it is open, in a forked child;
//   - one frame during a pinch (a new scale every frame) and during a drag (a new position every frame).
#include "bench/qt/cameraPhoto.h"
#include "platform/device/files.h"
#include "platform/display/shapes.h"
#include "platform/display/stage.h"
#include "platform/qt/imageCache.h"
#include "platform/qt/sceneRenderer.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace kv;

constexpr int kPhotoW = 3000, kPhotoH = 4000;
// A 3000 x 4000 photo fits 720 x 960 on a 720 x 1280 screen; zoom 2 draws it at 1440 x 1920.
const QSize kZoomTwo(1440, 1920);

struct Photo {
    QTemporaryDir dir;
    std::string path;
    Photo()
    {
        if (std::getenv("KV_VIEWER_MEMORY_CHILD"))
            return; // the child measures the parent's photo
        path = dir.filePath("soru.jpg").toStdString();
        writeCameraJpeg(path, kPhotoW, kPhotoH);
    }
};

Photo& photo()
{
    static Photo p;
    return p;
}

// The viewer's scene: the black backdrop and the fitted photo that may be drawn up to twice its size.
struct ViewerFrame {
    std::unique_ptr<Files> files;
    std::unique_ptr<SceneRenderer> renderer;
    std::unique_ptr<Stage> stage;
    ImageObject* image = nullptr;
    QImage target{720, 1280, QImage::Format_ARGB32_Premultiplied};

    explicit ViewerFrame(bool sizeHint = true, int dpr = 1)
    {
        if (dpr != 1) {
            target = QImage(QSize(720, 1280) * dpr, QImage::Format_ARGB32_Premultiplied);
            target.setDevicePixelRatio(dpr);
        }
        const std::string d = photo().dir.path().toStdString();
        files = std::make_unique<Files>(d, d, d);
        renderer = std::make_unique<SceneRenderer>(*files, std::make_shared<QtFonts>(d, nullptr), nullptr);
        stage = std::make_unique<Stage>(720, 1280);
        auto* backdrop = stage->add<RectShape>(720, 1300);
        backdrop->setFill(Color{0, 0, 0, 1});
        backdrop->setPosition(360, 640);
        image = stage->add<ImageObject>(photo().path, 720, 960, BaseDir::Temporary);
        if (sizeHint)
            image->setLargestDrawnSize({1440, 1920});
        image->setPosition(360, 640);
    }
    void paint()
    {
        QPainter p(&target);
        renderer->render(p, *stage, QRectF(0, 0, 720, 1280));
    }
};

void BM_ViewerOpenDecode(benchmark::State& state)
{
    const QString path = QString::fromStdString(photo().path);
    for (auto _ : state) {
        ImageCache cache(nullptr);
        benchmark::DoNotOptimize(cache.zoomable(path, true, kZoomTwo));
    }
}

void BM_ConvertJpegSizeHint(benchmark::State& state)
{
    const char* convert = access("/usr/bin/convert", X_OK) == 0 ? "/usr/bin/convert" : "convert";
    const std::string size = std::to_string(kZoomTwo.width()) + "x" + std::to_string(kZoomTwo.height());
    const std::string cmd = std::string(convert) + " -define jpeg:size=" + size + " '" + photo().path + "' -resize " +
                            size + " ppm:/dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(cmd.c_str()));
}

// What opening the viewer adds to the peak resident memory of a process: decoding and two frames. Run in a
// fresh copy of this program (a forked child would wait for the parent's image-scaling threads).
long viewerOpenGrowthKb()
{
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    {
        ViewerFrame frame;
        frame.paint();
        frame.image->setScale(1.5);
        frame.paint();
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    return after.ru_maxrss - before.ru_maxrss;
}

const bool kMemoryChild = [] {
    const char* photoPath = std::getenv("KV_VIEWER_MEMORY_CHILD");
    if (!photoPath)
        return false;
    photo().path = photoPath;
    std::printf("%ld\n", viewerOpenGrowthKb());
    std::fflush(stdout);
    _exit(0);
}();

void BM_ViewerOpenPeakMemory(benchmark::State& state)
{
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        state.SkipWithError("no /proc/self/exe");
    const std::string cmd = "KV_VIEWER_MEMORY_CHILD='" + photo().path + "' '" + self + "'";
    long grownKb = 0;
    for (auto _ : state) {
        FILE* child = popen(cmd.c_str(), "r");
        if (!child || std::fscanf(child, "%ld", &grownKb) != 1)
            state.SkipWithError("child gave no figure");
        if (child)
            pclose(child);
    }
    state.counters["peak_growth_MB"] = static_cast<double>(grownKb) / 1024.0;
}

// state.range(0) 0: the picture without its largest size, as any image is drawn (the figure before).
void BM_ViewerPinchFrame(benchmark::State& state)
{
    ViewerFrame frame(state.range(0) != 0);
    frame.paint(); // opened
    double zoom = 1;
    double step = 0.013;
    for (auto _ : state) {
        zoom += step;
        if (zoom > 2 || zoom < 0.7)
            step = -step;
        frame.image->setScale(zoom);
        frame.paint();
    }
}

// The pinch at DPR 2, each frame timed on its own: a pinch is judged by its slowest frames, so the counters
// give the median, the 99th percentile and the longest frame in milliseconds.
void BM_ViewerPinchFrameDpr2(benchmark::State& state)
{
    ViewerFrame frame(true, 2);
    frame.paint();
    double zoom = 1;
    double step = 0.013;
    std::vector<double> ms;
    for (auto _ : state) {
        zoom += step;
        if (zoom > 2 || zoom < 0.7)
            step = -step;
        const auto start = std::chrono::steady_clock::now();
        frame.image->setScale(zoom);
        frame.paint();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = ms.back();
}

void BM_ViewerDragFrame(benchmark::State& state)
{
    ViewerFrame frame;
    frame.paint();
    double y = 640;
    for (auto _ : state) {
        y = y > 1000 ? 640 : y + 3;
        frame.image->setPosition(360, y);
        frame.paint();
    }
}

BENCHMARK(BM_ViewerOpenDecode)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ConvertJpegSizeHint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ViewerOpenPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ViewerPinchFrame)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ViewerPinchFrameDpr2)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ViewerDragFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
