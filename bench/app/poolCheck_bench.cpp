// The pool's status check with 200 listed rows: the answer recolours every light and closes 20 rows,
// which fade out over 150 ms and leave the others to move up over 200 ms. Measured on the event thread
// (the handler, then the frames of the fade and the move with their timers and tweens) and, separately,
// the painting of those frames at 720 x 1280 in software through the Qt renderer.
#include "app/globals.h"
#include "app/serviceAnswer.h"
#include "platform/platform.h"
#include "platform/qt/qtFonts.h"
#include "platform/qt/sceneRenderer.h"
#include "screens/home/sorularimListOgretmen.h"
#include "tests/support/appHarness.h"
#include "ui/pagedList.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

using namespace kv;
using nlohmann::json;

constexpr int kRows = 200;
constexpr int kClosed = 20;

json rowsPage()
{
    json rows = json::array();
    for (int i = 1; i <= kRows; ++i)
        rows.push_back({{"questionID", std::to_string(i)},
                        {"status", "waiting"},
                        {"statusText", "Cevap Bekliyor"},
                        {"createdDateAgo", "3 dakika önce"},
                        {"fileSmall", "http://127.0.0.1:1/none.jpg"},
                        {"lecture", {{"lectureName", "Matematik"}, {"colors", "40,183,175"}}},
                        {"studentData", {{"name", "Elif"}}},
                        {"category", {{"catID", "0"}}},
                        {"classLectureID", "16"}});
    return {{"status", 1}, {"data", rows}, {"recordsFiltered", std::to_string(kRows)}};
}

json checkAnswer()
{
    json data = json::array();
    for (int i = 1; i <= kRows; ++i) {
        const bool closed = i % (kRows / kClosed) == 0;
        data.push_back({{"questionID", std::to_string(i)},
                        {"status", closed ? "answered" : (i % 2 ? "solving" : "waiting")},
                        {"statusText", closed ? "Cevaplandı" : "Cevaplanıyor"}});
    }
    return {{"status", 1}, {"data", data}, {"recordsFiltered", std::to_string(kRows)}};
}

struct Pool {
    std::unique_ptr<test::AppHarness> app;
    SorularimListOgretmen* screen = nullptr;
    const ServiceAnswer page = ServiceAnswer::fromBody(200, rowsPage().dump());
    const ServiceAnswer check = ServiceAnswer::fromBody(200, checkAnswer().dump());

    Pool()
    {
        test::HarnessOptions options;
        options.handshake = test::loggedInAs("2");
        app = std::make_unique<test::AppHarness>(options);
        app->service().answer("user/meta/check", options.handshake["userInfo"]["meta"]);
        app->service().answer("question/my/list",
                              json{{"status", 1}, {"data", json::array()}, {"recordsFiltered", "0"}});
        app->service().answer("question/list/check", json{{"status", 1}, {"data", json::array()}});
        app->start();
        app->waitForScene("homePageOgretmen", 3000);
        globalVars().sayfaTipi = "poll";
        app->platform().screens->gotoScreen("sorularimListOgretmen");
        app->waitForScene("sorularimListOgretmen");
        app->advance(100);
        screen = dynamic_cast<SorularimListOgretmen*>(app->platform().screens->find("sorularimListOgretmen"));
    }

    void refill()
    {
        screen->list().clear();
        screen->list().onPageAnswer(page);
    }

    // One frame of virtual time: due timers, then the frame's tweens and listeners.
    void frame()
    {
        auto& s = app->platform().scheduler;
        s.advanceTo(s.now() + Scheduler::kFrameMs);
        s.runFrame();
    }
};

Pool& pool()
{
    static Pool p;
    return p;
}

constexpr int kFadeAndMoveFrames = 24; // 150 ms + 200 ms, and a frame to spare: time / 24 is one frame

// The answer's handler alone: every light recoloured, 20 fades started.
void CheckAnswerOf200Rows(benchmark::State& state)
{
    Pool& p = pool();
    for (auto _ : state) {
        state.PauseTiming();
        p.refill();
        state.ResumeTiming();
        p.screen->onCheck(p.check);
        state.PauseTiming();
        for (int i = 0; i < kFadeAndMoveFrames; ++i)
            p.frame();
        state.ResumeTiming();
    }
    if (p.screen->list().rows().size() != kRows - kClosed)
        state.SkipWithError("the closed rows were not removed");
}
BENCHMARK(CheckAnswerOf200Rows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The frames that follow on the event thread: the fades, the removals and the move of the others.
void FadeAndMoveFramesOf200Rows(benchmark::State& state)
{
    Pool& p = pool();
    for (auto _ : state) {
        state.PauseTiming();
        p.refill();
        p.screen->onCheck(p.check);
        state.ResumeTiming();
        for (int i = 0; i < kFadeAndMoveFrames; ++i)
            p.frame();
    }
    if (p.screen->list().rows().size() != kRows - kClosed)
        state.SkipWithError("the closed rows were not removed");
}
BENCHMARK(FadeAndMoveFramesOf200Rows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void PaintFadeAndMoveFrames(benchmark::State& state)
{
    Pool& p = pool();
    auto fonts = std::make_shared<QtFonts>(p.app->platform().files->dir(BaseDir::Resource), nullptr);
    SceneRenderer renderer(*p.app->platform().files, fonts, nullptr);
    QImage image(720, 1280, QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] {
        QPainter painter(&image);
        renderer.render(painter, *p.app->platform().stage, QRectF(0, 0, 720, 1280));
    };
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.refill();
        paint(); // the list as it stood, so the caches are warm as on a running device
        p.screen->onCheck(p.check);
        state.ResumeTiming();
        for (int i = 0; i < kFadeAndMoveFrames; ++i) {
            state.PauseTiming();
            p.frame();
            state.ResumeTiming();
            paint();
            ++frames;
        }
    }
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(PaintFadeAndMoveFrames)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
