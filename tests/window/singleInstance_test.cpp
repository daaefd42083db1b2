// One window per user: with the window open, a second start with a kovalen:// link (typed, or through
// xdg-open and the desktop entry) gives the link to that window and ends at once.
#include "tests/support/scriptedService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <limits>

namespace kv::test {
namespace {

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.answer("token", loggedOut());
        service.answer("class/list", nlohmann::json::array());
        QDir root(dir.path());
        for (const char* sub : {"data", "tmp", "runtime", "home"})
            root.mkpath(sub);
        QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        settings = root.filePath("settings.json");
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(nlohmann::json{{"apiUrl", service.apiUrl()},
                               {"consumerKey", "k"},
                               {"consumerSecret", "s"},
                               {"analyticsTrackingId", "UA-1"},
                               {"pushAppId", "p"},
                               {"pushSenderId", "1"}}
                    .dump()
                    .c_str());
        f.close();
        env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
        env.insert("HOME", root.filePath("home"));
        env.insert("XDG_DATA_HOME", root.filePath("home/.local/share"));
        env.insert("XDG_CONFIG_HOME", root.filePath("home/.config"));
        env.remove("XDG_DATA_DIRS");
    }

    void TearDown() override
    {
        if (window.state() != QProcess::NotRunning) {
            window.terminate();
            if (!window.waitForFinished(5000))
                window.kill();
        }
    }

    QStringList appArguments() const
    {
        QDir root(dir.path());
        return {"--settings", settings, "--data-dir", root.filePath("data"), "--temp-dir", root.filePath("tmp")};
    }

    void startWindow()
    {
        window.setProcessEnvironment(env);
        window.setProcessChannelMode(QProcess::SeparateChannels);
        window.start(KV_KOVALEN_EXE, appArguments() << "--verbose");
        ASSERT_TRUE(window.waitForStarted());
        ASSERT_TRUE(waitForWindowLine("HTTP GET /api/class/list")) << "the window never showed the welcome screen:\n"
                                                                   << windowConsole.toStdString();
    }

    // Reads the window's console until the line has come `times` times (or a generous limit passed).
    bool waitForWindowLine(const QByteArray& line, int times = 1)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            windowConsole += window.readAllStandardError();
            if (windowConsole.count(line) >= times)
                return true;
            window.waitForReadyRead(100);
        }
        return false;
    }

    ScriptedService service;
    QTemporaryDir dir;
    QString settings;
    QProcessEnvironment env;
    QProcess window;
    QByteArray windowConsole;
};

TEST_F(SingleInstance, ASecondStartHandsItsLinkToTheOpenWindowAndEndsAtOnce)
{
    startWindow();
    // The first later start carries the link; the others carry nothing and only bring the window forward.
    // Each must end at once; the quickest within 200 ms, so that one busy moment of a loaded machine
    // cannot fail the test while a start that is slow every time still does.
    qint64 quickest = std::numeric_limits<qint64>::max();
    for (int start = 0; start < 5; ++start) {
        QProcess second;
        second.setProcessEnvironment(env);
        QStringList arguments = appArguments();
        if (start == 0)
            arguments << "kovalen://reset?12345,5551234567";
        QElapsedTimer clock;
        clock.start();
        second.start(KV_KOVALEN_EXE, arguments);
        ASSERT_TRUE(second.waitForFinished(10000));
        quickest = std::min(quickest, clock.elapsed());
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
        if (start == 0)
            EXPECT_TRUE(waitForWindowLine("analytics: screen /yeniSifreGir"))
                << "the window did not open the new-password panel";
    }
    EXPECT_LT(quickest, 200) << "the quickest of five second starts took " << quickest << " ms";
    std::cerr << "[ quickest second start: " << quickest << " ms ]\n";
    EXPECT_EQ(window.state(), QProcess::Running);
}

TEST_F(SingleInstance, XdgOpenReachesTheWindowThroughTheDesktopEntry)
{
    if (QStandardPaths::findExecutable("xdg-open").isEmpty() || QStandardPaths::findExecutable("xdg-mime").isEmpty())
        GTEST_SKIP() << "xdg-utils is not installed (scripts/setup installs it)";
    startWindow();
    // The entry as scripts/install-desktop writes it, its Exec pointing at a launcher with this test's folders.
    QDir root(dir.path());
    const QString launcher = root.filePath("home/kovalen-here");
    {
        QFile f(launcher);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\nexec '" + QString(KV_KOVALEN_EXE) + "' '" + appArguments().join("' '") + "' \"$@\"\n")
                    .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcess install;
    QProcessEnvironment installEnv = env;
    installEnv.insert("PATH", env.value("PATH"));
    install.setProcessEnvironment(installEnv);
    install.start(KV_INSTALL_DESKTOP, {KV_BUILD_DIR});
    ASSERT_TRUE(install.waitForFinished(20000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    const QString entry = root.filePath("home/.local/share/applications/kovalen.desktop");
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    ASSERT_TRUE(text.contains("MimeType=x-scheme-handler/kovalen;"));
    text.replace(QRegularExpression("^Exec=.*$", QRegularExpression::MultilineOption), "Exec=" + launcher + " %u");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
    f.close();

    QProcess open;
    QProcessEnvironment openEnv = env;
    // xdg-open looks up the handlers of link schemes only for a graphical session; the window itself
    // stays offscreen.
    if (!openEnv.contains("DISPLAY") && !openEnv.contains("WAYLAND_DISPLAY"))
        openEnv.insert("DISPLAY", ":0");
    open.setProcessEnvironment(openEnv);
    open.start("xdg-open", {"kovalen://reset?54321,5551234567"});
    ASSERT_TRUE(open.waitForFinished(20000));
    EXPECT_EQ(open.exitCode(), 0) << open.readAllStandardError().toStdString();
    EXPECT_TRUE(waitForWindowLine("analytics: screen /yeniSifreGir")) << "the link did not reach the open window";
}

} // namespace
} // namespace kv::test
