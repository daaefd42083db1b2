// What a long list costs the event thread: hit testing a touch, one frame of many running tweens, and the
// keyboard's order of a dialog's fields.

#include "platform/display/shapes.h"
#include "platform/display/tween.h"
#include "platform/native/focusOrder.h"
#include "platform/native/nativeField.h"
#include "platform/navigation/screenManager.h"
#include "platform/platform.h"
#include "platform/widget/scrollView.h"

#include <benchmark/benchmark.h>

namespace {

// Builds a scrolled list of rows, each with a background that takes touches and two texts, and
// times a hit test and an animation frame as the row count grows. Scene owns the platform and
// installs its address before adding objects. Its destructor frees the stage while the platform is
// still installed, then uninstalls it so no pointer to a dead member remains.
struct Scene {
    kv::Platform p;
    kv::ScrollView* list = nullptr;
    explicit Scene(int rows)
    {
        p.stage = std::make_unique<kv::Stage>(720, 1280);
        kv::installPlatform(&p);
        list = p.stage->add<kv::ScrollView>(kv::ScrollViewSpec{.width = 720, .height = 1100});
        list->setPosition(0, 180);
        for (int i = 0; i < rows; ++i) {
            auto* row = list->content().add<kv::Group>();
            row->setPosition(0, i * 120);
            auto* bg = row->add<kv::RectShape>(720, 120);
            bg->setAnchor(0, 0);
            row->add<kv::TextObject>("Matematik - Türev", kv::TextStyle{})->setPosition(200, 40);
            row->add<kv::TextObject>("2 saat önce", kv::TextStyle{.size = 18})->setPosition(200, 80);
            bg->setOnTouch([](const kv::TouchEvent&) { return true; });
        }
    }
    ~Scene()
    {
        p.stage.reset();
        kv::installPlatform(nullptr);
    }
};

void BM_HitTestLongList(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    // Scrolls to the middle: 200 rows of 120 give -12000, where row 100 begins, so rows lie both
    // before and after the touched one.
    scene.list->scrollTo(-120.0 * static_cast<double>(state.range(0)) / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.p.stage->hitTest({360, 640}));
}
BENCHMARK(BM_HitTestLongList)->Arg(20)->Arg(200)->Arg(2000);

void BM_FrameWithTweens(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    auto& rows = scene.list->content();
    // The huge duration keeps every tween running throughout, so no frame gets cheaper because
    // some have finished.
    for (int i = 0; i < rows.numChildren(); ++i)
        kv::Tweens::to(rows.child(i), {.alpha = 0, .time = 1e12});
    double t = 0;
    for (auto _ : state) {
        t += kv::Scheduler::kFrameMs;
        scene.p.scheduler.advanceTo(t);
        scene.p.scheduler.runFrame();
    }
}
BENCHMARK(BM_FrameWithTweens)->Arg(20)->Arg(200);

} // namespace

// The keyboard's order of the fields, asked at every Tab and Return: here of fields inside an open
// overlay (a dialog's own fields), each of which is checked against the overlay that may cover it.
class EmptyOverlay : public kv::Screen {
public:
    void create(kv::Group&, const nlohmann::json&) override {}
};

void BM_FocusOrderInAnOverlay(benchmark::State& state)
{
    kv::Platform p;
    p.stage = std::make_unique<kv::Stage>(720, 1280);
    kv::installPlatform(&p);
    p.screens = std::make_unique<kv::ScreenManager>(*p.stage);
    p.screens->registerScreen("dialog", [] { return std::make_unique<EmptyOverlay>(); });
    p.screens->showOverlay("dialog");
    kv::Group* parent = p.screens->overlay()->view();
    for (int depth = 0; depth < 4; ++depth)
        parent = parent->add<kv::Group>();
    for (int i = 0; i < state.range(0); ++i)
        parent->add<kv::TextField>(500, 60)->setPosition(100, 20 + i * 70);
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::focusOrder());
    p.screens.reset();
    p.stage.reset();
    kv::installPlatform(nullptr);
}
BENCHMARK(BM_FocusOrderInAnOverlay)->Arg(4)->Arg(16);
