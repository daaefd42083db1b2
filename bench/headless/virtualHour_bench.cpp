// One hour of virtual time with a 3000 ms repeating timer and a tween moving on every frame of it, as the
// app's metadata poll and an animation would; the budget is one second of real time.

#include "platform/display/shapes.h"
#include "platform/display/tween.h"
#include "platform/headless/headlessBackend.h"
#include "platform/platform.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double kHourMs = 3600.0 * 1000.0;

void VirtualHourWithTimerAndTween(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        kv::HeadlessBackend backend(kv::BackendOptions{});
        int polls = 0;
        kv::RectShape* box = nullptr;
        backend.run([&] {
            kv::Platform& p = kv::platform();
            p.scheduler.after(
                3000, [&] { ++polls; }, 0);
            box = p.stage->add<kv::RectShape>(20, 20);
            kv::TweenSpec setup;
            setup.x = 700;
            setup.time = kHourMs;
            kv::Tweens::to(box, setup);
        });
        state.ResumeTiming();

        const auto reply = backend.driver().execute({{"cmd", "advance"}, {"ms", kHourMs}});

        state.PauseTiming();
        if (!reply.value("ok", false) || polls != 1200 || box->x() < 699.9)
            state.SkipWithError("the hour did not run as expected");
        state.ResumeTiming();
    }
    state.counters["steps"] = kHourMs / (1000.0 / 60.0);
}
BENCHMARK(VirtualHourWithTimerAndTween)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
