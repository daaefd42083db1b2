// The road of one question between two driven clients and one development service, nothing faked between
// them: a new student asks, a teacher answers with a voice recording, the push reaches the student, who
// plays, rates and zooms; the teacher finds it in the answered list, gets its rating with it and edits
// the answer with a photo, which the student sees on opening the detail again; the student
// reports a problem and the service holds the report.

#include "e2eSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using kv::e2e::DrivenClient;
using kv::e2e::kSceneWithinMs;
using kv::e2e::ServiceCaller;
using kv::e2e::shellOutput;

constexpr const char* kStudentPhone = "5557770042";
constexpr const char* kNote = "Üçgenin iç açıları neden 180 derece? Çözemedim, yardım eder misiniz?";

class RoadOfAQuestion : public kv::e2e::EndToEndTest {
protected:
    void setUpWithService() override
    {
        // A phone's 12-megapixel photo of the question: a worksheet's lines of text on grainy paper, a
        // little askew, which the teacher must be able to read.
        m_photo = m_root / "kamera.jpg";
        std::string lines;
        for (int i = 1; i <= 30; ++i)
            lines += " -annotate +220+" + std::to_string(200 + i * 88) + " 'Soru " + std::to_string(i) +
                     ": Bir ucgenin ic acilari toplami kac derecedir?  x + 2y = 180,  3/4 + 5/8 = ?'";
        shellOutput("convert -size 4000x3000 xc:'#f3efe6' -attenuate 0.25 +noise Gaussian -font DejaVu-Sans "
                    "-pointsize 64 -fill '#1e1e22'" +
                    lines + " -rotate 1 -gravity center -extent 4000x3000 -quality 90 '" + m_photo.string() + "'");
        ASSERT_TRUE(fs::exists(m_photo));
        student = clientWithPushes("student");
        teacher = clientWithPushes("teacher");
    }
    void TearDown() override
    {
        student.reset();
        teacher.reset();
        EndToEndTest::TearDown();
    }

    // The service's own record of the question, as the admin would read it from its database.
    std::string sql(const std::string& query)
    {
        return shellOutput("sqlite3 -readonly '" + (m_root / "service.sqlite").string() + "' \"" + query + "\"");
    }

    void registerStudent()
    {
        ASSERT_TRUE(student->waitForScene("welcomePage"));
        student->tap("kayitOlBtnEtkiAlan");
        student->fill("adSoyadText", "Deniz Aksoy");
        student->fill("gsmNoText", kStudentPhone);
        student->tap("sinifSecText");
        // "8. Sınıf", whose Matematik the seeded teacher answers.
        student->send({{"cmd", "tapText"}, {"text", "8. Sınıf"}});
        student->advance(900);
        student->fill("sifreTextRegister", "deniz2026");
        student->fill("sifreTextRegister2", "deniz2026");
        student->send({{"cmd", "tap"}, {"id", "kullanimSozlesmesiBtn"}});
        student->acceptAlert("Kullanım Sözleşmesi");
        student->send({{"cmd", "tap"}, {"id", "registerBtn"}});
        student->acceptAlert("Tebrikler");
        const std::string code = m_service->awaitDevLine(std::string("SMS ") + kStudentPhone + R"(: .*?(\d{5})\s*$)");
        ASSERT_EQ(code.size(), 5u);
        student->fill("kodText", code);
        student->send({{"cmd", "tap"}, {"id", "smsOnayBtn"}});
        student->acceptAlert("Tebrikler");
        ASSERT_TRUE(student->waitForScene("homePage", kSceneWithinMs));
        student->advance(500);
    }

    void signInTeacher()
    {
        ASSERT_TRUE(teacher->waitForScene("welcomePage"));
        teacher->fill("telNoText", "5550000002");
        teacher->fill("sifreText", "ogretmen123");
        teacher->send({{"cmd", "tap"}, {"id", "loginBtn"}});
        ASSERT_TRUE(teacher->waitForScene("homePageOgretmen", kSceneWithinMs));
        teacher->advance(500);
    }

    // One value the service holds, as its admin would read it from the database.
    std::string value(const std::string& query)
    {
        std::string out = sql(query);
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        return out;
    }
    std::string newestQuestion()
    {
        return value("SELECT q.id FROM questions q JOIN users u ON u.id = q.studentID WHERE u.mobilePhone = '" +
                     std::string(kStudentPhone) + "' ORDER BY q.id DESC LIMIT 1;");
    }

