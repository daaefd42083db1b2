// The real window as assistive technology sees it, through Qt's accessibility API (what AT-SPI serves a
// screen reader), and the keyboard reaching every drawn control: the welcome screen and the student home.
#include "tests/window/windowFixture.h"

#include "platform/access/keyboardFocus.h"
#include "platform/display/group.h"
#include "platform/display/stage.h"
#include "platform/native/nativeField.h"
#include "platform/navigation/screenManager.h"
#include "platform/platform.h"
#include "platform/qt/qtWindow.h"

#include <QAccessible>
#include <QDialog>
#include <QTest>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace kv::test {
namespace {

struct Seen {
    QAccessible::Role role;
    std::string name;
    QRect rect;
    QAccessibleInterface* iface;
};

std::vector<Seen> children(WindowHarness& app)
{
    std::vector<Seen> seen;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&app.window());
    for (int i = 0; root && i < root->childCount(); ++i) {
        QAccessibleInterface* c = root->child(i);
        seen.push_back({c->role(), c->text(QAccessible::Name).toStdString(), c->rect(), c});
    }
    return seen;
}

const Seen* findIn(const std::vector<Seen>& seen, QAccessible::Role role, const std::string& name)
{
    for (const Seen& s : seen) {
        if (s.role == role && s.name == name)
            return &s;
    }
    return nullptr;
}

// WCAG's contrast ratio of two colours.
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Whether some pixel of row y between x0 and x1 is the ring's colour.
bool ringRowSeen(const QImage& shot, int x0, int x1, int y, const QColor& ring)
{
    for (int x = std::max(0, x0); x <= std::min(shot.width() - 1, x1); ++x) {
        const QColor c = shot.pixelColor(x, y);
        if (std::abs(c.red() - ring.red()) < 30 && std::abs(c.green() - ring.green()) < 30 &&
            std::abs(c.blue() - ring.blue()) < 30)
            return true;
    }
    return false;
}

// What the driver can tap: an object with an id that takes touches, some part of it on screen, and a tap
// at the centre of that part reaching it (not something drawn over it).
std::vector<const DisplayObject*> tappables(WindowHarness& app)
{
    const Stage& stage = *app.platform().stage;
    auto reaches = [&](const DisplayObject& obj) {
        for (const DisplayObject* hit = stage.hitTest(obj.visibleBounds().center()); hit; hit = hit->parent()) {
            if (hit == &obj)
                return true;
        }
        return false;
    };
    std::vector<const DisplayObject*> out;
    std::function<void(const Group&)> walk = [&](const Group& g) {
        for (const auto& child : g.children()) {
            if (!child->id().empty() && child->hasInputListener() && !child->visibleBounds().isEmpty() &&
                reaches(*child))
                out.push_back(child.get());
            if (child->kind() == ObjectKind::Group)
                walk(static_cast<const Group&>(*child));
        }
    };
    walk(stage);
    return out;
}

void expectEveryTappableNamed(WindowHarness& app, const std::string& screen)
{
    const auto seen = children(app);
    QtWindow& w = app.window();
    const QRect window(w.mapToGlobal(QPoint(0, 0)), w.size());
    for (const Seen& s : seen)
        EXPECT_TRUE(window.intersects(s.rect)) << screen << ": " << s.name << " lies outside the window";
    for (const DisplayObject* obj : tappables(app)) {
        const Rect b = obj->visibleBounds();
        const QRect local = w.contentToWidget().mapRect(QRectF(b.x, b.y, b.width, b.height)).toAlignedRect();
        const QPoint centre = w.mapToGlobal(local.center());
        const Seen* match = nullptr;
        for (const Seen& s : seen) {
            if (s.rect.contains(centre) && s.role != QAccessible::StaticText && s.role != QAccessible::Graphic)
                match = &s;
        }
        ASSERT_NE(match, nullptr) << screen << ": no control over " << obj->id();
        EXPECT_FALSE(match->name.empty()) << screen << ": " << obj->id() << " has no name";
        EXPECT_NE(match->name, obj->id()) << screen << ": " << obj->id() << " is named by its identifier";
    }
}

