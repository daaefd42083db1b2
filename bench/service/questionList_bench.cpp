// question/my/list for a page of 20 out of 10,000 questions, over loopback, against the real executable.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
const char* const kKey = "BenchkeyabcdefghijklM";
const char* const kSecret = "AB12CD-EF34GH-IJ56KL-MN78OP-QR90S-TU12VW";
const int kPort = 18700 + getpid() % 200;

struct Running {
    pid_t pid = -1;
    std::string token;
    std::filesystem::path dir; // the database's folder, removed with the service
    Running()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kv-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        dir = pattern;
        std::string db = (dir / "bench.db").string(), port = std::to_string(kPort);
        pid = fork();
        if (pid == 0) {
            execl(KV_SERVICE_EXE, KV_SERVICE_EXE, "--port", port.c_str(), "--db", db.c_str(), "--seed",
                  "--seed-questions", "10000", "--consumer-key", kKey, "--consumer-secret", kSecret,
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        httplib::Client c("127.0.0.1", kPort);
        httplib::Headers h{{"CONSUMERKEY", kKey}, {"CONSUMERSECRET", kSecret}};
        for (int i = 0; i < 200 && !c.Get("/api/class/list", h); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        auto t = c.Post("/api/token", h, "device=%7B%7D", "application/x-www-form-urlencoded");
        token = nlohmann::json::parse(t->body)["Authorization"];
        h.emplace("Auth", token);
        c.Post("/api/user/login", h, "mobilePhone=5550000001&password=ogrenci123", "application/x-www-form-urlencoded");
    }
    ~Running()
    {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

// One page of 20 of the student's 10,000 waiting questions, at the offset given: the first and the last
// page should cost the same, as an index serves the order instead of a sort of every matching row.
void QuestionMyListPage(benchmark::State& state)
{
    static Running service;
    httplib::Client c("127.0.0.1", kPort);
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);
    httplib::Headers h{{"CONSUMERKEY", kKey}, {"CONSUMERSECRET", kSecret}, {"Auth", service.token}};
    const std::string body =
        "start=" + std::to_string(state.range(0)) + "&length=20&classLectureID=0&catID=0&dataRequest=waiting";
    for (auto _ : state) {
        auto res = c.Post("/api/question/my/list", h, body, "application/x-www-form-urlencoded");
        if (!res || res->body.size() < 1000)
            state.SkipWithError("no page");
    }
}
BENCHMARK(QuestionMyListPage)
    ->Arg(0)
    ->Arg(9980)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
} // namespace

BENCHMARK_MAIN();
