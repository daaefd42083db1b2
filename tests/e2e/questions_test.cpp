// Asking a question end to end: the seeded student photographs a question with a real 12-megapixel JPEG,
// looks at it, replaces it once, writes a Turkish note and sends it; the service holds the photo scaled to
// photoSize and the note byte for byte, the home and the waiting list follow. Then the answered list is
// paged and filtered against a student with many answered questions.

#include "e2eSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using kv::e2e::DrivenClient;
using kv::e2e::kConsumerKey;
using kv::e2e::kConsumerSecret;
using kv::e2e::kSceneWithinMs;
using kv::e2e::ServiceCaller;
using kv::e2e::shellOutput;

// The format has no newline, so the answer can be compared whole, width first: a landscape camera
// photo gives "4000x3000".
std::string pixelSize(const fs::path& file)
{
    return shellOutput("identify -format '%wx%h' '" + file.string() + "' 2>/dev/null");
}

// Works on what the base fixture provides: m_root for the files a test makes and m_service for the
// running service's port and API address. The helpers keep no state of their own.
class QuestionsEndToEnd : public kv::e2e::EndToEndTest {
protected:
    // A camera photo: 4000 x 3000 (12 MP), detailed enough to weigh what a camera file weighs.
    fs::path cameraPhoto(const std::string& name, const std::string& size)
    {
        const fs::path path = m_root / name;
        // The fixed seed makes the plasma picture repeatable from run to run. The size goes into
        // the command unquoted, so it must be a plain WIDTHxHEIGHT.
        shellOutput("convert -size " + size + " -seed 7 plasma:fractal -quality 92 '" + path.string() + "'");
        return path;
    }
    void screenshot(DrivenClient& client, const std::string& name)
    {
        // Without the variable this does nothing, and the client's reply is not looked at, so
        // taking pictures never decides whether a test passes.
        if (const char* dir = std::getenv("KV_SCREENSHOT_DIR"))
            client.send({{"cmd", "screenshot"}, {"path", (fs::path(dir) / (name + ".png")).string()}});
    }
};

