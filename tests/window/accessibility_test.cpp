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
    EXPECT_NE(findIn(seen, QAccessible::Button, "KAYIT OL"), nullptr);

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
    EXPECT_TRUE(app->waitFor([&] { return findIn(children(*app), QAccessible::Button, "Çıkış Yap") != nullptr; }));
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

    // The ring is painted around it, in the accent colour, on top of the frame.
    const QImage shot = app->window().grab().toImage();
    const Rect b = ring->bounds;
    const QRect around = app->window().contentToWidget().mapRect(QRectF(b.x, b.y, b.width, b.height)).toAlignedRect();
    bool ringSeen = false;
    for (int x = around.left() - 4; x <= around.right() + 4 && !ringSeen; ++x) {
        const QColor c = shot.pixelColor(x, around.top() - 3);
        ringSeen = std::abs(c.red() - 1) < 40 && std::abs(c.green() - 170) < 40 && std::abs(c.blue() - 173) < 40;
    }
    EXPECT_TRUE(ringSeen) << "no focus ring above the menu button";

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
    QTest::keyClick(app->focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(app->waitForScene("krediSayfa"));
}

} // namespace
} // namespace kv::test
