// The driver in the real window: the same commands, answered as on the headless backend, but every touch,
// key and alert press is real input through Qt's window system, so it reaches what a person's click or
// key would reach: a line edit lying over the drawn canvas, the alert dialog, the focused widget.
#include "tests/support/appHarness.h"

#include "platform/native/nativeField.h"
#include "platform/platform.h"
#include "platform/qt/alertDialog.h"
#include "platform/qt/drivenWindow.h"
#include "platform/qt/qtNatives.h"
#include "platform/qt/qtWindow.h"
#include "ui/imageViewer.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kv::test {
namespace {

using nlohmann::json;

// Records which object each mouse press reached.
class PressRecorder : public QObject {
public:
    PressRecorder() { qApp->installEventFilter(this); }
    ~PressRecorder() override { qApp->removeEventFilter(this); }
    [[nodiscard]] QObject* last() const { return m_last; }
    void clear() { m_last = nullptr; }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        // The first receiver of a press is the window's QWindow, then the widget Qt routes it to.
        if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) && obj->isWidgetType())
            m_last = obj;
        return false;
    }

private:
    QObject* m_last = nullptr;
};

class DrivenWindow : public ::testing::Test {
protected:
    void start(json handshake = loggedOut())
    {
        HarnessOptions options;
        options.handshake = std::move(handshake);
        options.surface = makeWindowSurface;
        m_app.reset(); // one run at a time
        m_app = std::make_unique<AppHarness>(options);
        m_app->start();
    }
    AppHarness& app() { return *m_app; }

    // The app's window: the one top-level QtWindow.
    static QtWindow& window()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = dynamic_cast<QtWindow*>(w); window && window->isVisible())
                return *window;
        throw std::runtime_error("no window");
    }
    QWidget* widgetOf(const std::string& id)
    {
        auto* field = dynamic_cast<NativeField*>(app().platform().stage->findById(id));
        return field ? static_cast<QtNatives&>(*app().platform().natives).widgetFor(field) : nullptr;
    }

private:
    std::unique_ptr<AppHarness> m_app;
};

TEST_F(DrivenWindow, ATapReachesTheLineEditOverTheCanvasAndTypingIsItsKeys)
{
    start();
    ASSERT_TRUE(app().waitForScene("welcomePage", 3000));
    app().advance(500);
    QWidget* phone = widgetOf("telNoText");
    ASSERT_NE(phone, nullptr);
    PressRecorder presses;
    app().tap("telNoText");
    EXPECT_EQ(presses.last(), phone) << "the click went to the line edit lying over the drawn screen";
    EXPECT_EQ(QApplication::focusWidget(), phone);
    EXPECT_TRUE(app().driver({{"cmd", "field"}, {"id", "telNoText"}})["focused"].get<bool>());

    EXPECT_EQ(app().type("telNoText", "5550000001")["text"], "5550000001");
    EXPECT_EQ(static_cast<QLineEdit*>(phone)->text(), "5550000001") << "the line edit itself got the keys";
    app().driver({{"cmd", "type"}, {"id", "telNoText"}, {"text", "5551112233"}, {"clear", true}});
    EXPECT_EQ(app().fieldText("telNoText"), "5551112233");
    app().driver({{"cmd", "type"}, {"id", "sifreText"}, {"text", "şifre ğüç"}, {"paste", true}});
    EXPECT_EQ(app().fieldText("sifreText"), "şifre ğüç");
    EXPECT_EQ(QApplication::focusWidget(), widgetOf("sifreText"));
}

// Wherever it lands (a field, a drawn button, a picker's backdrop with fields beneath), the driver's
// touch reaches the widget that a person's click at that point would reach.
TEST_F(DrivenWindow, EveryTouchReachesWhatAClickAtThatPointWould)
{
    start();
    ASSERT_TRUE(app().waitForScene("welcomePage", 3000));
    app().advance(500);
    PressRecorder presses;
    int onLineEdits = 0;
    const auto touchesAtGrid = [&](const char* where) {
        for (double y = 100; y < 1280; y += 150)
            for (double x = 80; x < 720; x += 200) {
                SCOPED_TRACE(std::string(where) + " at " + std::to_string(x) + "," + std::to_string(y));
                if (!app().alerts().empty())
                    app().pressAlert(app().topAlert()["buttons"][0].get<std::string>());
                QWidget* person = window().childAt(window().contentToWidget().map(QPointF(x, y)).toPoint());
                presses.clear();
                app().touchAt(x, y);
                EXPECT_EQ(presses.last(), person ? person : &window());
                onLineEdits += qobject_cast<QLineEdit*>(presses.last()) != nullptr;
                app().advance(400);
            }
    };
    touchesAtGrid("login panel");
    EXPECT_GT(onLineEdits, 0) << "some touches landed on the panel's fields";
    start(); // the touches went everywhere; the second round starts afresh
    ASSERT_TRUE(app().waitForScene("welcomePage", 3000));
    app().advance(500);
    app().tapAndSettle("kayitOlBtnEtkiAlan");
    app().advance(700);
    app().tapAndSettle("sinifSecText");
    ASSERT_EQ(app().state()["overlay"], "pickerDialog.pickerDialog");
    touchesAtGrid("registration panel with the class picker");
}