    // Step 1, the asking: the new student photographs the question, picks the lecture, writes a note and
    // sends it, paid by a welcome credit.
    void askQuestion()
    {
        student->tap("yeniSoruIconBtn");
        ASSERT_TRUE(student->waitForScene("newQuestionPage", kSceneWithinMs));
        student->advance(500);
        student->tap("dersSecBtn");
        student->send({{"cmd", "tapText"}, {"text", "Matematik"}});
        student->advance(900);
        student->tap("fotoCerceve");
        student->send({{"cmd", "alert"}, {"button", "Kameradan"}});
        student->advance(100);
        const json capture = student->send({{"cmd", "state"}})["capture"];
        ASSERT_TRUE(capture.is_object()) << "no camera request";
        student->send({{"cmd", "camera"}, {"result", "completed"}, {"source", m_photo.string()}});
        student->advance(1000);
        student->fill("aciklamaText", kNote);
        student->send({{"cmd", "blur"}});
        m_sentAt = std::chrono::steady_clock::now();
        sendUntilConfirmed(*student);
        ASSERT_TRUE(student->waitForScene("homePage", kSceneWithinMs));
        student->advance(500);
    }

    // Step 2 in the teacher's client: the pool, the take, twelve seconds of voice, a category, sent.
    void answerWithVoiceInClient(const std::string& questionID)
    {
        const std::string row = "soru-" + questionID;
        teacher->tap("soruSayisiGroup");
        ASSERT_TRUE(teacher->waitForScene("sorularimListOgretmen", kSceneWithinMs));
        teacher->advance(500);
        ASSERT_TRUE(teacher->isShown(row)) << "the new question is in the pool";
        figure("student's send to the teacher's pool", m_sentAt);
        teacher->tap(row);
        ASSERT_TRUE(teacher->waitForScene("soruCevaplaSayfa", kSceneWithinMs));
        teacher->advance(600);
        teacher->tap("cevapBtn");
        teacher->pressAlert("Evet");
        teacher->advance(500);
        teacher->tap("fotoCerceve");
        teacher->pressAlert("Sesli Cevap");
        teacher->advance(500);
        const auto b = teacher->find("sesBtn")["bounds"];
        const double x = b[0].get<double>() + b[2].get<double>() / 2, y = b[1].get<double>() + b[3].get<double>() / 2;
        teacher->touch("began", x, y);
        teacher->advance(4100);
        teacher->touch("ended", x, y);
        teacher->tap("kapatBtn");
        teacher->tap("dersSecBtn");
        teacher->tap("pickerItem-1");
        teacher->advance(500);
        m_answeredAt = std::chrono::steady_clock::now();
        sendUntilConfirmed(*teacher);
        ASSERT_TRUE(teacher->waitForScene("sorularimListOgretmen", kSceneWithinMs));
        teacher->advance(500);
    }

    // "Gönder", pressed again as a person would when nothing came of it (no answer reached the app, the
    // indicator went off and the screen stayed).
    void sendUntilConfirmed(DrivenClient& client)
    {
        if (m_dropNextSend) {
            m_dropNextSend = false;
            return sendThroughADropOut(client);
        }
        bool confirmed = false;
        for (int press = 0; press < 3 && !confirmed; ++press) {
            ++m_presses;
            client.tap("soruGonderBtn");
            for (int i = 0; i < 100 && !confirmed; ++i) {
                const json alerts = client.send({{"cmd", "state"}})["alerts"];
                if (!alerts.empty()) {
                    const std::string title = alerts.back().value("title", "");
                    EXPECT_EQ(title, "Tebrikler") << alerts.dump();
                    client.send({{"cmd", "alert"}, {"index", 1}});
                    client.advance(400);
                    confirmed = title == "Tebrikler";
                    if (!confirmed)
                        break;
                } else if (!client.send({{"cmd", "state"}}).value("activity", false) && i > 5) {
                    break; // nothing came of it: press again
                } else {
                    client.advance(100);
                }
            }
        }
        ASSERT_TRUE(confirmed) << "no confirmation after three presses";
    }