TEST(Accessibility, WelcomeScreenListsNamedControlsAndThePressActionSignsIn)
{
    WindowHarnessOptions options;
    options.handshake = loggedOut();
    WindowHarness app(options);
    app.start();
    ASSERT_TRUE(app.waitForScene("welcomePage"));
    expectEveryTappableNamed(app, "welcomePage");

    const auto seen = children(app);
    EXPECT_NE(findIn(seen, QAccessible::PageTab, "Anasayfa"), nullptr);
    EXPECT_NE(findIn(seen, QAccessible::PageTab, "İletişim"), nullptr);
    EXPECT_TRUE(findIn(seen, QAccessible::PageTab, "Anasayfa")->iface->state().selected);
    // The bottom halves switch the form as tabs do, and say which one is on.
    ASSERT_NE(findIn(seen, QAccessible::PageTab, "GİRİŞ"), nullptr);
    ASSERT_NE(findIn(seen, QAccessible::PageTab, "KAYIT OL"), nullptr);
    EXPECT_TRUE(findIn(seen, QAccessible::PageTab, "GİRİŞ")->iface->state().selected);
    EXPECT_FALSE(findIn(seen, QAccessible::PageTab, "KAYIT OL")->iface->state().selected);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&app.window())->text(QAccessible::Name).toStdString(), "Giriş Yap")
        << "the window is named after the form that shows";

    // The fields are the real line edits, named by their labels.
    const Seen* phone = findIn(seen, QAccessible::EditableText, "TELEFON NUMARASI");
    const Seen* password = findIn(seen, QAccessible::EditableText, "ŞİFRE");
    ASSERT_NE(phone, nullptr);
    ASSERT_NE(password, nullptr);
    app.service().answer("user/login", nlohmann::json{{"status", 0}, {"errors", {"Hatalı şifre"}}});
    auto* phoneWidget = qobject_cast<QWidget*>(phone->iface->object());
    phoneWidget->setFocus(Qt::TabFocusReason);
    app.settle();
    QTest::keyClicks(phoneWidget, "5550000001");
    // A screen reader or a voice control sets a value instead of typing it; the app hears of it all the same.
    password->iface->setText(QAccessible::Value, "ogrenci123");

    const auto typed = children(app); // findIn points into it
    const Seen* login = findIn(typed, QAccessible::Button, "GİRİŞ YAP");
    ASSERT_NE(login, nullptr);
    QAccessibleActionInterface* actions = login->iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(app.waitFor([&] { return !app.requests("user/login").empty(); }));
    EXPECT_EQ(app.requests("user/login")[0].form,
              (FormFields{{"mobilePhone", "5550000001"}, {"password", "ogrenci123"}}));
}

// The ring on the teal login button shows against the teal, and on a control at the window's edge
// (the first tab, against the left and top edges) it is drawn inside the window, not cut off.
TEST(Accessibility, TheFocusRingShowsOnTealAndStaysInsideTheWindowAtItsEdge)
{
    WindowHarnessOptions options;
    options.handshake = loggedOut();
    WindowHarness app(options);
    app.start();
    ASSERT_TRUE(app.waitForScene("welcomePage"));
    const auto ringOn = [&](const std::string& id) {
        for (int i = 0; i < 30; ++i) {
            QTest::keyClick(app.focusWidget(), Qt::Key_Tab);
            app.settle();
            const auto ring = KeyboardFocus::drawnFocus(*app.platform().stage);
            if (ring && ring->object->id() == id)
                return true;
        }
        return false;
    };
    const QColor ringColour = QtWindow::kFocusRingColour;
    ASSERT_TRUE(ringOn("loginBtn"));
    app.screenshot("focus-ring-teal-button");
    QImage shot = app.window().grab().toImage();
    Rect b = KeyboardFocus::drawnFocus(*app.platform().stage)->bounds;
    QRect around = app.window().contentToWidget().mapRect(QRectF(b.x, b.y, b.width, b.height)).toAlignedRect();
    EXPECT_TRUE(ringRowSeen(shot, around.left(), around.right(), around.top() - 3, ringColour));

    ASSERT_TRUE(ringOn("tab1"));
    app.screenshot("focus-ring-edge-tab");
    shot = app.window().grab().toImage();
    b = KeyboardFocus::drawnFocus(*app.platform().stage)->bounds;
    around = app.window().contentToWidget().mapRect(QRectF(b.x, b.y, b.width, b.height)).toAlignedRect();
    ASSERT_LE(around.left(), 0) << "the tab should touch the window's left edge";
    bool leftSideSeen = false;
    for (int x = 0; x < 8 && !leftSideSeen; ++x)
        leftSideSeen = ringRowSeen(shot, x, x, around.center().y(), ringColour);
    EXPECT_TRUE(leftSideSeen) << "the ring's left side is cut off at the window's edge";
}

