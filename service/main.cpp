// kovalen-service: the development web service the client runs against on one machine.
#include "service.h"

#include <QGuiApplication>

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <sys/resource.h>
#include <thread>

namespace {

const char* const kHelp =
    "Usage: kovalen-service --db FILE [options]\n"
    "\n"
    "  --port N                 port to listen on (default 8080; 0 picks a free one)\n"
    "  --host ADDRESS           address to listen on (default 127.0.0.1, loopback only)\n"
    "  --db FILE                SQLite database file, created with its tables on first start\n"
    "  --files DIR              folder for uploaded and generated files (default FILE.files)\n"
    "  --seed                   fill an empty database with demo data and print the demo accounts\n"
    "  --dev                    print SMS codes and reset links, serve the push channel (/dev/push)\n"
    "                           and the admin page at the link printed at start (/dev/?key=KEY, a new\n"
    "                           key each start); only with a loopback --host\n"
    "  --settings FILE          JSON file with consumerKey and consumerSecret\n"
    "  --consumer-key K         the consumer key the client must send\n"
    "  --consumer-secret S      the consumer secret the client must send\n"
    "  --image-size N           the shorter edge of uploaded photos, in pixels, sent in the handshake\n"
    "                           (default 1280)\n"
    "  --image-quality Q        the JPEG quality of scaled-down photos, 0 to 1 (default 0.85)\n"
    "  --help                   show this text\n";

// Exits with status 2 for a bad command line or settings, while main() returns 1 when the service
// cannot start. [[noreturn]] lets callers go on without a fallback value.
[[noreturn]] void fail(const std::string& message)
{
    std::cerr << "kovalen-service: " << message << "\n";
    std::exit(2);
}

kv::ServiceConfig parse(int argc, char** argv)
{
    kv::ServiceConfig config;
    std::string settings;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                fail(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::cout << kHelp;
            std::exit(0);
        } else if (arg == "--port") {
            try {
                config.port = std::stoi(value());
            } catch (...) {
                fail("--port needs a number");
            }
            if (config.port < 0 || config.port > 65535)
                fail("--port out of range");
        } else if (arg == "--host")
            config.host = value();
        else if (arg == "--db")
            config.dbPath = value();
        else if (arg == "--files")
            config.filesDir = value();
        else if (arg == "--seed")
            config.seed = true;
        else if (arg == "--dev")
            config.dev = true;
        else if (arg == "--settings")
            settings = value();
        else if (arg == "--consumer-key")
            config.consumerKey = value();
        else if (arg == "--consumer-secret")
            config.consumerSecret = value();
        else if (arg == "--image-size") {
            try {
                config.photos.size = std::stoi(value());
            } catch (...) {
                fail("--image-size needs a number");
            }
            if (config.photos.size < 1 || config.photos.size > 10000)
                fail("--image-size out of range (1 to 10000)");
        } else if (arg == "--image-quality") {
            try {
                config.photos.quality = std::stod(value());
            } catch (...) {
                fail("--image-quality needs a number");
            }
            if (!(config.photos.quality > 0 && config.photos.quality <= 1))
                fail("--image-quality out of range (above 0, at most 1)");
        } else if (arg == "--seed-questions")
            config.seedQuestions = std::atoi(value().c_str()); // for load measurements
        else
            fail("unknown option " + arg + " (see --help)");
    }
    if (config.dbPath.empty())
        fail("--db FILE is required (see --help)");
    // The dev extras print SMS codes and reset links and let anyone change questions: this machine only.
    if (config.dev && !kv::ServiceConfig::isLoopback(config.host))
        fail("--dev serves SMS codes and the admin page, so it listens only on loopback (not " + config.host + ")");
    if (!settings.empty()) {
        std::ifstream in(settings);
        auto json = nlohmann::json::parse(in, nullptr, false);
        if (!in || !json.is_object() || !json.contains("consumerKey") || !json.contains("consumerSecret"))
            fail("cannot read consumerKey and consumerSecret from " + settings);
        if (config.consumerKey.empty())
            config.consumerKey = json["consumerKey"].get<std::string>();
        if (config.consumerSecret.empty())
            config.consumerSecret = json["consumerSecret"].get<std::string>();
    }
    if (config.consumerKey.empty() || config.consumerSecret.empty())
        fail("the consumer pair is missing: give --settings FILE or --consumer-key and --consumer-secret");
    return config;
}

} // namespace

int main(int argc, char** argv)
{
    kv::ServiceConfig config = parse(argc, argv);
    // Bodies of up to 10 MB are read by 32 workers at once. By default glibc raises its mmap threshold past
    // each large block freed and then keeps such blocks in its arenas: 32 uploads of 10 MB left the service
    // at 798 MB. A fixed threshold keeps blocks of 4 MB and more mapped, so they go back when freed (166 MB
    // after the same uploads); the trim threshold is set with it so that smaller bodies do not give back and
    // fault in their pages on every request.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);

    // Every polling device keeps a connection open: as many as the gate holds waiting, plus room for the
    // workers' own and the database's files. A service allowed to raise its hard limit (the privilege to
    // set resource limits) takes that many; otherwise it takes as many as this user may open.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        const rlim_t wanted = config.limits.maxWaiting + 1024;
        if (files.rlim_max != RLIM_INFINITY && files.rlim_max < wanted) {
            const rlimit raised{wanted, wanted};
            if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
                files = raised;
        }
        if (files.rlim_cur < files.rlim_max) {
            files.rlim_cur = files.rlim_max;
            setrlimit(RLIMIT_NOFILE, &files);
        }
    }

    // The demo pictures are drawn with text, which needs a GUI application object; no window is opened.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QGuiApplication app(qtArgc, qtArgv);

    // Signals are taken by one thread that stops the server, so no handler runs inside a worker.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    kv::Service service(config);
    try {
        if (!service.start(std::cout)) {
            std::cerr << "kovalen-service: cannot listen on " << config.host << ":" << config.port << "\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "kovalen-service: " << e.what() << "\n";
        return 1;
    }
    std::thread stopper([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        service.stop();
    });
    service.serve();
    // The server can also end by itself (a listening error); wake the stopper then.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    std::cout << "kovalen-service stopped." << std::endl;
    return 0;
}