TEST_F(DrivenWindow, AnAlertIsADialogOnScreenThatCoversTheWindow)
{
    start();
    ASSERT_TRUE(app().waitForScene("welcomePage", 3000));
    app().advance(500);
    app().tap("loginBtn"); // nothing filled in: the app says what is missing
    ASSERT_EQ(app().alerts().size(), 1u);
    auto* dialog = dynamic_cast<AlertDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr) << "the alert is a modal dialog on screen";

    const json covered = {{"ok", false}, {"error", "covered by an alert"}};
    EXPECT_EQ(app().driver({{"cmd", "tap"}, {"id", "loginBtn"}}), covered);
    EXPECT_EQ(app().driver({{"cmd", "touch"}, {"phase", "began"}, {"x", 360}, {"y", 640}}), covered);
    EXPECT_EQ(app().alerts().size(), 1u);

    PressRecorder presses;
    QPushButton* tamam = dialog->button(1);
    app().pressAlert("Tamam");
    EXPECT_EQ(presses.last(), tamam) << "the dialog's own button was clicked";
    EXPECT_TRUE(app().alerts().empty());

    // The back key is Escape, and Escape goes to the dialog, which is what has the keyboard.
    app().tap("loginBtn");
    ASSERT_EQ(app().alerts().size(), 1u);
    app().key("back");
    EXPECT_TRUE(app().alerts().empty()) << "Escape pressed the only button of the alert";
}

// A pinch is two points of a touch screen, a double tap two clicks close in the driver's time.
TEST_F(DrivenWindow, APinchIsTwoTouchPointsAndADoubleTapTwoQuickClicks)
{
    start(loggedInAs("3"));
    ASSERT_TRUE(app().waitForScene("homePage", 3000));
    QImage photo(600, 800, QImage::Format_RGB32);
    photo.fill(QColor(200, 120, 40));
    ASSERT_TRUE(photo.save(QString::fromStdString((app().tempDir() / "foto.png").string())));
    openImageViewer("foto.png", app().tempDir().string());
    app().advance(400);
    const auto viewer = [&] { return dynamic_cast<ImageViewer*>(app().platform().screens->overlay()); };
    ASSERT_NE(viewer(), nullptr);

    app().driver({{"cmd", "pinch"}, {"id", "imageViewerImage"}, {"from", 100}, {"to", 400}, {"ms", 200}});
    app().advance(300);
    EXPECT_EQ(viewer()->zoom(), 2);
    app().driver({{"cmd", "tap"}, {"id", "imageViewerImage"}, {"count", 2}});
    app().advance(300);
    EXPECT_EQ(viewer()->zoom(), 1);
    // Two single taps far apart in time are no double tap.
    app().tap("imageViewerImage");
    app().advance(700);
    app().tap("imageViewerImage");
    app().advance(700);
    ASSERT_NE(viewer(), nullptr);
    EXPECT_EQ(viewer()->zoom(), 1);
}

TEST_F(DrivenWindow, TimeMovesOnlyByAdvanceAndEachStepRepaintsTheWindow)
{
    start();
    const double now = app().state()["now"].get<double>();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    QCoreApplication::processEvents();
    EXPECT_EQ(app().state()["now"].get<double>(), now) << "real time passed, the app's clock did not move";

    const auto painted = window().paintedFrames();
    app().advance(1000); // the splash routes to the welcome screen, which slides in
    EXPECT_EQ(app().state()["now"].get<double>(), now + 1000);
    EXPECT_EQ(app().scene(), "welcomePage");
    EXPECT_GT(window().paintedFrames(), painted + 5) << "frames of the transition were painted";
}

TEST_F(DrivenWindow, AScreenshotIsTheWindowWithItsDialog)
{
    start();
    ASSERT_TRUE(app().waitForScene("welcomePage", 3000));
    app().advance(500);
    const std::string path = (app().tempDir() / "shot.png").string();
    app().driver({{"cmd", "screenshot"}, {"path", path}});
    const QImage plain(QString::fromStdString(path));
    EXPECT_EQ(plain.size(), window().size());

    app().tap("loginBtn");
    app().driver({{"cmd", "screenshot"}, {"path", path}});
    const QImage withAlert(QString::fromStdString(path));
    ASSERT_EQ(withAlert.size(), plain.size());
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    // The dialog's white face is where the dialog stands over the window.
    const QPoint inside = dialog->geometry().center() - window().geometry().topLeft();
    EXPECT_EQ(withAlert.pixelColor(inside), QColor(Qt::white));
}

} // namespace
} // namespace kv::test
