// The label shown in an empty field goes away when the field takes the focus, however it takes it:
// a click on the field, a click on its mirror text, or the keyboard.
#include "tests/window/windowFixture.h"

#include "platform/native/nativeField.h"
#include "platform/platform.h"
#include "platform/qt/qtWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

namespace kv::test {
namespace {

// Reads what the widget itself holds, apart from what the app's field reports, so the two can be
// compared. A null pointer or another kind of widget gives the marker text, which matches no
// expected value.
QString widgetText(QWidget* w)
{
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->text();
    if (auto* box = qobject_cast<QTextEdit*>(w))
        return box->toPlainText();
    return "<no widget>";
}

// Uses EXPECT, since ASSERT cannot leave a function that returns a value: after a failed step it
// carries on and still returns the window.
std::unique_ptr<WindowHarness> openContactScreen()
{
    auto app = openHomeWindow();
    app->click("yanMenuBtn");
    EXPECT_TRUE(app->waitFor([&] { return !app->platform().screens->isTransitioning(); }));
    app->waitFor([&] { return app->find("iletisimBtn") != nullptr; });
    app->settle();
    EXPECT_TRUE(app->waitForStill()); // the menu slides in; its buttons take clicks once in place
    app->click("iletisimBtn");
    EXPECT_TRUE(app->waitForScene("iletisimSayfa"));
    return app;
}

TEST(ContactLabels, ClickingTheMirrorOfAnEmptyFieldClearsItsLabelBeforeTyping)
{
    struct Case {
        const char* field;
        const char* mirror;
    } cases[] = {{"emailTextletisim", "emailTextIletisimGecici"},
                 {"aciklamaTextIletisim", "aciklamaTextIletisimGecici"}};
    // Both cases share one window, so the second click is made while the first field is filled in.
    auto app = openContactScreen();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        app->click(c.mirror);
        QWidget* w = app->fieldWidget(c.field);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(app->waitFor([&] { return w->isVisible() && w->hasFocus(); }, 3000))
            << (app->platform().natives->keyboardFocus() ? app->platform().natives->keyboardFocus()->id() : "none")
            << " " << app->field(c.field)->text() << " vis " << w->isVisible() << " focus "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none")
            << "the field has not taken the keyboard after the click on its mirror";
        // The keys go to whatever has the focus, not straight to w, so the wait above must have
        // passed first.
        QTest::keyClicks(app->focusWidget(), "a@b.co");
        app->settle();
        // Equality, not a search: a label left in the field would stand beside the typed text and
        // fail here.
        EXPECT_EQ(widgetText(w).toStdString(), "a@b.co");
        EXPECT_EQ(app->field(c.field)->text(), "a@b.co");
    }
}

TEST(ContactLabels, ClickingTheWelcomeContactFieldClearsItsLabel)
{
    WindowHarnessOptions options;
    options.handshake = loggedOut();
    WindowHarness app(options);
    app.start();
    ASSERT_TRUE(app.waitForScene("welcomePage"));
    app.click("tab4");
    app.settle();
    QWidget* w = nullptr;
    ASSERT_TRUE(app.waitFor([&] {
        w = app.fieldWidget("emailTextletisim");
        return w && w->isVisible();
    }));
    // The click point comes from the widget's geometry, which must have stopped changing before it
    // is read.
    ASSERT_TRUE(app.waitForStill());
    app.clickAt(w->geometry().center());
    ASSERT_TRUE(app.waitFor([&] { return w->hasFocus(); }));
    QTest::keyClicks(app.focusWidget(), "a@b.co");
    app.settle();
    EXPECT_EQ(widgetText(w).toStdString(), "a@b.co");
}

TEST(ContactLabels, AClickNearTheBottomOfTheMessageBoxTypesIntoTheMessage)
{
    auto app = openContactScreen();
    const Rect b = app->field("aciklamaTextIletisim")->contentBounds();
    // The bounds are in content coordinates and the click in the window's, hence the mapping. With
    // y 400 and height 200 the point is at 400 + 180 = 580, 20 above the bottom edge.
    app->clickAt(app->window().contentToWidget().map(QPointF(b.x + b.width / 2, b.y + 0.9 * b.height)).toPoint());
    QWidget* w = app->fieldWidget("aciklamaTextIletisim");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(app->waitFor([&] { return w->isVisible() && w->hasFocus(); }, 3000))
        << "a click low in the message box did not give it the keyboard";
    QTest::keyClicks(app->focusWidget(), "Merhaba");
    app->settle();
    EXPECT_EQ(app->field("aciklamaTextIletisim")->text(), "Merhaba");
    app->screenshot("contact-box-focused-after-a-click-near-its-bottom");
}

} // namespace
} // namespace kv::test