    // The same with the link cut for 20 s a moment after the press, in the middle of the upload, on the
    // app's clock running at the real clock's pace (the driver's realTime advance), as a phone's does: a
    // step does not wait out the upload, so the offline banner the poll's silence shows can be seen while
    // the link is mute, and seen to go once it speaks again. A refusal (the service gives up on a body that
    // stalled) is read and answered with another press, as a person would.
    void sendThroughADropOut(DrivenClient& client)
    {
        using Clock = std::chrono::steady_clock;
        std::atomic<Clock::rep> cutFrom{0}, cutTo{0};
        std::thread cutter([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            cutFrom = Clock::now().time_since_epoch().count();
            shellOutput(std::string("'") + std::getenv("KV_SLOW_LINK") + "' cut 20");
            cutTo = Clock::now().time_since_epoch().count();
        });
        const auto at = [](Clock::rep t) { return Clock::time_point(Clock::duration(t)); };
        std::optional<Clock::time_point> bannerFrom, bannerGone;
        bool confirmed = false;
        Clock::time_point firstPress;
        m_progressShot = false;
        const auto deadline = Clock::now() + std::chrono::minutes(4);
        while (Clock::now() < deadline && !(confirmed && cutTo != 0 && (!bannerFrom || bannerGone))) {
            const json state = client.send({{"cmd", "state"}});
            const auto now = Clock::now();
            const char* shots = std::getenv("KV_SCREENSHOTS");
            if (state["banner"].is_string() && !bannerFrom) {
                bannerFrom = now;
                if (shots) // the banner over the screen, the upload still going on under it
                    client.send(
                        {{"cmd", "screenshot"}, {"path", std::string(shots) + "/" + m_shotPrefix + "-banner.png"}});
            }
            if (shots && !m_progressShot && cutFrom == 0 && m_presses == 1 && state.value("activity", false) &&
                now - firstPress > std::chrono::milliseconds(1500)) {
                m_progressShot = true; // a real upload in flight over the link, before the cut
                client.send({{"cmd", "screenshot"},
                             {"path", std::string(shots) + "/" + m_shotPrefix + "-upload-progress.png"}});
            }
            if (!state["banner"].is_string() && bannerFrom && !bannerGone)
                bannerGone = now;
            const json& alerts = state["alerts"];
            if (!alerts.empty()) {
                const std::string title = alerts.back().value("title", "");
                if (title == "Uyarı") {
                    m_refusals.push_back(alerts.back().value("message", ""));
                    if (shots && m_refusals.size() == 1) // what a person reads of the stalled upload
                        client.send({{"cmd", "screenshot"},
                                     {"path", std::string(shots) + "/" + m_shotPrefix + "-refusal.png"}});
                } else
                    EXPECT_EQ(title, "Tebrikler") << alerts.dump();
                client.send({{"cmd", "alert"}, {"index", 1}});
                confirmed = confirmed || title == "Tebrikler";
            } else if (!confirmed && !state.value("activity", false) && m_presses < 5) {
                // Nothing on the screen and nothing going on (at first, or after a network error): the
                // person presses "Gönder". A tap alone: the client's own tap would wait out the upload.
                if (++m_presses == 1)
                    firstPress = now;
                client.send({{"cmd", "tap"}, {"id", "soruGonderBtn"}});
            }
            client.send({{"cmd", "advance"}, {"ms", 200}, {"realTime", true}});
        }
        cutter.join();
        ASSERT_TRUE(confirmed) << "no confirmation after " << m_presses << " presses";
        m_bannerSeen = bannerFrom.has_value();
        ASSERT_TRUE(bannerFrom) << "no offline banner during the cut";
        ASSERT_TRUE(bannerGone) << "the offline banner stayed after the cut";
        const auto s = [&](Clock::time_point t) {
            return std::chrono::duration<double>(t - at(cutFrom.load())).count();
        };
        std::cout << "[ figure ] offline banner from " << s(*bannerFrom) << " s to " << s(*bannerGone)
                  << " s after the cut began (cut " << s(at(cutTo.load())) << " s)\n";
        EXPECT_GT(*bannerFrom, at(cutFrom.load())) << "the banner comes during the cut";
        EXPECT_LT(*bannerFrom, at(cutTo.load())) << "the banner comes during the cut";
        EXPECT_GT(*bannerGone, at(cutTo.load())) << "the banner goes after the cut";
        for (const auto& r : m_refusals)
            EXPECT_EQ(r, "Bağlantı yavaş ya da kesik olduğu için gönderim tamamlanamadı. Lütfen tekrar gönderin.")
                << "a refusal says what happened and what to do";
        client.advance(400);
    }
    // How many sends the service took again by their key since it was last asked (its console says so).
    int repeatsTakenByKey()
    {
        int n = 0;
        while (!m_service->awaitDevLine(R"((\S+) sent again with its key)", 500).empty())
            ++n;
        return n;
    }
    bool m_dropNextSend = false, m_bannerSeen = false, m_progressShot = false;
    std::string m_shotPrefix = "student"; // names the screenshots of a drop-out
    int m_presses = 0;
    std::vector<std::string> m_refusals; // what the service said of attempts it could not read whole
    [[nodiscard]] std::string refusals() const
    {
        std::string out;
        for (const auto& r : m_refusals)
            out += (out.empty() ? "" : ", ") + ("\"" + r + "\"");
        return out.empty() ? "none" : out;
    }

