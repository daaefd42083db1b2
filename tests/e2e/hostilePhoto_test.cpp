// A photo built to break the readers, posted through the development service and shown by both clients:
// a JPEG whose 14-byte EXIF segment gives its first IFD at 0xFFFFFFFE. The student's own preview, the
// student's list, the teacher's pool and the answering screen each read its header; every one of them
// once ended the client (SIGSEGV). Screenshots of the list and the answering screen go to
// KV_E2E_SCREENSHOTS when it names a folder.

#include "e2eSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

using kv::e2e::DrivenClient;
using kv::e2e::kSceneWithinMs;

class HostilePhoto : public kv::e2e::EndToEndTest {
protected:
    void TearDown() override
    {
        student.reset();
        teacher.reset();
        EndToEndTest::TearDown();
    }
    void screenshot(DrivenClient& c, const std::string& name)
    {
        if (const char* folder = std::getenv("KV_E2E_SCREENSHOTS"); folder && *folder)
            c.send({{"cmd", "screenshot"}, {"path", (fs::path(folder) / name).string()}});
    }

    std::unique_ptr<DrivenClient> student, teacher;
};

TEST_F(HostilePhoto, AJpegWhoseExifOffsetWrapsIsPostedListedAndOpenedByBothClients)
{
    const fs::path photo = fs::path(KV_E2E_DATA_DIR) / "jpeg/exif-ifd-offset-wraps.jpg";
    ASSERT_TRUE(fs::exists(photo));

    // The student photographs it (the preview reads it at once), sends it and sees it in the list.
    student = client("student");
    student->signIn("5550000001", "ogrenci123");
    ASSERT_TRUE(student->waitForScene("homePage", kSceneWithinMs));
    student->advance(500);
    student->tap("yeniSoruIconBtn");
    ASSERT_TRUE(student->waitForScene("newQuestionPage", kSceneWithinMs));
    student->advance(500);
    student->tap("dersSecBtn");
    student->send({{"cmd", "tapText"}, {"text", "Matematik"}});
    student->advance(900);
    student->tap("fotoCerceve");
    student->send({{"cmd", "alert"}, {"button", "Kameradan"}});
    student->advance(100);
    student->send({{"cmd", "camera"}, {"result", "completed"}, {"source", photo.string()}});
    student->advance(1000);
    student->tap("soruGonderBtn");
    student->acceptAlert("Tebrikler");
    ASSERT_TRUE(student->waitForScene("homePage", kSceneWithinMs));
    student->advance(500);
    student->tap("soruSayisiGroup");
    ASSERT_TRUE(student->waitForScene("sorularimList", kSceneWithinMs));
    student->advance(1500);
    screenshot(*student, "hostile-photo-student-list.png");
    EXPECT_EQ(student->send({{"cmd", "state"}})["scene"], "sorularimList") << "the student's client lives on";

    // The teacher finds it in the pool and opens it.
    teacher = client("teacher");
    teacher->signIn("5550000002", "ogretmen123");
    ASSERT_TRUE(teacher->waitForScene("homePageOgretmen", kSceneWithinMs));
    teacher->advance(500);
    teacher->tap("soruSayisiGroup");
    ASSERT_TRUE(teacher->waitForScene("sorularimListOgretmen", kSceneWithinMs));
    teacher->advance(1500);
    std::string id = kv::e2e::shellOutput("sqlite3 -readonly '" + (m_root / "service.sqlite").string() +
                                          "' 'SELECT MAX(id) FROM questions;'");
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r'))
        id.pop_back();
    const std::string row = "soru-" + id;
    ASSERT_TRUE(teacher->isShown(row)) << "the pool lists the question " << id;
    teacher->tap(row);
    ASSERT_TRUE(teacher->waitForScene("soruCevaplaSayfa", kSceneWithinMs));
    teacher->advance(1500);
    screenshot(*teacher, "hostile-photo-teacher-answering.png");
    EXPECT_EQ(teacher->send({{"cmd", "state"}})["scene"], "soruCevaplaSayfa") << "the teacher's client lives on";
}

} // namespace
