/*
 * Opens screens of the app in a real window with scripted answers, waits until they are still, and
 * measures what they cost while idle. Each entry of idleScreens() builds a fresh harness when its
 * open() is called, scripts the service before start-up, and gets to its screen by clicks or by a
 * direct jump. The caller then runs waitUntilAtRest() before measureIdle(), or the end of an
 * animation would be counted as idle cost. The measurement takes the difference of two readings of
 * the window's counters and of the thread figures under /proc, which ties it to Linux.
 */
#include "tests/support/idleTour.h"

#include "app/globals.h"
#include "platform/navigation/screenManager.h"
#include "platform/platform.h"
#include "platform/qt/qtWindow.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace kv::test {
namespace {

using nlohmann::json;

// Encodes a picture of one flat colour in memory. The buffer writes into bytes, which therefore
// has to be declared before it and outlive it.
std::string jpegOf(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes.toStdString();
}

// A question as the lists and the detail get it, with its thumbnail served by the scripted service.
json question(ScriptedService& service, int id, const std::string& status)
{
    // The same relative path is used twice: to register the picture with the service and, behind
    // filesUrl(), as the address in the question. The two must match or the picture is not found.
    const std::string small = "question/2026/12/q" + std::to_string(id) + "_small.jpg";
    const std::string large = "question/2026/12/q" + std::to_string(id) + ".jpg";
    service.answerFile(small, jpegOf(160, 160, QColor(40, 120, 200)));
    service.answerFile(large, jpegOf(600, 800, QColor(40, 120, 200)));
    json q = {{"questionID", std::to_string(id)},
              {"status", status},
              {"statusText", status == "answered" ? "Cevaplandı" : "Cevap Bekliyor"},
              {"createdDateAgo", "3 dakika önce"},
              {"content", "Bu soruyu çözemedim."},
              {"file", service.filesUrl() + large},
              {"fileSmall", service.filesUrl() + small},
              {"classLectureID", "16"},
              {"lecture", {{"lectureName", "Matematik"}, {"colors", "40,183,175"}}},
              {"studentData", {{"name", "Elif Yıldız"}}},
              {"studentName", "Elif Yıldız"},
              {"category", {{"catID", "52"}, {"name", "Sayılar"}}}};
    if (status == "answered") {
        const std::string answer = "answer/2026/12/a" + std::to_string(id) + ".jpg";
        service.answerFile(answer, jpegOf(800, 600, QColor(200, 120, 40)));
        // Answer ids are offset by 100 from the question's: question 7 gets answer "107" and the
        // picture a7.jpg.
        q["answer"] = {{"answerID", std::to_string(100 + id)},
                       {"file", service.filesUrl() + answer},
                       {"fileType", "image"},
                       {"content", "Önce paydaları eşitle."},
                       {"answeredDateAgo", "1 saat önce"},
                       {"teacherData", {{"teacherID", "2"}, {"nameSurname", "Mehmet Kaya"}}},
                       {"like", {{"liked", false}, {"smileID", 0}}}};
    }
    return q;
}

// Lists of three questions, the same at every page request and every status check.
void answerLists(ScriptedService& service, const std::string& status)
{
    json rows = json::array();
    json statuses = json::array();
    for (int id = 1; id <= 3; ++id) {
        rows.push_back(question(service, id, status));
        statuses.push_back({{"questionID", std::to_string(id)}, {"status", status}, {"statusText", "Cevap Bekliyor"}});
    }
    // The rows are captured by value because the service calls this after answerLists() has
    // returned. A request with no "start", or with "0", gets all three rows; any other start gets
    // an empty page, while recordsFiltered stays "3".
    service.answer("question/my/list", [rows](const RecordedRequest& r) {
        const bool first = r.formValue("start").value_or("0") == "0";
        const json page = {
            {"status", 1}, {"data", first ? rows : json::array()}, {"recordsFiltered", std::to_string(rows.size())}};
        return CannedAnswer{200, page.dump()};
    });
    service.answer("question/list/check", json{{"status", 1}, {"data", statuses}});
    const json topics = json::parse(R"([{"name":"Sayılar","catID":"52"},{"name":"Denklemler","catID":"53"}])");
    service.answer("question/my/answered/class/lecture/list", topics);
    service.answer("question/my/answered/class/lecture/16/category/list", topics);
    // The ids in these paths are the ones openSignedIn() puts into classLecture, one alone and
    // both joined by a comma; a change there needs a change here.
    service.answer("question/my/answered/class/lecture/16,17/category/list", topics);
}

// Scripts the answers before start(), so that requests made during start-up already find them.
// Role "3" waits for homePage, any other role for homePageOgretmen; a home screen that does not
// arrive is not reported here.
std::unique_ptr<WindowHarness> openSignedIn(const std::string& role)
{
    WindowHarnessOptions options;
    options.handshake = loggedInAs(role);
    options.handshake["userInfo"]["meta"]["classLecture"] = {{{"classLectureID", "16"}}, {{"classLectureID", "17"}}};
    auto app = std::make_unique<WindowHarness>(options);
    ScriptedService& s = app->service();
    // The same meta as in the handshake, so this check brings the app no different data.
    s.answer("user/meta/check", options.handshake["userInfo"]["meta"]);
    s.answer("user/setpushtoken", json{{"status", 1}});
    s.answer("class/list", json::array({{{"className", "8. Sınıf"}, {"classID", "8"}}}));
    s.answer("county/list",
             json::array({{{"name", "Adana"}, {"countyID", "1"}}, {{"name", "Ankara"}, {"countyID", "6"}}}));
    s.answer("credit/package/list",
             json{{"status", 1},
                  {"data",
                   {{{"creditPackageID", "1"}, {"name", "10 Kredi"}, {"credit", "10"}, {"price", "49.90"}},
                    {{"creditPackageID", "2"}, {"name", "25 Kredi"}, {"credit", "25"}, {"price", "99.90"}}}}});
    answerLists(s, "waiting");
    app->start();
    (void)app->waitForScene(role == "3" ? "homePage" : "homePageOgretmen");
    return app;
}

// From the home screen, a click on the control with that id opens the screen.
std::function<std::unique_ptr<WindowHarness>()> fromHome(const std::string& role, const std::string& id,
                                                         const std::string& screen,
                                                         const std::function<void(WindowHarness&)>& before = {})
{
    // Captures by value, since the arguments are gone by the time open() runs.
    return [=] {
        auto app = openSignedIn(role);
        // Runs with the home screen already up but before the click, so answers changed here are
        // in place when the target screen asks for its list.
        if (before)
            before(*app);
        app->click(id);
        (void)app->waitForScene(screen);
        return app;
    };
}

} // namespace