    // Wall-clock time, which is what a link's delay costs (the clients' own clocks are virtual).
    static void figure(const std::string& what, std::chrono::steady_clock::time_point since)
    {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
        std::cout << "[ figure ] " << what << ": " << ms << " ms\n";
    }
    std::chrono::steady_clock::time_point m_sentAt, m_answeredAt;

    // Step 4 in the teacher's client: the answered list, the detail, "Düzenle", the recording replaced by a
    // photo, saved.
    void editWithPhotoInClient(const std::string& questionID)
    {
        const std::string row = "soru-" + questionID;
        teacher->tap("geriBtn");
        ASSERT_TRUE(teacher->waitForScene("homePageOgretmen", kSceneWithinMs));
        teacher->advance(500);
        teacher->tap("cevapSayisiGroup");
        ASSERT_TRUE(teacher->waitForScene("sorularimListOgretmen", kSceneWithinMs));
        teacher->advance(500);
        ASSERT_TRUE(teacher->isShown(row)) << "the answered question is in the teacher's answered list";
        teacher->tap(row);
        ASSERT_TRUE(teacher->waitForScene("soruDetaySayfa", kSceneWithinMs));
        teacher->advance(1500);
        if (const char* shots = std::getenv("KV_SCREENSHOTS")) {
            // The student's photo as the teacher reads it, in the detail and zoomed in the viewer.
            teacher->send({{"cmd", "screenshot"}, {"path", std::string(shots) + "/teacher-detail.png"}});
            teacher->tap("zoomSayfaGit");
            teacher->advance(400);
            teacher->send({{"cmd", "screenshot"}, {"path", std::string(shots) + "/teacher-viewer.png"}});
            teacher->send({{"cmd", "tap"}, {"id", "imageViewerImage"}, {"count", 2}});
            teacher->advance(400);
            teacher->send({{"cmd", "screenshot"}, {"path", std::string(shots) + "/teacher-viewer-zoomed.png"}});
            teacher->key("back");
            teacher->advance(600);
        }
        teacher->tap("cevapBtn");
        EXPECT_TRUE(teacher->isShown("sesDinleBtn"));
        EXPECT_FALSE(teacher->isShown("smiley4")) << "a teacher never sees a face";
        teacher->tap("editBtn");
        teacher->pressAlert("Düzenle");
        ASSERT_TRUE(teacher->waitForScene("soruCevaplaSayfa", kSceneWithinMs));
        teacher->advance(600);
        teacher->tap("fotoCerceve");
        teacher->advance(500);
        teacher->tap("sesSilBtn");
        teacher->pressAlert("Sil");
        teacher->tap("kapatBtn");
        teacher->tap("fotoCerceve");
        teacher->pressAlert("Kameradan Resim");
        const fs::path photo = m_root / "cevap.jpg";
        shellOutput("convert -size 900x1200 gradient:white-skyblue -quality 90 '" + photo.string() + "'");
        teacher->send({{"cmd", "camera"}, {"result", "completed"}, {"source", photo.string()}});
        teacher->advance(300);
        teacher->tap("soruGonderBtn");
        teacher->acceptAlert("Tebrikler");
        ASSERT_TRUE(teacher->waitForScene("sorularimListOgretmen", kSceneWithinMs));
    }