TEST(Accessibility, AnAlertIsAnAlertWithItsTitleAndMessage)
{
    WindowHarnessOptions options;
    options.handshake = loggedOut();
    WindowHarness app(options);
    app.start();
    ASSERT_TRUE(app.waitForScene("welcomePage"));
    app.click("loginBtn"); // both fields empty: the validation alert
    ASSERT_TRUE(app.waitFor([&] { return app.openDialog() != nullptr; }));
    QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(static_cast<QObject*>(app.openDialog()));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(QAccessible::Name).toStdString(), "Hata");
    EXPECT_EQ(alert->text(QAccessible::Description).toStdString(),
              "Bu alanları boş bırakmayın\nTELEFON NUMARASI\nŞİFRE");
}

// A screen reader walks the tree both ways: each child's parent lists it at its index. An alert is a
// window of its own, a child of the application, so it is never one of the scene's children; and once it
// is closed and gone, nothing in the scene still points at it.
TEST(Accessibility, AnAlertIsAWindowOfTheApplicationAndLeavesNothingBehindInTheScene)
{
    WindowHarnessOptions options;
    options.handshake = loggedOut();
    WindowHarness app(options);
    app.start();
    ASSERT_TRUE(app.waitForScene("welcomePage"));
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&app.window());
    app.click("loginBtn");
    ASSERT_TRUE(app.waitFor([&] { return app.openDialog() != nullptr; }));
    QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(static_cast<QObject*>(app.openDialog()));
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* c = root->child(i);
        ASSERT_NE(c, alert) << "the alert is listed as a child of the scene";
        ASSERT_EQ(c->parent(), root) << c->text(QAccessible::Name).toStdString();
        EXPECT_EQ(root->indexOfChild(c), i);
    }
    QAccessibleInterface* application = alert->parent();
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(application->role(), QAccessible::Application);
    EXPECT_GE(application->indexOfChild(alert), 0) << "the alert is missing from the application's windows";

    // Tab to the button, Return: the alert closes and its widgets are deleted; the scene is asked again
    // before anything else in it changed, as a screen reader does right after the alert goes.
    const int before = root->childCount();
    QTest::keyClick(app.openDialog(), Qt::Key_Return);
    ASSERT_TRUE(app.waitFor([&] { return app.openDialog() == nullptr; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(root->childCount(), before);
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* c = root->child(i);
        ASSERT_TRUE(c && c->isValid());
        EXPECT_EQ(c->parent()->indexOfChild(c), i) << c->text(QAccessible::Name).toStdString();
    }
}

TEST(Accessibility, StudentHomeReadsAsAPersonWouldAndHidesWhatIsCovered)
{
    auto app = openHomeWindow();
    expectEveryTappableNamed(*app, "homePage");
    auto seen = children(*app);
    EXPECT_NE(findIn(seen, QAccessible::Button, "Merhaba, Ayşe Yılmaz Profile Git"), nullptr)
        << "a card reads its texts";
    EXPECT_NE(findIn(seen, QAccessible::Button, "Yeni Soru"), nullptr) << "an icon reads its name from the manifest";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&app->window())->text(QAccessible::Name).toStdString(), "Ana Sayfa")
        << "the window is named after the screen";

    // The side menu lies under the page while it is closed: not read until it opens.
    EXPECT_EQ(findIn(seen, QAccessible::Button, "Çıkış Yap"), nullptr);
    const Seen* menu = findIn(seen, QAccessible::Button, "Menü");
    ASSERT_NE(menu, nullptr);
    menu->iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Open, it is the dialog "Menü" that holds its entries; the page slid aside is not read.
    ASSERT_TRUE(app->waitFor([&] { return findIn(children(*app), QAccessible::Dialog, "Menü") != nullptr; }));
    seen = children(*app);
    QAccessibleInterface* dialog = findIn(seen, QAccessible::Dialog, "Menü")->iface;
    EXPECT_TRUE(dialog->state().modal);
    bool signOutInside = false;
    for (int i = 0; i < dialog->childCount(); ++i) {
        signOutInside |= dialog->child(i)->text(QAccessible::Name) == "Çıkış Yap";
        EXPECT_EQ(dialog->child(i)->parent(), dialog);
    }
    EXPECT_TRUE(signOutInside);
    EXPECT_EQ(findIn(seen, QAccessible::Button, "Yeni Soru"), nullptr) << "the page beside the menu is read";
    EXPECT_EQ(findIn(seen, QAccessible::Button, "Menü"), nullptr) << "the page beside the menu is read";
    QTest::qWait(300); // in place
    QTest::keyClick(app->focusWidget(), Qt::Key_Tab);
    app->settle();
    app->screenshot("side-menu-dialog-focus");
}