TEST_F(QuestionsEndToEnd, StudentAsksWithACameraPhotoAndTheListsFollow)
{
    const fs::path first = cameraPhoto("first.jpg", "4000x3000");
    // Portrait, where the first photo is landscape: the orientation of the stored file later tells
    // which of the two was sent.
    const fs::path second = cameraPhoto("second.jpg", "3000x4000");
    // Shows that the image tools work before a client is started; otherwise a missing photo would
    // surface much later, as a camera or upload failure.
    ASSERT_EQ(pixelSize(first), "4000x3000");

    DrivenClient student(m_root / "student", m_service->apiUrl());
    student.advance(1000);
    student.signIn("5550000001", "ogrenci123");
    ASSERT_TRUE(student.waitForScene("homePage", kSceneWithinMs));
    student.advance(500);
    // The starting point for the counts after the send: 20 credits become 19, and 3 waiting
    // questions become 4.
    ASSERT_TRUE(student.showsText("20 Kredi"));
    ASSERT_TRUE(student.showsText("3 Soru")); // the seeded waiting questions

    student.send({{"cmd", "tap"}, {"id", "yanMenuBtn"}});
    student.advance(300);
    student.tap("soruYollaBtn");
    ASSERT_TRUE(student.waitForScene("newQuestionPage", kSceneWithinMs));
    student.advance(200);

    student.tap("dersSecBtn");
    student.tap("pickerItem-1");
    student.advance(400);
    // Kept to compare after the trip through the preview page, which must not lose the lecture
    // already chosen.
    const std::string lecture = student.text("dersSecText");
    EXPECT_NE(lecture, "BU SORUNUZ HANGİ DERS İÇİN ?");

    student.tap("fotoCerceve");
    ASSERT_EQ(student.topAlert().value("title", ""), "Fotoğraf Yükle");
    student.pressAlert("Kameradan");
    // The number in the file name goes up with each capture: 1 here, 2 for the replacement below.
    // The state is read while the camera request is still open, before the next command completes
    // it.
    EXPECT_EQ(student.send({{"cmd", "state"}})["capture"].value("file", ""), "soruResmi1.jpg");
    student.send({{"cmd", "camera"}, {"result", "completed"}, {"source", first.string()}});
    student.advance(200);
    ASSERT_TRUE(student.visible("fotoCerceveResim"));

    // Looked at in the preview, replaced once from there.
    student.tap("fotoCerceve");
    // With a photo in place, the same frame opens the preview instead of the alert that offers the
    // camera.
    ASSERT_TRUE(student.waitForScene("questionImageShowcase", kSceneWithinMs));
    EXPECT_TRUE(student.visible("onizlemeResim"));
    student.advance(400);
    screenshot(student, "questionImageShowcase");
    student.tap("yeniFotografBtn");
    student.pressAlert("Kameradan");
    EXPECT_EQ(student.send({{"cmd", "state"}})["capture"].value("file", ""), "soruResmi2.jpg");
    student.send({{"cmd", "camera"}, {"result", "completed"}, {"source", second.string()}});
    // Completing the second capture leads straight back to the form; no back button is pressed in
    // between.
    ASSERT_TRUE(student.waitForScene("newQuestionPage", kSceneWithinMs));
    student.advance(200);
    EXPECT_EQ(student.text("dersSecText"), lecture);
    ASSERT_TRUE(student.visible("fotoCerceveResim"));

    // Holds letters outside ASCII, the dotted and dotless i among them, which take several bytes
    // in UTF-8. A wrong encoding or case conversion on the way would break the comparison with the
    // stored content.
    const std::string note = "Şu üçgenin çevresi kaç? Işığın hızı ğ ü ş ı ö ç İ";
    student.send({{"cmd", "type"}, {"id", "aciklamaText"}, {"text", note}});
    student.send({{"cmd", "blur"}});
    student.advance(400);
    screenshot(student, "newQuestionPage-photo");
    student.tap("soruGonderBtn");
    EXPECT_EQ(student.acceptAlert("Tebrikler"), "Sorunuz gönderildi. Cevaplandığında size haber vereceğiz.");
    ASSERT_TRUE(student.waitForScene("homePage", kSceneWithinMs));
    // Gives the home page time on the client's clock to show the new credit and question counts.
    student.advance(3500);
    EXPECT_TRUE(student.showsText("19 Kredi"));
    EXPECT_TRUE(student.showsText("4 Soru"));

    // The service holds the second photo at photoSize on its shorter edge, and the note as typed.
    ServiceCaller caller(m_service->port());
    // A session of its own, apart from the driven client, so the checks below read what the
    // service holds and not what the app shows.
    caller.signIn("5550000001", "ogrenci123");
    const auto waiting = caller.post(
        "question/my/list",
        {{"start", "0"}, {"length", "20"}, {"classLectureID", "0"}, {"catID", "0"}, {"dataRequest", "waiting"}});
    ASSERT_TRUE(waiting["data"].is_array() && !waiting["data"].empty()) << waiting.dump();
    // Relies on the service listing the newest question first; the note comparison that follows
    // confirms that this is the one just sent.
    const json newest = waiting["data"][0];
    EXPECT_EQ(newest.value("content", ""), note);
    const std::string stored = caller.fetchFile(newest.value("file", ""));
    ASSERT_FALSE(stored.empty());
    const fs::path storedFile = m_root / "stored.jpg";
    FILE* f = fopen(storedFile.c_str(), "wb");
    fwrite(stored.data(), 1, stored.size(), f);
    // Closing writes out the buffered bytes; identify runs on the file right after and has to find
    // it complete.
    fclose(f);
    // The second photo is 3000x4000. Its shorter edge goes from 3000 to 1280, so the longer one
    // becomes 4000 * 1280 / 3000 = 1706.7, rounded to 1707. Had the first photo been sent, the
    // result would be 1707x1280.
    EXPECT_EQ(pixelSize(storedFile), "1280x1707") << "the shorter edge the handshake gives";

    // The waiting list shows it first, with its thumbnail.
    student.send({{"cmd", "tap"}, {"id", "soruSayisiGroup"}});
    ASSERT_TRUE(student.waitForScene("sorularimList", kSceneWithinMs));
    student.advance(1500);
    const std::string rowId = "soru-" + newest.value("questionID", "");
    EXPECT_TRUE(student.visible(rowId));
    EXPECT_TRUE(student.visible("soruResim"));
    screenshot(student, "sorularimList-waiting");
}

} // namespace

