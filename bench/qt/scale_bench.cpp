// Scaling a 12-megapixel camera JPEG to a 300-pixel shorter edge at quality 0.9 with QtImages, next to
// ImageMagick's convert doing the same, timed the same way in one program. The anchor is convert at its
// best: `-define jpeg:size=WxH` before the input, so the decoder itself reads the picture at a fraction of
// its size, as QtImages does. (Written after the input the define reaches only the output and convert
// decodes all 12 megapixels: about twice as slow, and not a fair comparison.)
// Peak memory of the scaling is measured in a forked child, so the parent's own memory does not count.
#include "bench/qt/cameraPhoto.h"
#include "platform/platform.h"
#include "platform/qt/qtImages.h"
#include "ui/photoPipeline.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Photo {
    QTemporaryDir dir;
    std::string in, out;
    Photo()
    {
        in = dir.filePath("camera.jpg").toStdString();
        out = dir.filePath("small.jpg").toStdString();
        writeCameraJpeg(in, 4000, 3000);
    }
};

Photo& photo()
{
    static Photo p;
    return p;
}

const char* convertPath()
{
    return access("/usr/bin/convert", X_OK) == 0 ? "/usr/bin/convert" : "convert";
}

void BM_QtImagesScaleToJpeg(benchmark::State& state)
{
    Photo& ph = photo();
    kv::QtImages images;
    for (auto _ : state)
        benchmark::DoNotOptimize(images.scaleToJpeg(ph.in, ph.out, 300, 0.9));
}

// The upload preparation as the question screen runs it (size from the header, then the scaled copy
// "question.jpg"), on a platform that holds only what it uses.
void BM_PrepareUpload(benchmark::State& state)
{
    Photo& ph = photo();
    kv::Platform platform;
    platform.files = std::make_unique<kv::Files>("", ph.dir.path().toStdString(), ph.dir.path().toStdString());
    platform.images = std::make_unique<kv::QtImages>();
    kv::installPlatform(&platform);
    for (auto _ : state) {
        const auto upload = kv::prepareUpload(ph.in, 300, 0.9);
        if (!upload || !upload->copied)
            state.SkipWithError("no copy");
    }
    kv::installPlatform(nullptr);
}

void BM_ImageMagickConvert(benchmark::State& state)
{
    Photo& ph = photo();
    const std::string cmd = std::string(convertPath()) + " -define jpeg:size=400x300 '" + ph.in +
                            "' -resize 400x300 -quality 90 '" + ph.dir.filePath("convert.jpg").toStdString() + "'";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(cmd.c_str()));
}

// Peak resident memory of one scaling, in a fresh child process (reported as a counter, in MB).
void BM_QtImagesScalePeakMemory(benchmark::State& state)
{
    Photo& ph = photo();
    double peakMb = 0;
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0)
            state.SkipWithError("pipe");
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            rusage before{};
            getrusage(RUSAGE_SELF, &before);
            kv::QtImages images;
            images.scaleToJpeg(ph.in, ph.out, 300, 0.9);
            rusage after{};
            getrusage(RUSAGE_SELF, &after);
            // The child inherits the parent's footprint; what the scaling added is the growth.
            const long grownKb = after.ru_maxrss - before.ru_maxrss;
            [[maybe_unused]] auto n = write(fds[1], &grownKb, sizeof grownKb);
            _exit(0);
        }
        close(fds[1]);
        long grownKb = 0;
        [[maybe_unused]] auto n = read(fds[0], &grownKb, sizeof grownKb);
        close(fds[0]);
        waitpid(pid, nullptr, 0);
        peakMb = static_cast<double>(grownKb) / 1024.0;
    }
    state.counters["peak_growth_MB"] = peakMb;
}

BENCHMARK(BM_QtImagesScaleToJpeg)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PrepareUpload)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ImageMagickConvert)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_QtImagesScalePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
