// The bank page opens inside the window that is there: the window is not made again for it (a new
// window id, a jump to another place on the screen), and WebEngine writes nothing of its own set-up.
#include "tests/window/windowFixture.h"

#include "platform/native/natives.h"
#include "platform/platform.h"
#include "platform/qt/qtWindow.h"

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
    // Long enough for the engine to start and the page's renderer to draw it.
    QTest::qWait(4000);
    app->screenshot("bank-page");
    qInstallMessageHandler(previous);
    g_messages = nullptr;

    EXPECT_EQ(window.winId(), before) << "the window was made again";
    EXPECT_EQ(window.windowHandle(), handleBefore);
    EXPECT_EQ(window.geometry(), placeBefore);
    for (const auto& m : messages)
        EXPECT_EQ(m.find("webenginecontext"), std::string::npos) << m;
    app->platform().natives->closeWebPage();
    app->settle();
}

} // namespace
} // namespace kv::test
