#pragma once
// The real window signed in as a student (or a teacher), at the home screen; or signed out, at the
// welcome screen.

#include "tests/support/windowHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kv::test {

inline std::unique_ptr<WindowHarness> openHomeWindow(const std::string& role = "3",
                                                     const std::function<void(nlohmann::json&)>& editUser = {})
{
    WindowHarnessOptions options;
    options.handshake = loggedInAs(role);
    if (editUser)
        editUser(options.handshake["userInfo"]);
    auto app = std::make_unique<WindowHarness>(options);
    app->service().answer("user/meta/check", options.handshake["userInfo"]["meta"]);
    app->service().answer("user/setpushtoken", nlohmann::json{{"status", 1}});
    app->start();
    EXPECT_TRUE(app->waitForScene(role == "3" ? "homePage" : "homePageOgretmen")) << "home not reached";
    return app;
}

inline std::unique_ptr<WindowHarness> openWelcomeWindow()
{
    WindowHarnessOptions options;
    options.handshake = loggedOut();
    auto app = std::make_unique<WindowHarness>(options);
    app->start();
    EXPECT_TRUE(app->waitForScene("welcomePage"));
    return app;
}

// The detail screen's parameters for question 77, answered with a photo by teacherName: the question's and
// the answer's pictures are the service's files question/2026/12/q1.jpg and answer/2026/12/a1.jpg.
inline nlohmann::json answeredQuestion(const std::string& filesUrl, const std::string& teacherName)
{
    return {{"questionID", "77"},
            {"file", filesUrl + "question/2026/12/q1.jpg"},
            {"content", "Bu soruyu çözemedim."},
            {"createdDateAgo", "2 saat önce"},
            {"status", "answered"},
            {"studentName", "Ayşe Yılmaz"},
            {"classLectureID", "16"},
            {"category", {{"catID", "52"}, {"name", "Sayılar"}}},
            {"answer",
             {{"answerID", "5"},
              {"file", filesUrl + "answer/2026/12/a1.jpg"},
              {"fileType", "image"},
              {"content", "Önce paydaları eşitle."},
              {"answeredDateAgo", "1 saat önce"},
              {"teacherData", {{"teacherID", "2"}, {"nameSurname", teacherName}}},
              {"like", {{"liked", false}, {"smileID", 0}}}}}};
}

} // namespace kv::test
