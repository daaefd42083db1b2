// The real window seen through Qt's accessibility API, as a screen reader on AT-SPI sees it: the welcome
// screen and the student home, with the real application against a scripted service.
#include "app/application.h"
#include "platform/display/group.h"
#include "platform/display/stage.h"
#include "platform/navigation/screenManager.h"
#include "platform/platform.h"
#include "platform/qt/qtBackend.h"
#include "platform/qt/qtWindow.h"
#include "screens/screens.h"
#include "tests/support/scriptedService.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kv::test {
namespace {

// Starts the application on a Qt backend, waits for a screen to settle, then compares two views of
// it: the accessible children a reader is given and the display objects a finger can reach. The
// order is fixed: startApp, then waitForScreen, and only then children and tappables, which
// describe the moment they are called. A Seen keeps a copy of role, name and global rectangle,
// plus the interface itself so that a test can act on the control. The effect of an action is read
// from the service's recorded requests or from a fresh listing.
struct Seen {
    QAccessible::Role role;
    std::string name;
    QRect rect;
    // Borrowed: Qt owns the interface, and it goes with the object it describes, so it is used
    // before the screen changes.
    QAccessibleInterface* iface;
};

class WindowAccessibility : public ::testing::Test {
protected:
    // The handshake is the answer to the "token" request. It is scripted before the backend
    // starts, so that the first request already finds it.
    void startApp(const nlohmann::json& handshake)
    {
        service.answer("token", handshake);
        BackendOptions b;
        b.resourceDir = KV_TEST_ASSET_DIR;
        // Both directories lie in this fixture's own temporary folder, and each test gets a new
        // fixture, so nothing stored by one test is found by the next.
        b.documentsDir = (dir.path() + "/data").toStdString();
        b.temporaryDir = (dir.path() + "/tmp").toStdString();
        b.platformName = "Linux";
        b.screenWidth = 720;
        b.screenHeight = 1280;
        // QTemporaryDir creates only its root; the two folders below it have to be made here.
        QDir().mkpath(QString::fromStdString(b.documentsDir));
        QDir().mkpath(QString::fromStdString(b.temporaryDir));
        Settings settings;
        settings.apiUrl = service.apiUrl();
        settings.consumerKey = "TestConsumerKeyAbcdef";
        settings.consumerSecret = "QX7RZ2-K8M3PA-T5VW9Y-B4NC6D-H2JF8-L9GS3E";
        settings.analyticsTrackingId = "UA-TEST-1";
        settings.pushAppId = "test-push-app";
        settings.pushSenderId = "123456789";
        backend = std::make_unique<QtBackend>(b);
        // The settings are captured by value, so the callback does not depend on this function's
        // locals. Both registrations come before startApplication, so any screen it opens is
        // already known to the manager.
        backend->start([settings] {
            auto& screens = *platform().screens;
            registerAppScreens(screens);
            registerScreens(screens);
            startApplication(settings);
        });
    }

    // Ends the application while the service it talks to and the folders it was given still exist.
    void TearDown() override { backend.reset(); }

