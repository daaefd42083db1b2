// Alerts in the real window: a message taller than the screen scrolls, and its button stays in reach.
#include "tests/support/windowHarness.h"

#include "platform/platform.h"
#include "platform/qt/qtWindow.h"
#include "ui/photoPipeline.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::test {
namespace {

// What Qt warns of while the guard lives.
class QtWarnings {
public:
    // The pointer is set before the handler goes in, so the first message already has a vector to
    // land in. The handler that was there is kept for the destructor.
    QtWarnings() { s_seen = &m_seen, m_previous = qInstallMessageHandler(&QtWarnings::keep); }
    // The old handler goes back before the pointer is cleared, so nothing is written to a vector
    // that is going away. Since s_seen is shared, only one guard may live at a time: the end of an
    // inner one would leave an outer one without its list.
    ~QtWarnings() { qInstallMessageHandler(m_previous), s_seen = nullptr; }
    [[nodiscard]] const std::vector<std::string>& seen() const { return m_seen; }

private:
    // Qt takes a plain function here, not an object, which is why the list is reached through a
    // static pointer. Messages of every type are kept, and none is passed on to the previous
    // handler.
    static void keep(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (s_seen)
            s_seen->push_back(message.toStdString());
    }
    static inline std::vector<std::string>* s_seen = nullptr;
    std::vector<std::string> m_seen;
    QtMessageHandler m_previous = nullptr;
};

TEST(Alerts, TheTermsOfUseScrollInsideAnAlertThatFitsTheScreenAndCloses)
{
    WindowHarnessOptions options;
    options.handshake = loggedOut();
    WindowHarness app(options);
    app.start();
    ASSERT_TRUE(app.waitForScene("welcomePage"));
    app.click("kayitOlBtnEtkiAlan");
    ASSERT_TRUE(app.waitFor([&] { return app.find("kullanimSozlesmesiBtn") != nullptr; }));
    // The button can be found while its panel is still moving, so being there is not enough for a
    // click to hit it.
    ASSERT_TRUE(app.waitForStill()); // the register panel slides in
    app.click("kullanimSozlesmesiBtn");
    QDialog* dialog = nullptr;
    ASSERT_TRUE(app.waitFor([&] { return (dialog = app.openDialog()) != nullptr; }));
    // Guards the test itself: with a short text the height and scrolling checks below would prove
    // nothing.
    ASSERT_GT(app.platform().natives->openAlerts().at(0).message.size(), 4000u);

    const QRect screen = dialog->screen()->availableGeometry();
    // Whole-number arithmetic with one pixel of slack: on a screen with 1080 available, 1080 * 8 /
    // 10 is 864, so up to 865 passes.
    EXPECT_LE(dialog->frameGeometry().height(), screen.height() * 8 / 10 + 1) << "the alert is taller than the screen";
    const auto buttons = dialog->findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 1);
    QAbstractButton* ok = buttons.front();
    EXPECT_EQ(ok->text(), "Tamam");
    EXPECT_TRUE(ok->isVisible());
    EXPECT_TRUE(dialog->rect().contains(ok->geometry())) << "the button is outside its alert";
    ASSERT_NE(dialog->findChild<QScrollArea*>(), nullptr) << "the long message does not scroll";

    app.screenshot("terms-alert");
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(app.waitFor([&] { return app.platform().natives->openAlerts().empty() && !app.openDialog(); }));
}

