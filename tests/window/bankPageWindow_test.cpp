// The bank page opens inside the window that is there: the window is not made again for it (a new
// window id, a jump to another place on the screen), and WebEngine writes nothing of its own set-up.
#include "tests/window/windowFixture.h"

#include "platform/native/natives.h"
#include "platform/platform.h"
#include "platform/qt/qtWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>

#include <fstream>
#include <string>
#include <vector>

namespace kv::test {
namespace {

std::vector<std::string>* g_messages = nullptr;

void keepMessage(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (g_messages)
        g_messages->push_back(std::string(context.category ? context.category : "") + ": " + message.toStdString());
}

// The page's own frameless window beside the app's, once it is there.
QWidget* pageWindowBeside(const QWidget& window)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &window && w->isVisible() && w->windowFlags().testFlag(Qt::FramelessWindowHint))
            return w;
    return nullptr;
}

// Whether the page's words are drawn: dark pixels on its white.
bool showsText(QWidget& page)
{
    const QImage shot = page.grab().toImage();
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            if (qGray(shot.pixel(x, y)) < 100)
                return true;
    return false;
}

TEST(BankPageWindow, OpensInTheSameWindowWithoutAWordOfWebEngine)
{
    auto app = openHomeWindow("3");
    QtWindow& window = app->window();
    window.move(120, 80);
    app->settle();
    const WId before = window.winId();
    const QRect placeBefore = window.geometry();
    const QWindow* handleBefore = window.windowHandle();

    std::vector<std::string> messages;
    g_messages = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(&keepMessage);
    const std::string dir = app->platform().files->dir(BaseDir::Temporary);
    std::ofstream(dir + "/data.html") << "<!DOCTYPE html><html><body><p>Banka</p></body></html>";
    WebPageInfo page;
    page.file = "data.html";
    page.baseDir = dir;
    app->platform().natives->showWebPage(page, [](const std::string&) { return true; });
    // The engine has started and the page's renderer has drawn it.
    ASSERT_TRUE(app->waitFor(
        [&] {
            QWidget* page = pageWindowBeside(window);
            return page && showsText(*page);
        },
        30000))
        << "the page was never drawn";
    app->screenshot("bank-page");
    qInstallMessageHandler(previous);
    g_messages = nullptr;

    // A key the page does not take goes on to the app's window (Escape is the back key that closes it).
    struct KeySpy : QObject {
        int escapes = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            escapes += e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape;
            return false;
        }
    } spy;
    window.installEventFilter(&spy);
    QWidget* pageWindow = pageWindowBeside(window);
    ASSERT_NE(pageWindow, nullptr) << "the page has no window of its own";
    // The innermost widget of the page, where a click puts the keyboard.
    QWidget* inner = pageWindow;
    while (!inner->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
        inner = inner->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).front();
    // As a person's key: through the window system, to the page's window with the keyboard in the page.
    pageWindow->activateWindow();
    inner->setFocus(Qt::MouseFocusReason);
    app->settle();
    QTest::keyClick(pageWindow->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(app->waitFor([&] { return spy.escapes > 0; }, 3000)) << "Escape stayed in the page";
    window.removeEventFilter(&spy);
    EXPECT_EQ(window.winId(), before) << "the window was made again";
    EXPECT_EQ(window.windowHandle(), handleBefore);
    EXPECT_EQ(window.geometry(), placeBefore);
    for (const auto& m : messages)
        EXPECT_EQ(m.find("webenginecontext"), std::string::npos) << m;
    app->platform().natives->closeWebPage();
    app->settle();
}

// A bank page with a form, as the bank's own is: two fields and two buttons.
void showBankForm(WindowHarness& app)
{
    const std::string dir = app.platform().files->dir(BaseDir::Temporary);
    std::ofstream(dir + "/data.html") << "<!DOCTYPE html><html><head><title>Banka</title></head><body><form>"
                                         "<input name=\"a\"><input name=\"b\"><button>Onayla</button>"
                                         "<button>İptal</button></form></body></html>";
    WebPageInfo page;
    page.file = "data.html";
    page.baseDir = dir;
    app.platform().natives->showWebPage(page, [](const std::string&) { return true; });
}

// Until the page's form is drawn and its window has the keyboard, or thirty seconds (the engine's first
// start): what is checked after it says which part did not happen.
void waitForTheDrawnPageWithTheKeyboard(WindowHarness& app)
{
    app.waitFor(
        [&] {
            QWidget* page = pageWindowBeside(app.window());
            return page && showsText(*page) && QApplication::activeWindow() == page && QApplication::focusWidget() &&
                   page->isAncestorOf(QApplication::focusWidget());
        },
        30000);
}

// The keyboard of someone who cannot see the page open: it is in the page's form, Tab walks the form and
// never the screen hidden behind it, and it comes back to the screen when the page closes.
TEST(BankPageWindow, TakesTheKeyboardAndKeepsTabInItsForm)
{
    auto app = openHomeWindow("3");
    QtWindow& window = app->window();
    window.activateWindow();
    app->settle();
    showBankForm(*app);
    waitForTheDrawnPageWithTheKeyboard(*app);
    QWidget* pageWindow = pageWindowBeside(window);
    ASSERT_NE(pageWindow, nullptr) << "the page has no window of its own";
    EXPECT_EQ(QApplication::activeWindow(), pageWindow) << "the page's window did not take the keyboard";
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(pageWindow->isAncestorOf(QApplication::focusWidget()))
        << "the keyboard is not in the page but in " << QApplication::focusWidget()->metaObject()->className();

    struct TabSpy : QObject {
        int tabs = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress) {
                const int k = static_cast<QKeyEvent*>(e)->key();
                tabs += k == Qt::Key_Tab || k == Qt::Key_Backtab;
            }
            return false;
        }
    } spy;
    window.installEventFilter(&spy);
    // Round the form more than once, both ways: past its last control it wraps inside the page.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(pageWindow->windowHandle(), Qt::Key_Tab);
        QTest::qWait(150);
    }
    QTest::keyClick(pageWindow->windowHandle(), Qt::Key_Tab, Qt::ShiftModifier);
    QTest::qWait(300);
    window.removeEventFilter(&spy);
    EXPECT_EQ(spy.tabs, 0) << "Tab reached the screen behind the page";
    EXPECT_TRUE(QApplication::focusWidget() && pageWindow->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(pageWindow->windowTitle(), "Banka") << "the page's window is named after the page";

    app->platform().natives->closeWebPage();
    app->settle();
    EXPECT_TRUE(app->waitFor([&] { return QApplication::activeWindow() == &window; }, 3000))
        << "the keyboard did not come back to the screen";
}

} // namespace
} // namespace kv::test
