/*
 * Supplies the picture and sound bytes, the logged-in app and the question records for the detail
 * tests. A test calls start first, because question builds its file addresses from the running
 * service, then open with the record, and toAnswerTab where the answer is concerned. The same app
 * object is used by all helpers and is replaced by each start.
 */
#pragma once
// The question detail opened directly in the real app, against a scripted service that serves the
// question photo and the answer's file under the folder markers, as the service's URLs carry them.

#include "app/globals.h"
#include "platform/device/wavHeader.h"
#include "platform/platform.h"
#include "screens/detail/soruDetaySayfa.h"
#include "tests/support/appHarness.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kv::test {

inline std::string jpegBytes(int w, int h, QColor colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    // The buffer writes straight into `bytes`, so the encoded picture never touches the disk.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG");
    return bytes.toStdString();
}

// Silence of that many seconds as a 16 kHz mono WAV.
inline std::string wavBytes(double seconds)
{
    // Two bytes per sample, and the cast comes before the doubling, so the size stays even for
    // fractions of a second too. Three seconds give 48,000 samples and 96,000 bytes.
    const auto data = static_cast<std::uint32_t>(seconds * kRecordingSampleRate) * 2;
    return pcmWavHeader(kRecordingSampleRate, kRecordingChannels, kRecordingBits, data) + std::string(data, '\0');
}

class DetailTest : public testing::Test {
protected:
    // Role "3" is the student and lands on homePage; another role is expected on the teacher's
    // home. Can be called again within a test for a fresh app.
    void start(const std::string& role = "3")
    {
        HarnessOptions o;
        o.handshake = loggedInAs(role);
        app = std::make_unique<AppHarness>(o);
        // The answers for start-up are in place before the app runs; the files can follow later,
        // since the detail screen is what asks for them.
        app->service().answer("user/meta/check", o.handshake["userInfo"]["meta"]);
        app->service().answer("user/setpushtoken", nlohmann::json{{"status", 1}});
        app->start();
        ASSERT_TRUE(app->waitForScene(role == "3" ? "homePage" : "homePageOgretmen"));
        app->service().answerFile("question/2026/12/soru1.jpg", jpegBytes(600, 800, QColor(240, 160, 20)));
        app->service().answerFile("answer/2026/12/cevap1.jpg", jpegBytes(800, 600, QColor(40, 120, 200)));
        app->service().answerFile("answer/2026/12/ses1.wav", wavBytes(3));
    }

    [[nodiscard]] std::string fileUrl(const std::string& path) const { return app->service().filesUrl() + path; }

    [[nodiscard]] nlohmann::json question(const std::string& status = "answered", const std::string& fileType = "image")
    {
        nlohmann::json q = {{"questionID", "77"},
                            {"file", fileUrl("question/2026/12/soru1.jpg")},
                            {"content", "Bu soruyu çözemedim, yardım eder misiniz?"},
                            {"createdDateAgo", "2 saat önce"},
                            {"status", status},
                            {"studentName", "Ayşe Yılmaz"},
                            {"questionID", "77"},
                            {"classLectureID", "16"},
                            {"category", {{"catID", "52"}, {"name", "Sayılar"}}}};
        // Other states carry no answer key at all. The type is passed on as given, but only
        // "sound" selects the recording, so any other value points to the picture.
        if (status == "answered")
            q["answer"] = {
                {"answerID", "5"},
                {"file", fileUrl(fileType == "sound" ? "answer/2026/12/ses1.wav" : "answer/2026/12/cevap1.jpg")},
                {"fileType", fileType},
                {"content", "Önce paydaları eşitle."},
                {"answeredDateAgo", "1 saat önce"},
                {"teacherData", {{"teacherID", "2"}, {"nameSurname", "Ahmet Kaya"}}},
                {"like", {{"liked", true}, {"smileID", 2}}}};
        return q;
    }

    // Opens the detail and lets both downloads arrive.
    void open(const nlohmann::json& params)
    {
        ASSERT_TRUE(app->openScreen("soruDetaySayfa", params));
        app->advance(700);
    }
    void toAnswerTab()
    {
        app->tap("cevapBtn");
        app->advance(300);
    }
    // The screen manager keeps ownership. The result is null once the screen has been removed,
    // which tests use to tell a kept screen from a discarded one.
    SoruDetaySayfa* detail() { return dynamic_cast<SoruDetaySayfa*>(platform().screens->find("soruDetaySayfa")); }
    // Counts over the whole life of the app by part of the path, so a bare file name is enough.
    [[nodiscard]] std::size_t downloads(const std::string& file) const
    {
        std::size_t n = 0;
        for (const auto& r : app->service().requests())
            if (r.path.find(file) != std::string::npos)
                ++n;
        return n;
    }

    std::unique_ptr<AppHarness> app;
};

} // namespace kv::test