TEST(Alerts, AShortMessageNeedsNoScrollingAndEscapeIsItsCancelButton)
{
    WindowHarnessOptions options;
    options.handshake = loggedOut();
    WindowHarness app(options);
    app.start();
    ASSERT_TRUE(app.waitForScene("welcomePage"));
    // Starts at 0, which is no button's number: buttons count from 1, so the waits below cannot
    // pass before a callback has run.
    int pressed = 0;
    app.platform().natives->showAlert("Hata", "Bu alanları boş bırakmayın", {"Tamam"}, [&](int i) { pressed = i; });
    QDialog* dialog = nullptr;
    ASSERT_TRUE(app.waitFor([&] { return (dialog = app.openDialog()) != nullptr; }));
    EXPECT_EQ(dialog->findChild<QScrollArea*>(), nullptr);
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(app.waitFor([&] { return pressed == 1; }));

    // A confirmation: Escape is its cancel button, wherever that stands.
    app.platform().natives->showAlert("Bilgi!", "Devam?", {"Tamam", "İptal"}, [&](int i) { pressed = i; });
    ASSERT_TRUE(app.waitFor([&] { return (dialog = app.openDialog()) != nullptr; }));
    QTest::keyClick(dialog, Qt::Key_Escape);
    // The variable still holds 1 from the first alert, so 2 can only come from the second button
    // of this one.
    ASSERT_TRUE(app.waitFor([&] { return pressed == 2; })) << "Escape did not cancel the confirmation";

    // Every button a real choice: Escape makes none of them.
    app.platform().natives->showAlert("Seç", "Nereden?", {"Kameradan", "Galeriden"}, [&](int i) { pressed = i; });
    ASSERT_TRUE(app.waitFor([&] { return (dialog = app.openDialog()) != nullptr; }));
    QTest::keyClick(dialog, Qt::Key_Escape);
    // Nothing is expected to happen, so there is no condition to wait for; the window is given
    // time to react and the alert must still be open.
    app.settle();
    EXPECT_EQ(app.platform().natives->openAlerts().size(), 1u) << "a choice is not made by Escape";
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

TEST(Alerts, TheHeadingIsLargerTheButtonsShowTheirWholeLabelsAndFourOfThemFitTheWindow)
{
    WindowHarnessOptions options;
    options.handshake = loggedOut();
    WindowHarness app(options);
    app.start();
    ASSERT_TRUE(app.waitForScene("welcomePage"));
    // Installed once the welcome page is up, so that messages from the start are not counted
    // against the alert.
    QtWarnings warnings;
    showMediaSourceChoice([](int) {});
    QDialog* dialog = nullptr;
    ASSERT_TRUE(app.waitFor([&] { return (dialog = app.openDialog()) != nullptr; }));
    app.settle();
    app.screenshot("media-alert");
    // Only messages that mention QFont fail the test; others are collected but ignored.
    for (const auto& w : warnings.seen())
        EXPECT_EQ(w.find("QFont"), std::string::npos) << "Qt warned: " << w;

    const QLabel* heading = nullptr;
    const QLabel* message = nullptr;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text() == "Medya Yükle")
            heading = label;
        if (label->text() == "Cevabınızı yükleyeceğiniz yeri seçin")
            message = label;
    }
    ASSERT_TRUE(heading && message);
    // QFontInfo tells the size really in use, in pixels, even where a font was set in points and
    // QFont itself would give -1.
    EXPECT_GT(QFontInfo(heading->font()).pixelSize(), QFontInfo(message->font()).pixelSize());

    EXPECT_LE(dialog->frameGeometry().width(), app.window().width()) << "the alert is wider than the window";
    const auto buttons = dialog->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 4);
    for (QPushButton* b : buttons) {
        // Each button gets the focus in turn, because the focus border takes room from the label
        // and a width that is enough without it may clip.
        b->setFocus(Qt::TabFocusReason);
        app.settle();
        // The label's advance, the padding of 18 on each side and a focus border of 2 on each side.
        const int needed = b->fontMetrics().horizontalAdvance(b->text()) + 2 * 18 + 2 * 2;
        // A label 100 pixels wide needs 100 + 36 + 4 = 140.
        EXPECT_GE(b->width(), needed) << b->text().toStdString() << " is clipped while focused";
        EXPECT_TRUE(dialog->rect().contains(b->geometry())) << b->text().toStdString() << " is outside its alert";
    }
}

} // namespace
} // namespace kv::test