const std::vector<IdleScreen>& idleScreens()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. Building the table opens no window.
    static const std::vector<IdleScreen> screens = {
        {"welcomePage", "welcomePage",
         [] {
             WindowHarnessOptions options;
             options.handshake = loggedOut();
             auto app = std::make_unique<WindowHarness>(options);
             app->service().answer("class/list", json::array({{{"className", "8. Sınıf"}, {"classID", "8"}}}));
             app->start();
             (void)app->waitForScene("welcomePage");
             return app;
         }},
        {"homePage", "homePage", [] { return openSignedIn("3"); }},
        {"sorularimList", "sorularimList-waiting", fromHome("3", "soruSayisiGroup", "sorularimList")},
        {"sorularimList", "sorularimList-answered",
         fromHome("3", "cevapSayisiGroup", "sorularimList",
                  [](WindowHarness& app) { answerLists(app.service(), "answered"); })},
        {"soruDetaySayfa", "soruDetaySayfa",
         [] {
             auto app = openSignedIn("3");
             // The question itself serves as the screen's parameters. Making it also registers its
             // pictures, which has to happen before the screen is opened.
             const json params = question(app->service(), 7, "answered");
             app->platform().screens->gotoScreen("soruDetaySayfa", {Effect::None, 0, params});
             (void)app->waitForScene("soruDetaySayfa");
             return app;
         }},
        {"newQuestionPage", "newQuestionPage", fromHome("3", "yeniSoruIconBtn", "newQuestionPage")},
        {"krediSayfa", "krediSayfa", fromHome("3", "krediGroup", "krediSayfa")},
        {"profileEditPage", "profileEditPage", fromHome("3", "profilGroup", "profileEditPage")},
        {"iletisimSayfa", "iletisimSayfa",
         [] {
             auto app = openSignedIn("3");
             app->click("yanMenuBtn");
             QTest::qWait(450); // the menu slides in; its buttons take clicks once in place
             app->click("iletisimBtn");
             (void)app->waitForScene("iletisimSayfa");
             return app;
         }},
        {"homePageOgretmen", "homePageOgretmen", [] { return openSignedIn("2"); }},
        {"sorularimListOgretmen", "sorularimListOgretmen-poll",
         fromHome("2", "soruSayisiGroup", "sorularimListOgretmen")},
        {"sorularimListOgretmen", "sorularimListOgretmen-solved",
         fromHome("2", "cevapSayisiGroup", "sorularimListOgretmen",
                  [](WindowHarness& app) { answerLists(app.service(), "answered"); })},
    };
    return screens;
}