    // Runs the event loop until the condition holds (at most 20 s of real time, for a loaded machine).
    bool waitUntil(const std::function<bool()>& condition)
    {
        QElapsedTimer clock;
        clock.start();
        // The condition is asked before the clock, so one that holds at once costs no event
        // processing, and one that came true in the last pass still counts after the time is up.
        while (!condition()) {
            if (clock.elapsed() > 20000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    bool waitForScreen(const std::string& name)
    {
        return waitUntil([&] {
            const auto& screens = *backend->platform().screens;
            // The name alone is not enough: while a transition runs, objects may still be moving,
            // and the rectangles and hit tests read afterwards would not match.
            return screens.currentName() == name && !screens.isTransitioning();
        });
    }

    // Lists the direct children of the window's interface, without going deeper, in the order the
    // window gives them. Without an interface for the window the list is empty.
    std::vector<Seen> children()
    {
        std::vector<Seen> seen;
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&backend->window());
        for (int i = 0; root && i < root->childCount(); ++i) {
            QAccessibleInterface* c = root->child(i);
            seen.push_back({c->role(), c->text(QAccessible::Name).toStdString(), c->rect(), c});
            // A debugging aid: setting the variable to anything, even to nothing, prints each
            // listed child to stderr.
            if (qEnvironmentVariableIsSet("KV_DUMP_ACCESSIBLE"))
                fprintf(stderr, "A11Y %d '%s' %d,%d %dx%d\n", int(c->role()), seen.back().name.c_str(), c->rect().x(), c->rect().y(), c->rect().width(), c->rect().height());
        }
        return seen;
    }

    // What the driver can tap: an object with an id that takes touches, some part of it on screen, and a
    // tap at the centre of that part reaching it (not something drawn over it).
    std::vector<const DisplayObject*> tappables()
    {
        const Stage& stage = *backend->platform().stage;
        auto reaches = [&](const DisplayObject& obj) {
            // The hit may be something inside the object, such as a picture on a button, so the
            // parents are climbed until the object itself is met. A hit on something lying over it
            // climbs past without meeting it.
            for (const DisplayObject* hit = stage.hitTest(obj.visibleBounds().center()); hit; hit = hit->parent()) {
                if (hit == &obj)
                    return true;
            }
            return false;
        };
        std::vector<const DisplayObject*> out;
        // Held in a std::function because the lambda calls itself. Groups are entered whether or
        // not they qualify themselves, so a tappable object inside a plain group is found too.
        std::function<void(const Group&)> walk = [&](const Group& g) {
            for (const auto& child : g.children()) {
                // The hit test comes last, because it needs the centre of a visible part that is
                // not empty.
                if (!child->id().empty() && child->hasInputListener() && !child->visibleBounds().isEmpty() && reaches(*child))
                    out.push_back(child.get());
                if (child->kind() == ObjectKind::Group)
                    walk(static_cast<const Group&>(*child));
            }
        };
        walk(*backend->platform().stage);
        return out;
    }

    // Turns content coordinates into global ones, the system accessible rectangles use. Fractions
    // are rounded outwards: an x of 10.4 with a width of 5.2 ends at 15.6 and becomes 10 to 16,
    // width 6.
    QRect onScreen(const Rect& r)
    {
        QtWindow& w = backend->window();
        const QRect local = w.contentToWidget().mapRect(QRectF(r.x, r.y, r.width, r.height)).toAlignedRect();
        return QRect(w.mapToGlobal(local.topLeft()), local.size());
    }

    // Goes from the display tree to the listing: for each tappable object it looks for a control
    // under the centre of its visible part. One listing serves all the objects, so the screen must
    // be at rest.
    void expectEveryTappableNamed(const std::string& screen)
    {
        const auto seen = children();
        const QRect window(backend->window().mapToGlobal(QPoint(0, 0)), backend->window().size());
        for (const Seen& s : seen) {
            EXPECT_TRUE(window.intersects(s.rect)) << screen << ": " << s.name << " lies outside the window";
        }
        for (const DisplayObject* obj : tappables()) {
            const QPoint centre = onScreen(obj->visibleBounds()).center();
            const Seen* match = nullptr;
            for (const Seen& s : seen) {
                // Texts and pictures do not count, since they can lie over the same point without
                // being operable. There is no break, so among overlapping controls the last one
                // listed is compared.
                if (s.rect.contains(centre) && s.role != QAccessible::StaticText && s.role != QAccessible::Graphic)
                    match = &s;
            }
            // A failed ASSERT leaves only this helper, not the test that called it; it also keeps
            // the next lines from using a null match.
            ASSERT_NE(match, nullptr) << screen << ": no control over " << obj->id();
            EXPECT_FALSE(match->name.empty()) << screen << ": " << obj->id() << " has no name";
            // An identifier used as a name would pass the check for an empty name, yet tell the
            // listener nothing.
            EXPECT_NE(match->name, obj->id()) << screen << ": " << obj->id() << " is named by its identifier";
        }
    }

    // Returns the first match, or null. Each call refills m_last, so a pointer from an earlier
    // call must not be used after the next one.
    const Seen* findChild(QAccessible::Role role, const std::string& name)
    {
        m_last = children();
        for (const Seen& s : m_last) {
            if (s.role == role && s.name == name)
                return &s;
        }
        return nullptr;
    }

    void typeInto(QWidget* widget, const QString& text)
    {
        widget->setFocus(Qt::TabFocusReason);
        for (const QChar ch : text) {
            // Key code 0 with the character as the event's text: the field takes the text, so no
            // key mapping is needed for the characters.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(widget, &press);
        }
    }

    // Members are destroyed in reverse order, so the folder outlives the service and the backend.
    QTemporaryDir dir;
    ScriptedService service;
    std::unique_ptr<QtBackend> backend;
    std::vector<Seen> m_last;
};

TEST_F(WindowAccessibility, WelcomeScreenListsNamedControlsAndThePressActionSignsIn)
{
    startApp(loggedOut());
    ASSERT_TRUE(waitForScreen("welcomePage"));
    expectEveryTappableNamed("welcomePage");

    const auto seen = children();
    auto has = [&](QAccessible::Role role, const std::string& name) {
        for (const Seen& s : seen) {
            if (s.role == role && s.name == name)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(has(QAccessible::PageTab, "Anasayfa"));
    EXPECT_TRUE(has(QAccessible::PageTab, "İletişim"));
    EXPECT_TRUE(has(QAccessible::Button, "GİRİŞ YAP"));

    // The fields are the real line edits, named by their labels.
    QWidget* phone = nullptr;
    // Each field is filled by another route, key events for the phone number and the accessible
    // value for the password, and both must arrive in the same login request.
    QWidget* password = nullptr;
    for (const Seen& s : seen) {
        if (s.role == QAccessible::EditableText && s.name == "TELEFON NUMARASI")
            phone = qobject_cast<QWidget*>(s.iface->object());
        if (s.role == QAccessible::EditableText && s.name == "ŞİFRE")
            password = qobject_cast<QWidget*>(s.iface->object());
    }
    ASSERT_NE(phone, nullptr);
    ASSERT_NE(password, nullptr);
    // Scripted before the button is pressed, so the request finds its answer. It is a refusal,
    // which is enough here because the test ends at the request.
    service.answer("user/login", nlohmann::json{{"status", 0}, {"errors", {"Hatalı şifre"}}});
    typeInto(phone, "5550000001");
    // A screen reader or a voice control sets a value instead of typing it; the app hears of it all the same.
    QAccessible::queryAccessibleInterface(password)->setText(QAccessible::Value, "ogrenci123");

    const Seen* login = findChild(QAccessible::Button, "GİRİŞ YAP");
    ASSERT_NE(login, nullptr);
    QAccessibleActionInterface* actions = login->iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    // Checked by itself, so that a missing press action shows as its own failure and not merely as
    // a wait that runs out.
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    // The request arrives some time after the press. The ASSERT also guards the index 0 below.
    ASSERT_TRUE(waitUntil([&] { return !service.requests("user/login").empty(); }));
    EXPECT_EQ(service.requests("user/login")[0].formValue("mobilePhone"), "5550000001");
    EXPECT_EQ(service.requests("user/login")[0].formValue("password"), "ogrenci123");
}

TEST_F(WindowAccessibility, StudentHomeReadsAsAPersonWouldAndHidesWhatIsCovered)
{
    startApp(loggedInAs("3"));
    ASSERT_TRUE(waitForScreen("homePage"));
    expectEveryTappableNamed("homePage");
    EXPECT_NE(findChild(QAccessible::Button, "Menü"), nullptr);
    EXPECT_NE(findChild(QAccessible::Button, "Merhaba, Ayşe Yılmaz Profile Git"), nullptr) << "a card reads its texts";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&backend->window())->text(QAccessible::Name).toStdString(), "Ana Sayfa")
        << "the window is named after the screen";

    // The side menu's entries are listed only while it is open.
    EXPECT_EQ(findChild(QAccessible::Button, "Çıkış Yap"), nullptr);
    const Seen* menu = findChild(QAccessible::Button, "Menü");
    ASSERT_NE(menu, nullptr);
    menu->iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Each round lists the children anew, which also invalidates the menu pointer above.
    EXPECT_TRUE(waitUntil([&] { return findChild(QAccessible::Button, "Çıkış Yap") != nullptr; }));
}

} // namespace
} // namespace kv::test
