// A student who uses no mouse: signs in and asks a question in the real window with Tab, Space, Return
// and typing alone (the file chooser, Qt's own dialog, is handed the photo directly).
#include "tests/window/windowFixture.h"

#include "platform/access/keyboardFocus.h"
#include "platform/native/nativeField.h"
#include "platform/navigation/screenManager.h"
#include "platform/platform.h"
#include "platform/qt/qtWindow.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <map>

namespace kv::test {
namespace {

std::string ringOn(WindowHarness& app)
{
    const auto focus = KeyboardFocus::drawnFocus(*app.platform().stage);
    return focus ? focus->object->id() : "";
}

std::string fieldFocus(WindowHarness& app)
{
    NativeField* f = app.platform().natives->keyboardFocus();
    return f ? f->id() : "";
}

// Tab until the ring (or the keyboard) is on id; false when a whole round did not find it.
bool tabTo(WindowHarness& app, const std::string& id)
{
    for (int i = 0; i < 40; ++i) {
        if (ringOn(app) == id || fieldFocus(app) == id)
            return true;
        QTest::keyClick(app.focusWidget(), Qt::Key_Tab);
        app.settle();
    }
    return false;
}

// Typing as a keyboard with a Turkish layout does: one key event per letter, carrying its text (QTest's
// own typing knows only the letters of ASCII).
void typeText(QWidget* widget, const QString& text)
{
    for (const QChar ch : text) {
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(widget, &down);
        QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(widget, &up);
    }
}

void press(WindowHarness& app, Qt::Key key = Qt::Key_Space)
{
    QTest::keyClick(app.focusWidget(), key);
    app.settle();
}

TEST(KeyboardOnly, SignsInAndAsksAQuestion)
{
    WindowHarnessOptions options;
    options.handshake = loggedOut();
    WindowHarness app(options);
    const nlohmann::json meta = {{"creditBalance", "5"},
                                 {"waitingQuestionCount", 0},
                                 {"answeredQuestionCount", 0},
                                 {"notificationUnreadCount", 0},
                                 {"class", {{"className", "8. Sınıf"}, {"classID", "8"}}}};
    const nlohmann::json user = {{"userID", "41"}, {"userGroupID", "3"}, {"nameSurname", "Deniz Kaya"}, {"meta", meta}};
    app.service().answer("user/login", nlohmann::json{{"status", 1}, {"userData", user}});
    app.service().answer("user/meta/check", meta);
    app.service().answer("class/8/lecture/list",
                         nlohmann::json::parse(R"([{"lectureName":"Matematik","classLectureID":"16"}])"));
    app.service().answer("question/post", nlohmann::json{{"status", 1}, {"message", "Sorunuz gönderildi."}});
    const std::string photo = (app.dataDir().parent_path() / "soru.jpg").string();
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(QColor(250, 240, 200));
    ASSERT_TRUE(picture.save(QString::fromStdString(photo), "JPEG"));

    app.start();
    ASSERT_TRUE(app.waitForScene("welcomePage"));
    press(app, Qt::Key_Tab);
    ASSERT_EQ(fieldFocus(app), "telNoText");
    QTest::keyClicks(app.focusWidget(), "5550000001");
    press(app, Qt::Key_Tab);
    ASSERT_EQ(fieldFocus(app), "sifreText");
    QTest::keyClicks(app.focusWidget(), "ogrenci123");
    press(app, Qt::Key_Return);
    ASSERT_TRUE(app.waitForScene("homePage"));

    ASSERT_TRUE(tabTo(app, "yeniSoruIconBtn"));
    press(app);
    ASSERT_TRUE(app.waitForScene("newQuestionPage"));

    // The lecture: its chooser opens the picker, whose entries take the ring too.
    ASSERT_TRUE(tabTo(app, "dersSecBtn"));
    press(app);
    ASSERT_TRUE(app.waitFor(
        [&] { return app.platform().screens->overlay() != nullptr && !app.platform().screens->isTransitioning(); }));
    ASSERT_TRUE(app.waitForStill());
    ASSERT_TRUE(app.waitFor([&] {
        QTest::keyClick(app.focusWidget(), Qt::Key_Tab);
        app.settle();
        const auto focus = KeyboardFocus::drawnFocus(*app.platform().stage);
        return focus && focus->name == "Matematik";
    })) << ringOn(app);
    press(app, Qt::Key_Return);
    ASSERT_TRUE(app.waitFor(
        [&] { return app.platform().screens->overlay() == nullptr && !app.platform().screens->isTransitioning(); }));

    // The photo: the frame asks where from, the alert's buttons take the keyboard as any dialog's do.
    ASSERT_TRUE(tabTo(app, "fotoCerceve"));
    press(app);
    ASSERT_TRUE(app.waitFor([&] { return app.openDialog() != nullptr; }));
    QWidget* galeriden = app.alertButton(QStringLiteral("Galeriden"));
    ASSERT_NE(galeriden, nullptr);
    galeriden->setFocus(Qt::TabFocusReason);
    QTest::keyClick(galeriden, Qt::Key_Space);
    QPointer<QFileDialog> chooser = app.waitForFileChooser();
    ASSERT_NE(chooser, nullptr);
    // The chooser is Qt's own dialog with Qt's own keyboard handling; what matters here is the app's
    // part, so the file is handed to it as its Open button would.
    chooser->selectFile(QString::fromStdString(photo));
    QMetaObject::invokeMethod(chooser.data(), "accept");

    // Back on the screen the note box is the first field; typing goes in, then on to the send button.
    ASSERT_TRUE(app.waitFor([&] {
        return (!chooser || !chooser->isVisible()) && app.platform().screens->overlay() == nullptr;
    })) << "chooser "
        << (chooser && chooser->isVisible() ? "still open" : "closed") << ", overlay "
        << app.platform().screens->overlayName();
    // The window manager gives the window back the keyboard when the chooser closes; offscreen, the test does.
    app.window().activateWindow();
    app.settle();
    ASSERT_TRUE(tabTo(app, "aciklamaText"));
    typeText(app.focusWidget(), QStringLiteral("Bu soruyu çözemedim"));

    ASSERT_TRUE(tabTo(app, "soruGonderBtn"));
    press(app);
    ASSERT_TRUE(app.waitFor([&] { return !app.requests("question/post").empty(); })) << "the question was not sent";
    std::map<std::string, std::string> parts;
    const auto sent = app.requests("question/post");
    for (const RecordedPart& part : sent[0].parts)
        parts[part.name] = part.fileName.empty() ? part.value : "file " + part.fileName;
    EXPECT_EQ(parts["classLectureID"], "16");
    EXPECT_EQ(parts["content"], "Bu soruyu çözemedim");
    EXPECT_EQ(parts["questionPhoto"], "file question.jpg") << "the photo went along";
}

} // namespace
} // namespace kv::test