    // The rating as the teacher's account receives it with the question, read by another device of the
    // account, since no teacher's screen shows it.
    void expectTeacherSeesRating(const std::string& questionID, int face)
    {
        ServiceCaller device(m_service->port(), std::chrono::seconds(30));
        device.signIn("5550000002", "ogretmen123");
        const auto q = device.get("question/get/" + questionID);
        EXPECT_EQ(q["data"].value("answer", json::object())["like"].value("smileID", -1), face) << q.dump();
    }

    // The student opens the question's detail again from the answered list, which the detail's back
    // button leads to.
    void studentOpensDetailAgain(const std::string& questionID)
    {
        student->tap("geriBtn");
        ASSERT_TRUE(student->waitForScene("sorularimList", kSceneWithinMs));
        student->advance(1000);
        ASSERT_TRUE(student->isShown("soru-" + questionID));
        student->tap("soru-" + questionID);
        ASSERT_TRUE(student->waitForScene("soruDetaySayfa", kSceneWithinMs));
        student->advance(1000);
    }

    fs::path m_photo;
    std::unique_ptr<DrivenClient> student;
    std::unique_ptr<DrivenClient> teacher;
};

TEST_F(RoadOfAQuestion, FromTheStudentsCameraToTheTeachersAnswerAndBack)
{
    // 1. A new student, confirmed with the SMS code from the service's console, asks with a welcome credit.
    registerStudent();
    ASSERT_EQ(value(std::string("SELECT credits FROM users WHERE mobilePhone = '") + kStudentPhone + "';"), "3");
    askQuestion();
    const std::string questionID = newestQuestion();
    ASSERT_FALSE(questionID.empty());
    EXPECT_EQ(value("SELECT content FROM questions WHERE id = " + questionID + ";"), kNote);
    EXPECT_EQ(value(std::string("SELECT credits FROM users WHERE mobilePhone = '") + kStudentPhone + "';"), "2");

    // 2. The teacher answers it with a voice recording and a category.
    signInTeacher();
    answerWithVoiceInClient(questionID);
    if (IsSkipped())
        return;
    EXPECT_EQ(value("SELECT fileType FROM answers WHERE questionID = " + questionID + ";"), "sound");

    // 3. The push reaches the student over the push channel; the home opens the detail through question/get.
    json alerts;
    for (int i = 0; i < 50 && alerts.empty(); ++i) {
        student->advance(200);
        alerts = student->send({{"cmd", "state"}})["alerts"];
    }
    ASSERT_EQ(alerts.size(), 1u) << "no push arrived";
    figure("teacher's answer to the student's push", m_answeredAt);
    EXPECT_EQ(alerts[0]["message"], "Sorunuz cevaplandı, hemen bakın!");
    student->send({{"cmd", "alert"}, {"button", "Tamam"}});
    ASSERT_TRUE(student->waitForScene("soruDetaySayfa", 5000));
    student->advance(1000);
    student->tap("cevapBtn");
    ASSERT_TRUE(student->isShown("sesDinleBtn"));
    student->send({{"cmd", "tap"}, {"id", "sesDinleBtn"}});
    EXPECT_FALSE(student->send({{"cmd", "sound"}})["playing"].is_null());
    student->advance(4500); // the whole recording, to its end notice
    EXPECT_TRUE(student->send({{"cmd", "sound"}})["playing"].is_null());
    // Rated with face 4: the face on show spreads the six, face 4 is chosen.
    student->tap("smiley0");
    student->tap("smiley4");
    student->advance(500);
    EXPECT_EQ(value("SELECT smileID FROM answers WHERE questionID = " + questionID + ";"), "4");
    EXPECT_TRUE(student->isShown("smiley4"));
    // The question photo in the viewer: zoomed by a double tap, closed by dragging it down.
    student->tap("soruBtn");
    student->tap("zoomSayfaGit");
    EXPECT_EQ(student->send({{"cmd", "state"}})["overlay"], "imageViewer");
    const double fitted = student->find("imageViewerImage")["bounds"][2].get<double>();
    student->send({{"cmd", "tap"}, {"id", "imageViewerImage"}, {"count", 2}});
    student->advance(300);
    EXPECT_NEAR(student->find("imageViewerImage")["bounds"][2].get<double>(), fitted * 1.55, 1);
    student->send({{"cmd", "drag"}, {"id", "imageViewerImage"}, {"dy", 750}, {"ms", 1500}, {"steps", 30}});
    student->advance(600);
    EXPECT_TRUE(student->send({{"cmd", "state"}})["overlay"].is_null());
    EXPECT_EQ(student->scene(), "soruDetaySayfa");

    // 4. The teacher sees face 4 and edits the answer with a photo; the student's detail, opened again,
    //    shows the photo.
    expectTeacherSeesRating(questionID, 4);
    editWithPhotoInClient(questionID);
    EXPECT_EQ(value("SELECT fileType FROM answers WHERE questionID = " + questionID + ";"), "image");
    studentOpensDetailAgain(questionID);
    student->tap("cevapBtn");
    EXPECT_TRUE(student->isShown("cevapZoomSayfaGit"));
    EXPECT_FALSE(student->find("sesDinleBtn").value("found", true));
    EXPECT_TRUE(student->isShown("smiley4"));

    // 5. The student reports a problem with the answer; the service holds it with its reason.
    student->tap("sikayetEtBtn");
    student->tap("sorunKonuBtn");
    student->tap("sorunNedeni-2");
    student->send({{"cmd", "tap"}, {"id", "sorunGonderBtn"}});
    student->acceptAlert("İşlem Başarılı");
    EXPECT_EQ(value("SELECT content FROM reports WHERE questionID = " + questionID + ";"), "Hatalı Çözüm");
    EXPECT_EQ(student->scene(), "soruDetaySayfa");
}

