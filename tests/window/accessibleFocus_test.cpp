// What a screen reader hears as the focus moves in the real window, through Qt's accessibility events
// (what the AT-SPI bridge passes on): a new screen is announced by its title and the focus is on its
// first control; a password field is a password from the moment it takes the focus.
#include "tests/window/windowFixture.h"

#include "platform/access/keyboardFocus.h"
#include "platform/native/nativeField.h"
#include "platform/navigation/screenManager.h"
#include "platform/platform.h"
#include "platform/qt/qtWindow.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <qpa/qwindowsysteminterface.h>

#include <string>
#include <vector>

namespace kv::test {
namespace {

struct Heard {
    QAccessible::Event type;
    QObject* object; // the widget it is about, or nullptr for a drawn control
    std::string name;
    bool hidesText = false; // a line edit that showed its text as dots when the event went out
};

std::vector<Heard>& heard()
{
    static std::vector<Heard> events;
    return events;
}

// A screen reader on: Qt's accessibility is active, and what it would send to the bus is heard here.
class ScreenReaderOn {
public:
    ScreenReaderOn()
    {
        QPlatformAccessibility* accessibility = QGuiApplicationPrivate::platformIntegration()->accessibility();
        EXPECT_NE(accessibility, nullptr);
        if (accessibility)
            accessibility->setActive(true);
        heard().clear();
        QAccessible::installUpdateHandler([](QAccessibleEvent* e) {
            Heard h{e->type(), e->object(), {}};
            if (QAccessibleInterface* iface = e->accessibleInterface())
                h.name = iface->text(QAccessible::Name).toStdString();
            if (auto* line = qobject_cast<QLineEdit*>(e->object()))
                h.hidesText = line->echoMode() != QLineEdit::Normal;
            heard().push_back(std::move(h));
        });
    }
    ~ScreenReaderOn()
    {
        QAccessible::installUpdateHandler(nullptr);
        if (QPlatformAccessibility* accessibility = QGuiApplicationPrivate::platformIntegration()->accessibility())
            accessibility->setActive(false);
    }
    ScreenReaderOn(const ScreenReaderOn&) = delete;
    ScreenReaderOn& operator=(const ScreenReaderOn&) = delete;
};

// The first event of that type that matches, from `from` on; -1 for none.
int indexOf(QAccessible::Event type, const std::function<bool(const Heard&)>& match, int from = 0)
{
    const auto& events = heard();
    for (int i = from; i < static_cast<int>(events.size()); ++i) {
        if (events[static_cast<std::size_t>(i)].type == type && match(events[static_cast<std::size_t>(i)]))
            return i;
    }
    return -1;
}

std::string windowName(WindowHarness& app)
{
    return QAccessible::queryAccessibleInterface(&app.window())->text(QAccessible::Name).toStdString();
}

TEST(AccessibleFocus, SigningOutAnnouncesTheLoginFormWithTheFocusInItsFirstField)
{
    auto app = openHomeWindow();
    ScreenReaderOn reader;
    app->service().answer("user/logout", nlohmann::json{{"status", 1}});
    app->click("yanMenuBtn");
    ASSERT_TRUE(app->waitForStill()); // the menu's entries act once it is in place
    app->click("cikisYapBtn");
    ASSERT_TRUE(app->waitFor([&] { return app->alertButton("Çıkış Yap") != nullptr; }));
    QTest::mouseClick(app->alertButton("Çıkış Yap"), Qt::LeftButton);
    // The window is active again once the alert is gone, as a desktop's window manager makes it.
    app->window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window()));
    ASSERT_TRUE(app->waitForScene("welcomePage"));

    QWidget* phone = app->fieldWidget("telNoText");
    ASSERT_NE(phone, nullptr);
    ASSERT_TRUE(app->waitFor([&] { return app->focusWidget() == phone; })) << "the focus is not in the first field";
    EXPECT_EQ(windowName(*app), "Giriş Yap");
    const int named = indexOf(QAccessible::NameChanged,
                              [&](const Heard& h) { return h.object == &app->window() && h.name == "Giriş Yap"; });
    ASSERT_GE(named, 0) << "the new screen's title was never announced";
    EXPECT_GT(indexOf(
                  QAccessible::Focus, [&](const Heard& h) { return h.object == phone; }, named),
              named)
        << "the focus did not go to the phone field after the title";
}

// An alert is a window of its own. A reader that keeps the application's windows in a list only adds one
// it is told was created: shown alone, the alert has the keyboard but is not among the windows it reads.
TEST(AccessibleFocus, AnAlertIsAnnouncedAsANewWindowOfTheApplication)
{
    auto app = openHomeWindow();
    ScreenReaderOn reader;
    app->click("yanMenuBtn");
    ASSERT_TRUE(app->waitForStill());
    app->click("cikisYapBtn");
    ASSERT_TRUE(app->waitFor([&] { return app->alertButton("Çıkış Yap") != nullptr; }));
    QWidget* alert = app->alertButton("Çıkış Yap")->window();
    ASSERT_TRUE(app->waitFor([&] { return alert->isVisible(); }));

    const int created = indexOf(QAccessible::ObjectCreated, [&](const Heard& h) { return h.object == alert; });
    ASSERT_GE(created, 0) << "the alert's window was never announced as created";
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(alert);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parent(), QAccessible::queryAccessibleInterface(qApp)) << "not a window of the application";
    EXPECT_GE(window->parent()->indexOfChild(window), 0) << "announced, but not among the application's windows";
    EXPECT_GT(indexOf(
                  QAccessible::Alert, [&](const Heard& h) { return h.object == alert; }, created),
              created)
        << "the alert was raised before its window was announced";
}

