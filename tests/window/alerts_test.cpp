// Alerts in the real window: a message taller than the screen scrolls, and its button stays in reach.
#include "tests/support/windowHarness.h"

#include "platform/platform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace kv::test {
namespace {

TEST(Alerts, TheTermsOfUseScrollInsideAnAlertThatFitsTheScreenAndCloses)
{
    WindowHarnessOptions options;
    options.handshake = loggedOut();
    WindowHarness app(options);
    app.start();
    ASSERT_TRUE(app.waitForScene("welcomePage"));
    app.click("kayitOlBtnEtkiAlan");
    ASSERT_TRUE(app.waitFor([&] { return app.find("kullanimSozlesmesiBtn") != nullptr; }));
    QTest::qWait(700); // the register panel slides in
    app.click("kullanimSozlesmesiBtn");
    QDialog* dialog = nullptr;
    ASSERT_TRUE(app.waitFor([&] { return (dialog = app.openDialog()) != nullptr; }));
    ASSERT_GT(app.platform().natives->openAlerts().at(0).message.size(), 4000u);

    const QRect screen = dialog->screen()->availableGeometry();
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
    ASSERT_TRUE(app.waitFor([&] { return pressed == 2; })) << "Escape did not cancel the confirmation";

    // Every button a real choice: Escape makes none of them.
    app.platform().natives->showAlert("Seç", "Nereden?", {"Kameradan", "Galeriden"}, [&](int i) { pressed = i; });
    ASSERT_TRUE(app.waitFor([&] { return (dialog = app.openDialog()) != nullptr; }));
    QTest::keyClick(dialog, Qt::Key_Escape);
    app.settle();
    EXPECT_EQ(app.platform().natives->openAlerts().size(), 1u) << "a choice is not made by Escape";
}

} // namespace
} // namespace kv::test