bool waitUntilAtRest(WindowHarness& app, int limitMs)
{
    constexpr int kQuietMs = 600; // longer than any fade of a screen's arriving picture
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer quiet;
    quiet.start();
    std::uint64_t painted = app.window().paintedFrames();
    while (clock.elapsed() < limitMs) {
        // The 20 ms bound brings control back to the checks below even when events keep arriving.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        const bool moving = app.platform().screens->isTransitioning() || app.platform().scheduler.hasFrameListeners();
        // A new paint counts as movement even with no transition or frame listener, and restarts
        // the quiet period. If the last paint is seen at 900 ms, the earliest success is at about
        // 1500 ms, so limitMs has to leave room for the full 600.
        if (moving || app.window().paintedFrames() != painted) {
            painted = app.window().paintedFrames();
            quiet.restart();
        } else if (quiet.elapsed() >= kQuietMs) {
            return true;
        }
    }
    return false;
}

namespace {

// User and system time (ms) and context switches of this process's threads, the scripted service's
// left out.
struct ThreadUsage {
    // Both figures are totals since each thread began, so only the difference between two readings
    // is meaningful.
    double cpuMs = 0;
    long switches = 0;
};

ThreadUsage appThreadUsage()
{
    ThreadUsage total;
    std::error_code ec;
    // With the error code given, a directory that cannot be opened yields an empty loop and zero
    // totals instead of an exception.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        // A prefix test, so threads whose names add something after kThreadName are left out too.
        // Linux keeps only 15 characters of a thread name, so a longer constant would not match.
        if (comm.rfind(ScriptedService::kThreadName, 0) == 0)
            continue;
        // schedstat: nanoseconds on a processor, first; far finer than the clock ticks of stat.
        double onCpuNs = 0;
        std::ifstream(task.path() / "schedstat") >> onCpuNs;
        // Nanoseconds to milliseconds: 2500000 becomes 2.5. When the file cannot be read, onCpuNs
        // stays 0 and the thread adds nothing.
        total.cpuMs += onCpuNs / 1e6;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total.switches += std::stol(line.substr(line.find(':') + 1));
    }
    return total;
}

} // namespace

IdleFigures measureIdle(WindowHarness& app, int ms)
{
    QtWindow& window = app.window();
    const auto painted = window.paintedFrames();
    const auto ticks = window.frameTicks();
    const auto area = window.paintedPixels();
    // Read after the window's counters and before the clock starts; its counterpart is read as
    // soon as the loop ends, ahead of the other results.
    const ThreadUsage before = appThreadUsage();
    QElapsedTimer clock;
    clock.start();
    // As the application's own loop waits: for as long as nothing is due, without a timeout of its own.
    QTimer end;
    // Fires once to end the loop, so the measurement adds a single timer expiry of its own to the
    // figures.
    end.setSingleShot(true);
    QEventLoop loop;
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    end.start(ms);
    loop.exec();
    const ThreadUsage after = appThreadUsage();
    IdleFigures f;
    // The time that really passed, not the ms asked for, because perMinute() divides by it: 7
    // frames in 3500 ms make 7 * 60000 / 3500 = 120 a minute.
    f.ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    f.painted = window.paintedFrames() - painted;
    f.frameTicks = window.frameTicks() - ticks;
    f.paintedArea = window.paintedPixels() - area;
    f.cpuMs = after.cpuMs - before.cpuMs;
    f.wakeups = after.switches - before.switches;
    return f;
}

} // namespace kv::test
