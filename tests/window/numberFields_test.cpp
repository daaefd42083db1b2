// Fields with the number pad take digits only, typed or pasted, as a phone's number pad does.
#include "tests/support/windowHarness.h"

#include "platform/native/nativeField.h"
#include "platform/platform.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace kv::test {
namespace {

TEST(NumberFields, KeepOnlyTheDigitsOfWhatIsTypedOrPasted)
{
    WindowHarnessOptions options;
    options.handshake = loggedOut();
    WindowHarness app(options);
    app.start();
    ASSERT_TRUE(app.waitForScene("welcomePage"));
    auto* line = qobject_cast<QLineEdit*>(app.fieldWidget("telNoText"));
    ASSERT_NE(line, nullptr);
    app.clickAt(line->geometry().center());
    ASSERT_TRUE(app.waitFor([&] { return line->hasFocus(); }));

    QTest::keyClicks(line, "5a5-5 ");
    app.settle();
    EXPECT_EQ(app.field("telNoText")->text(), "555");
    EXPECT_EQ(line->text(), "555");

    QApplication::clipboard()->setText("(0)123 45-67ş");
    QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
    app.settle();
    EXPECT_EQ(app.field("telNoText")->text(), "55501234567");
    EXPECT_EQ(line->text().toStdString(), app.field("telNoText")->text());

    // The password beside it is not a number field: letters stay.
    auto* password = qobject_cast<QLineEdit*>(app.fieldWidget("sifreText"));
    ASSERT_NE(password, nullptr);
    app.clickAt(password->geometry().center());
    ASSERT_TRUE(app.waitFor([&] { return password->hasFocus(); }));
    QTest::keyClicks(password, "ab1");
    app.settle();
    EXPECT_EQ(app.field("sifreText")->text(), "ab1");
}

} // namespace
} // namespace kv::test