// Behind scripts/slow-link (tests/e2e/overSlowLink runs it so), the link drops for 20 s in the middle of
// the student's upload and again in the middle of the teacher's: each is sent once, nothing is lost, the
// banner comes and goes and both end where a person expects.
TEST_F(RoadOfAQuestion, ALinkThatDropsMidUploadSendsNothingTwiceAndLosesNothing)
{
    if (!std::getenv("KV_SLOW_LINK"))
        GTEST_SKIP() << "runs only behind the emulated link (tests/e2e/overSlowLink)";
    registerStudent();
    m_dropNextSend = true;
    askQuestion();
    const std::string questionID = newestQuestion();
    ASSERT_FALSE(questionID.empty());
    const std::string phone = std::string("'") + kStudentPhone + "'";
    const std::string questions = value("SELECT COUNT(*) FROM questions q JOIN users u ON u.id = q.studentID "
                                        "WHERE u.mobilePhone = " +
                                        phone + ";");
    const std::string credits = value("SELECT credits FROM users WHERE mobilePhone = " + phone + ";");
    std::cout << "[ figure ] after the student's drop-out: " << questions << " question(s), credits 3 -> " << credits
              << ", " << m_presses << " press(es) of Gönder, " << repeatsTakenByKey()
              << " answered from the key, refusals " << refusals() << ", banner "
              << (m_bannerSeen ? "came and went" : "not shown") << "\n";
    EXPECT_EQ(questions, "1");
    EXPECT_EQ(credits, "2") << "one credit spent";
    EXPECT_EQ(student->scene(), "homePage");

    signInTeacher();
    m_presses = 0;
    m_bannerSeen = false;
    m_shotPrefix = "teacher";
    m_refusals.clear();
    m_dropNextSend = true;
    answerWithVoiceInClient(questionID);
    const std::string answers = value("SELECT COUNT(*) FROM answers WHERE questionID = " + questionID + ";");
    std::cout << "[ figure ] after the teacher's drop-out: " << answers << " answer(s), " << m_presses
              << " press(es) of Gönder, " << repeatsTakenByKey() << " answered from the key, refusals " << refusals()
              << ", banner " << (m_bannerSeen ? "came and went" : "not shown") << "\n";
    EXPECT_EQ(answers, "1");
    EXPECT_EQ(teacher->scene(), "sorularimListOgretmen");

    // The push still reaches the student, and the banner has gone on both.
    json alerts;
    for (int i = 0; i < 100 && alerts.empty(); ++i) {
        student->advance(200);
        alerts = student->send({{"cmd", "state"}})["alerts"];
    }
    ASSERT_EQ(alerts.size(), 1u) << "no push arrived";
    EXPECT_EQ(alerts[0]["message"], "Sorunuz cevaplandı, hemen bakın!");
    teacher->advance(4000);
    EXPECT_TRUE(teacher->send({{"cmd", "state"}})["banner"].is_null());
    EXPECT_TRUE(student->send({{"cmd", "state"}})["banner"].is_null());
}

} // namespace
