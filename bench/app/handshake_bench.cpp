// One handshake answer handled: decoded, stored, userData.json written atomically, routed.

#include "app/application.h"
#include "app/handshake.h"
#include "app/serviceAnswer.h"
#include "platform/headless/headlessBackend.h"
#include "platform/platform.h"
#include "ui/appScreen.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Times the handling of a logged-in handshake answer on a headless backend whose files live in a
// folder made for the run. EmptyHome is registered under three screen names and builds nothing, so
// those screens add no widgets of their own. Each pass must start on the splash page and ends by
// letting virtual time run, and both steps stay outside the clock. The answer's text is built once
// and parsed anew in each pass.
class EmptyHome : public kv::AppScreen {
protected:
    void onCreate(kv::Group&, const nlohmann::json&) override {}
};

std::string answerBody()
{
    // Ids and the credit are strings while the counts are numbers. A brace list becomes a JSON
    // object only when each of its elements is a pair that starts with a string; otherwise it
    // turns into an array.
    nlohmann::json meta = {{"userID", "101"},
                           {"creditBalance", "5"},
                           {"waitingQuestionCount", 1},
                           {"answeredQuestionCount", 2},
                           {"notificationUnreadCount", 0},
                           {"class", {{"className", "8. Sınıf"}, {"classID", "8"}}}};
    return nlohmann::json{{"Authorization", "tok-bench-0123456789abcdef"},
                          {"loggedIn", 1},
                          {"image", {{"size", 640}, {"quality", 0.8}}},
                          {"userInfo",
                           {{"userGroupID", "3"},
                            {"nameSurname", "Ayşe Yılmaz"},
                            {"mobilePhone", "5551234567"},
                            {"tcKimlik", ""},
                            {"county", {{"name", ""}, {"countyID", ""}}},
                            {"genderText", "Bayan"},
                            {"gender", "2"},
                            {"meta", meta}}}}
        .dump();
}

// Moves virtual time on by 500 ms, so timers and transitions due within it run without real
// waiting.
void settle(kv::HeadlessBackend& backend)
{
    backend.driver().execute({{"cmd", "advance"}, {"ms", 500}});
}

void BM_HandshakeAnswerHandled(benchmark::State& state)
{
    // A folder of this run's own (two runs at once must not share one), removed at the end.
    const char* base = std::getenv("KV_BENCH_DIR");
    // An unset or empty KV_BENCH_DIR falls back to the system's temporary folder. mkdtemp
    // overwrites the six X characters in place, so the string must be writable and holds the real
    // name only after the call.
    std::string pattern =
        (std::filesystem::path(base && *base ? base : std::filesystem::temp_directory_path().string()) /
         "kovalen-bench-XXXXXX")
            .string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("cannot create a temporary folder");
        return;
    }
    const std::filesystem::path dir = pattern;
    std::filesystem::create_directories(dir / "data");
    std::filesystem::create_directories(dir / "tmp");
    kv::BackendOptions o;
    o.documentsDir = (dir / "data").string();
    o.temporaryDir = (dir / "tmp").string();
    o.resourceDir = (dir / "res").string();
    kv::HeadlessBackend backend(o);
    kv::Settings s;
    s.apiUrl = "http://127.0.0.1:9/api/"; // nothing listens: the splash screen's own handshake never lands
    s.consumerKey = "BenchConsumerKeyAbcde";
    s.consumerSecret = "AAAAAA-BBBBBB-CCCCCC-DDDDDD-EEEEE-FFFFFF";
    backend.run([&s] {
        auto& screens = *kv::platform().screens;
        kv::registerAppScreens(screens);
        for (const char* name : {"welcomePage", "homePage", "homePageOgretmen"})
            screens.registerScreen(name, [] { return std::make_unique<EmptyHome>(); });
        kv::startApplication(s);
    });
    const std::string body = answerBody();
    for (auto _ : state) {
        state.PauseTiming();
        // Handling the answer can leave the splash page, so it is brought back, and settled,
        // before the clock starts.
        if (kv::platform().screens->currentName() != "splashPage") {
            kv::platform().screens->gotoScreen("splashPage");
            settle(backend);
        }
        state.ResumeTiming();
        kv::handleHandshakeAnswer(kv::ServiceAnswer::fromBody(200, body));
        state.PauseTiming();
        settle(backend);
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
}
// With a fixed count the library does not choose the passes from the timed part alone, which would
// let the untimed settling stretch the run.
BENCHMARK(BM_HandshakeAnswerHandled)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

BENCHMARK_MAIN();