namespace {

// The questions are made over HTTP before the client starts, so its list finds them all. With 20
// rows to a page, 22 answers fill page one, leave two rows for page two and nothing for page
// three. The client's console then tells how many requests the list made at each step.
TEST_F(QuestionsEndToEnd, AnsweredListPagesFiltersAndComesBackUnchangedFromARow)
{
    // Nineteen more questions from the student, every one answered by the teacher: 22 answered in all.
    ServiceCaller student(m_service->port());
    student.signIn("5550000001", "ogrenci123");
    const fs::path small = cameraPhoto("small.jpg", "64x48");
    std::string jpeg;
    {
        FILE* f = fopen(small.c_str(), "rb");
        char b[4096];
        // fread returns the number of bytes it got, less than 4096 for the last piece and 0 at the
        // end. Appending with that count keeps the zero bytes a JPEG contains.
        for (std::size_t n; (n = fread(b, 1, sizeof b, f)) > 0;)
            jpeg.append(b, n);
        fclose(f);
    }
    httplib::Client http("127.0.0.1", m_service->port());
    httplib::Headers h{{"CONSUMERKEY", kConsumerKey}, {"CONSUMERSECRET", kConsumerSecret}};
    // Asks for a device token, then logs in with it, which ties the token to the account. The
    // device text becomes {"uuid":"e2e-s","platform":"Linux"} for the student.
    const auto tokenOf = [&](const std::string& device, const std::string& phone, const std::string& password) {
        auto t = http.Post("/api/token", h,
                           httplib::Params{{"device", R"({"uuid":")" + device + R"(","platform":"Linux"})"}});
        const std::string token = json::parse(t->body).value("Authorization", "");
        // A copy, because httplib's headers are a multimap: adding Auth to the shared set would
        // leave the student's token in the teacher's requests as well.
        auto hh = h;
        hh.emplace("Auth", token);
        http.Post("/api/user/login", hh, httplib::Params{{"mobilePhone", phone}, {"password", password}});
        return hh;
    };
    const auto studentHeaders = tokenOf("e2e-s", "5550000001", "ogrenci123");
    const auto teacherHeaders = tokenOf("e2e-t", "5550000002", "ogretmen123");
    // Parsed without exceptions: a body that is not JSON becomes a discarded value, which fails
    // the array check below with a readable message.
    const auto lectures = json::parse(http.Get("/api/class/4/lecture/list", studentHeaders)->body, nullptr, false);
    ASSERT_TRUE(lectures.is_array() && !lectures.empty()) << lectures.dump();
    const std::string math = lectures[0].value("classLectureID", "");
    const auto topics =
        json::parse(http.Get(("/api/class/lecture/" + math + "/category/list").c_str(), teacherHeaders)->body);
    // The loop below uses topics 0 and 1 in turn, so two must exist.
    ASSERT_GE(topics.size(), 2u);
    // Even rounds get topic 0 and odd ones topic 1, which makes 10 and 9 answers. The topic filter
    // used later therefore has rows to show.
    for (int i = 0; i < 19; ++i) {
        auto posted = http.Post("/api/question/post", studentHeaders,
                                httplib::MultipartFormDataItems{{"questionPhoto", jpeg, "soruResmi1.jpg", "image/jpeg"},
                                                                {"classLectureID", math, "", ""}});
        const std::string id = json::parse(posted->body).value("questionID", "");
        // Stops the test here, since the id goes into the path of the next request.
        ASSERT_FALSE(id.empty()) << posted->body;
        http.Post(("/api/question/" + id + "/take").c_str(), teacherHeaders, "", "application/x-www-form-urlencoded");
        auto answered = http.Post("/api/question/answer/post", teacherHeaders,
                                  httplib::MultipartFormDataItems{{"questionID", id, "", ""},
                                                                  {"catID", topics[i % 2].value("catID", ""), "", ""},
                                                                  {"answerPhoto", jpeg, "cevap.jpg", "image/jpeg"}});
        ASSERT_EQ(json::parse(answered->body).value("status", 0), 1) << answered->body;
    }

    DrivenClient client(m_root / "student", m_service->apiUrl());
    client.advance(1000);
    client.signIn("5550000001", "ogrenci123");
    ASSERT_TRUE(client.waitForScene("homePage", kSceneWithinMs));
    client.advance(500);
    // Reading the console also empties it. This drops the lines from sign-in and the home page, so
    // the first count starts with the list.
    client.send({{"cmd", "console"}});
    client.tap("cevapSayisiGroup");
    ASSERT_TRUE(client.waitForScene("sorularimList", kSceneWithinMs));
    client.advance(1500);
    // Requests the list made since the last look, from the client's console.
    const auto pageRequests = [&] {
        // Each call consumes the lines it counts, so a result covers the time since the last read
        // and a second call would start again from zero. The string check comes first because get
        // would throw on any other type.
        int n = 0;
        const auto lines = client.send({{"cmd", "console"}})["lines"];
        for (const auto& line : lines)
            n += line.is_string() &&
                 (line.get<std::string>().find("POST /api/question/my/list") != std::string::npos ||
                  line.get<std::string>().find("GET /api/question/my/answered") != std::string::npos);
        return n;
    };
    EXPECT_EQ(pageRequests(), 2) << "the lecture list and the first page";
    screenshot(client, "sorularimList-answered");
    // More drags than the two remaining pages need, each followed by time for an answer to arrive.
    // A list that kept asking after the empty page would push the count above 2.
    for (int i = 0; i < 6; ++i) {
        client.send({{"cmd", "drag"}, {"x", 360}, {"y", 1100}, {"dx", 0}, {"dy", -900}, {"ms", 200}, {"steps", 8}});
        client.advance(1500);
    }
    // Page 2 (rows 21 and 22) and page 3, whose empty answer ends the paging.
    EXPECT_EQ(pageRequests(), 2) << "pages at start 20 and 40";
    client.advance(1000);

    // Matematik, then its first topic: each a new listing from the first page.
    client.tap("dersSecBtn");
    client.tap("pickerItem-2");
    client.advance(1200);
    client.tap("konuSecBtn");
    client.tap("pickerItem-2");
    client.advance(1200);
    const std::string topic = topics[0].value("name", "");
    // Ties the second picker entry to topics[0], whose catID the service is asked for below; if
    // the picker's order changed, the two would no longer mean the same filter.
    EXPECT_EQ(client.text("konuSecText"), topic);
    client.send({{"cmd", "console"}});

    // A row and back: the same rows and filter, no request.
    const auto filtered = student.post("question/my/list", {{"start", "0"},
                                                            {"length", "20"},
                                                            {"classLectureID", math},
                                                            {"catID", topics[0].value("catID", "")},
                                                            {"dataRequest", "answered"}});
    ASSERT_TRUE(filtered["data"].is_array() && !filtered["data"].empty()) << filtered.dump();
    const std::string row = "soru-" + filtered["data"][0].value("questionID", "");
    ASSERT_TRUE(client.visible(row));
    client.send({{"cmd", "tap"}, {"id", row}});
    ASSERT_TRUE(client.waitForScene("soruDetaySayfa", kSceneWithinMs));
    client.advance(500);
    // Drops the requests made for the detail page, so the count below covers the way back alone.
    client.send({{"cmd", "console"}});
    client.tap("geriBtn");
    ASSERT_TRUE(client.waitForScene("sorularimList", kSceneWithinMs));
    client.advance(500);
    // Zero means the list came back from what it already held; the two checks after it show that
    // the filter and the row survived too.
    EXPECT_EQ(pageRequests(), 0);
    EXPECT_EQ(client.text("konuSecText"), topic);
    EXPECT_TRUE(client.visible(row));
}

} // namespace
