// A 60-second voice answer (16 kHz mono 16-bit WAV: 1 920 044 bytes) sent as the client builds it
// (kv::MultipartBody) to question/answer/edit of the real executable over loopback.
#include "app/multipartBody.h"
#include "platform/device/wavHeader.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
// The service is started with this pair on its command line and the client sends the same pair in
// its headers, so both sides have to change together.
const char* const kKey = "BenchkeyabcdefghijklM";
const char* const kSecret = "AB12CD-EF34GH-IJ56KL-MN78OP-QR90S-TU12VW";
// Taken from the process id so that runs at the same time seldom meet: process 12345 gives 18900 +
// 145 = 19045. The range ends at 19099.
const int kPort = 18900 + getpid() % 200;
using nlohmann::json;

// A 440 Hz tone at an amplitude of 8000, well inside the 16-bit range. At 16 kHz it has 960,000
// samples, so the header is told 1,920,000 data bytes.
std::string sixtySecondWav()
{
    const std::uint32_t samples = kv::kRecordingSampleRate * 60;
    std::string wav = kv::pcmWavHeader(kv::kRecordingSampleRate, 1, 16, samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i) {
        const auto v = static_cast<std::int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / kv::kRecordingSampleRate));
        // WAV samples are stored low byte first whatever the host's byte order: -2 becomes 0xFE,
        // 0xFF.
        wav.push_back(static_cast<char>(v & 0xff));
        wav.push_back(static_cast<char>((v >> 8) & 0xff));
    }
    return wav;
}

// Owns the service process and its folder. Once built it also holds a logged-in session and, if
// the first post worked, the answer that the benchmark keeps editing.
struct Running {
    pid_t pid = -1;
    std::filesystem::path dir;
    httplib::Headers headers{{"CONSUMERKEY", kKey}, {"CONSUMERSECRET", kSecret}};
    std::string wavPath, questionID, answerID, catID;

    Running()
    {
        dir = std::filesystem::temp_directory_path() / ("kv-upload-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::string db = (dir / "bench.db").string(), port = std::to_string(kPort);
        pid = fork();
        if (pid == 0) {
            execl(KV_SERVICE_EXE, KV_SERVICE_EXE, "--port", port.c_str(), "--db", db.c_str(), "--seed",
                  "--consumer-key", kKey, "--consumer-secret", kSecret, static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit leaves without running the exit handlers and
            // static destructors copied from the parent.
            _exit(127);
        }
        httplib::Client c("127.0.0.1", kPort);
        // Waits for the service to listen, up to 200 tries with 50 ms between them, about ten
        // seconds of sleep. Any HTTP response ends the wait, whatever its status.
        for (int i = 0; i < 200 && !c.Get("/api/class/list", headers); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto form = "application/x-www-form-urlencoded";
        headers.emplace("Auth",
                        json::parse(c.Post("/api/token", headers, "device=%7B%7D", form)->body)["Authorization"]);
        c.Post("/api/user/login", headers, "mobilePhone=5550000002&password=ogretmen123", form);
        const json pool =
            json::parse(c.Post("/api/question/my/list", headers, "start=0&length=20&dataRequest=poll", form)->body);
        questionID = pool["data"][0]["questionID"];
        const std::string lecture = pool["data"][0]["classLectureID"];
        catID =
            json::parse(c.Get(("/api/class/lecture/" + lecture + "/category/list").c_str(), headers)->body)[0]["catID"];
        c.Post(("/api/question/" + questionID + "/take").c_str(), headers, "", form);

        wavPath = (dir / "cevapSesi.wav").string();
        std::ofstream(wavPath, std::ios::binary) << sixtySecondWav();
        // answerID is still empty here, so send leaves that field out of the form.
        send("question/answer/post");
        const json solved = json::parse(c.Post("/api/question/my/list", headers,
                                               "start=0&length=20&classLectureID=0&catID=0&dataRequest=solved", form)
                                            ->body);
        // The id is looked up in the solved list. If the question is not there it stays empty, and
        // the benchmark stops with an error.
        for (const auto& q : solved["data"])
            if (q["questionID"] == questionID)
                answerID = q["answer"]["answerID"];
    }
    ~Running()
    {
        kill(pid, SIGTERM);
        // Waits for the service to end before its database folder is deleted.
        waitpid(pid, nullptr, 0);
        std::filesystem::remove_all(dir);
    }

    // True needs a response whose JSON has status 1; a missing status counts as 0. The body is
    // built on each call, so building it is part of the measured time.
    bool send(const std::string& path, httplib::Client* client = nullptr)
    {
        kv::MultipartBody body;
        body.addFile("answerSound", wavPath, "sound/wav", "cevapSesi.wav")
            .addField("catID", catID)
            .addField("questionID", questionID);
        if (!answerID.empty())
            body.addField("answerID", answerID);
        const auto built = body.build();
        httplib::Client own("127.0.0.1", kPort);
        httplib::Client& c = client ? *client : own;
        const auto res = c.Post(("/api/" + path).c_str(), headers, *built, body.contentType());
        return res && json::parse(res->body, nullptr, false).value("status", 0) == 1;
    }
};

void SixtySecondRecordingUpload(benchmark::State& state)
{
    // Static, so one service and one answer serve all repetitions, and the set-up stays outside
    // the timed loop.
    static Running service;
    if (service.answerID.empty()) {
        state.SkipWithError("the first answer was not stored");
        return;
    }
    httplib::Client c("127.0.0.1", kPort);
    // The loop reuses one connection, and without Nagle's delay small packets leave at once.
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);
    for (auto _ : state)
        if (!service.send("question/answer/edit", &c))
            state.SkipWithError("upload refused");
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(service.wavPath));
}
BENCHMARK(SixtySecondRecordingUpload)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace

BENCHMARK_MAIN();