TEST(Accessibility, TabReachesDrawnControlsWithARingAndSpacePressesThem)
{
    auto app = openHomeWindow();
    // No field on the home screen: Tab starts at the first control of the reading order, the menu button.
    QTest::keyClick(app->focusWidget(), Qt::Key_Tab);
    app->settle();
    const auto ring = KeyboardFocus::drawnFocus(*app->platform().stage);
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->object->id(), "yanMenuBtn");
    QAccessibleInterface* focused = QAccessible::queryAccessibleInterface(&app->window())->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->text(QAccessible::Name).toStdString(), "Menü");

    // The ring is painted around it, on top of the frame, in a colour that stands out from white and
    // from the accent teal alike (at least 3:1).
    const QColor ringColour = QtWindow::kFocusRingColour;
    EXPECT_GE(contrast(ringColour, QColor(255, 255, 255)), 3.0);
    EXPECT_GE(contrast(ringColour, QColor(1, 170, 173)), 3.0);
    const QImage shot = app->window().grab().toImage();
    const Rect b = ring->bounds;
    const QRect around = app->window().contentToWidget().mapRect(QRectF(b.x, b.y, b.width, b.height)).toAlignedRect();
    EXPECT_TRUE(ringRowSeen(shot, around.left() - 4, around.right() + 4, around.top() - 3, ringColour))
        << "no focus ring above the menu button";

    // Tab on to the credit card, Space opens the credit screen.
    for (int i = 0; i < 10 && KeyboardFocus::drawnFocus(*app->platform().stage)->object->id() != "krediGroup"; ++i) {
        QTest::keyClick(app->focusWidget(), Qt::Key_Tab);
        app->settle();
    }
    app->screenshot("keyboard-focus-ring");
    for (int i = 0; i < 10 && KeyboardFocus::drawnFocus(*app->platform().stage)->object->id() != "krediGroup"; ++i) {
        QTest::keyClick(app->focusWidget(), Qt::Key_Tab);
        app->settle();
    }
    ASSERT_EQ(KeyboardFocus::drawnFocus(*app->platform().stage)->object->id(), "krediGroup");
    // Held, Space holds the card down as a finger does (a held control, the voice dialog's record button,
    // records while it is held); released, it presses it.
    QTest::keyPress(app->focusWidget(), Qt::Key_Space);
    app->settle();
    QTest::qWait(200);
    EXPECT_TRUE(KeyboardFocus::drawnFocus(*app->platform().stage)->pressed) << "the card is not held down";
    EXPECT_EQ(app->platform().screens->currentName(), "homePage") << "the card acted before Space was released";
    QTest::keyRelease(app->focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(app->waitForScene("krediSayfa"));
}

} // namespace
} // namespace kv::test
