// What an idle app costs on each screen a person may leave open: the real window (on xcb under Xvfb when
// run by bench/run.py) against a scripted service that answers every poll with the same figures. One
// run per screen, of KV_IDLE_MS of real time (20 s unless told), after the screen has come to rest;
// the counters are per minute: CPU seconds and wakeups (context switches) of the app's own threads,
// frames painted and frame timer ticks.
#include "tests/support/idleTour.h"

#include "platform/navigation/screenManager.h"
#include "platform/platform.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace kv::test;

int idleMs()
{
    const int ms = qEnvironmentVariableIntValue("KV_IDLE_MS");
    return ms > 0 ? ms : 20000;
}

void IdleOn(benchmark::State& state, std::size_t index)
{
    const auto& screen = idleScreens()[index];
    for (auto _ : state) {
        auto app = screen.open();
        if (app->platform().screens->currentName() != screen.name) {
            state.SkipWithError("the screen was not reached");
            return;
        }
        if (!waitUntilAtRest(*app)) {
            state.SkipWithError("the screen never came to rest");
            return;
        }
        const IdleFigures f = measureIdle(*app, idleMs());
        state.SetIterationTime(f.ms / 1000);
        state.counters["cpu_s_per_min"] = f.perMinute(f.cpuMs) / 1000;
        state.counters["wakeups_per_min"] = f.perMinute(static_cast<double>(f.wakeups));
        state.counters["frames_per_min"] = f.perMinute(static_cast<double>(f.painted));
        state.counters["ticks_per_min"] = f.perMinute(static_cast<double>(f.frameTicks));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    for (std::size_t i = 0; i < idleScreens().size(); ++i)
        benchmark::RegisterBenchmark(("Idle/" + idleScreens()[i].label).c_str(), IdleOn, i)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
