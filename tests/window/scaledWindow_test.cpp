// The window under a scale factor of 2 (QT_SCALE_FACTOR=2, set by ctest for this program): drawn at twice
// its size, and what assistive technology reads of it in the screen's own pixels, where a magnifier or a
// pointer that follows the focus must land.
#include "tests/window/windowFixture.h"

#include "platform/display/displayObject.h"
#include "platform/qt/qtWindow.h"

#include <QAccessible>

#include <ostream>
#include <string>

// gtest finds a printer by the type's namespace: Qt's types are in the global one.
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace kv::test {
namespace {

QAccessibleInterface* childNamed(QAccessibleInterface* root, QAccessible::Role role, const std::string& name)
{
    for (int i = 0; root && i < root->childCount(); ++i) {
        QAccessibleInterface* c = root->child(i);
        if (c->role() == role && c->text(QAccessible::Name).toStdString() == name)
            return c;
    }
    return nullptr;
}

TEST(ScaledWindow, IsDrawnAtTwiceItsSizeAndReadWhereItShowsOnTheScreen)
{
    auto app = openWelcomeWindow();
    QtWindow& window = app->window();
    ASSERT_DOUBLE_EQ(window.devicePixelRatioF(), 2.0) << "run with QT_SCALE_FACTOR=2";
    const QImage frame = window.grab().toImage();
    EXPECT_EQ(frame.size(), window.size() * 2) << "the window is not drawn at twice its size";

    // The screen's own pixels: offscreen, the one screen starts at 0,0, so a place on it is Qt's
    // device-independent place times the factor.
    const auto onScreen = [&](const QRect& inWindow) {
        return QRect(window.mapToGlobal(inWindow.topLeft()) * 2, inWindow.size() * 2);
    };
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window);
    EXPECT_EQ(root->rect(), onScreen(window.rect())) << "the window's own extents";

    QAccessibleInterface* login = childNamed(root, QAccessible::Button, "GİRİŞ YAP");
    ASSERT_NE(login, nullptr);
    const DisplayObject* button = app->find("loginBtn");
    ASSERT_NE(button, nullptr);
    const Rect b = button->contentBounds();
    const QRect drawn = window.contentToWidget().mapRect(QRectF(b.x, b.y, b.width, b.height)).toAlignedRect();
    EXPECT_EQ(login->rect(), onScreen(drawn)) << "the button is read away from where it is drawn";
    // A screen reader's "what is under the pointer" asks with a point on the screen.
    const QPoint middle = onScreen(drawn).center();
    EXPECT_EQ(root->childAt(middle.x(), middle.y()), login);
}

} // namespace
} // namespace kv::test