TEST(AccessibleFocus, AScreenOpenedByTheKeyboardTakesTheFocusOnItsFirstControl)
{
    auto app = openHomeWindow();
    ScreenReaderOn reader;
    for (int i = 0; i < 12; ++i) {
        const auto ring = KeyboardFocus::drawnFocus(*app->platform().stage);
        if (ring && ring->object->id() == "krediGroup")
            break;
        QTest::keyClick(app->focusWidget(), Qt::Key_Tab);
        app->settle();
    }
    QTest::keyClick(app->focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(app->waitForScene("krediSayfa"));
    ASSERT_TRUE(app->waitFor([&] {
        const auto ring = KeyboardFocus::drawnFocus(*app->platform().stage);
        return ring && ring->object->id() != "krediGroup";
    })) << "the new screen has no focus";
    EXPECT_EQ(windowName(*app), "Kredi Yükle");
    QAccessibleInterface* focused = QAccessible::queryAccessibleInterface(&app->window())->focusChild();
    ASSERT_NE(focused, nullptr);
    const std::string first = focused->text(QAccessible::Name).toStdString();
    EXPECT_FALSE(first.empty());
    const int named = indexOf(QAccessible::NameChanged,
                              [&](const Heard& h) { return h.object == &app->window() && h.name == "Kredi Yükle"; });
    ASSERT_GE(named, 0) << "the new screen's title was never announced";
    EXPECT_GT(indexOf(
                  QAccessible::Focus, [&](const Heard& h) { return h.name == first; }, named),
              named);
}

// A key typed just before a screen comes in, still in the window system's queue as the screen is
// changed, goes where it was typed and not into the new screen's first field.
TEST(AccessibleFocus, AKeyOnItsWayBeforeTheScreenChangeDoesNotLandInTheNewScreen)
{
    auto app = openHomeWindow();
    ScreenReaderOn reader;
    QWindow* window = app->window().windowHandle();
    ASSERT_NE(window, nullptr);
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(window, QEvent::KeyPress,
                                                                                         Qt::Key_5, {}, "5");
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(window, QEvent::KeyRelease,
                                                                                         Qt::Key_5, {}, "5");
    app->platform().screens->gotoScreen("welcomePage");
    app->window().pump();
    QWidget* phone = app->fieldWidget("telNoText");
    ASSERT_NE(phone, nullptr);
    ASSERT_TRUE(app->waitFor([&] { return app->focusWidget() == phone; }));
    app->settle();
    EXPECT_EQ(app->field("telNoText")->text().find('5'), std::string::npos) << app->field("telNoText")->text();
}

TEST(AccessibleFocus, APasswordFieldIsAPasswordWhenItsFocusIsAnnounced)
{
    auto app = openWelcomeWindow();
    ScreenReaderOn reader;
    auto* password = qobject_cast<QLineEdit*>(app->fieldWidget("sifreText"));
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal) << "the label shows as plain text before the focus";
    for (int i = 0; i < 6 && app->focusWidget() != password; ++i) {
        QTest::keyClick(app->focusWidget(), Qt::Key_Tab);
        app->settle();
    }
    ASSERT_EQ(app->focusWidget(), password);
    const int focus = indexOf(QAccessible::Focus, [&](const Heard& h) { return h.object == password; });
    ASSERT_GE(focus, 0) << "the focus was never announced";
    EXPECT_TRUE(heard()[static_cast<std::size_t>(focus)].hidesText)
        << "announced as plain text: a screen reader would speak each typed character";
}

TEST(AccessibleFocus, APasswordFieldClickedIntoIsAPasswordWhenItsFocusIsAnnounced)
{
    auto app = openWelcomeWindow();
    ScreenReaderOn reader;
    auto* password = qobject_cast<QLineEdit*>(app->fieldWidget("sifreText"));
    ASSERT_NE(password, nullptr);
    QTest::mouseClick(password, Qt::LeftButton);
    app->settle();
    ASSERT_EQ(app->focusWidget(), password);
    const int focus = indexOf(QAccessible::Focus, [&](const Heard& h) { return h.object == password; });
    ASSERT_GE(focus, 0) << "the focus was never announced";
    EXPECT_TRUE(heard()[static_cast<std::size_t>(focus)].hidesText) << "announced as plain text";
    QTest::keyClicks(password, "gizli");
    app->settle();
    EXPECT_EQ(app->field("sifreText")->text(), "gizli") << "the click still gave the field the keyboard";
}

} // namespace
} // namespace kv::test
