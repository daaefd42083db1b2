// A long name from the service stays readable and inside its room on the home card and in the menu.
#include "tests/screens/home/homeFixture.h"

#include "platform/display/shapes.h"
#include "platform/display/textFit.h"
#include "screens/home/dashboardCard.h"
#include "screens/home/homeScreen.h"

namespace kv::test {
namespace {

const std::string kLongName = "Ayşegül Nurhayat Kılıçarslan-Büyükdoğanoğulları"; // 47 characters

TEST(LongNames, StayReadableAndInsideTheCardAndTheMenuHeader)
{
    // Both roles get the long name, since each has a home of its own. The short name makes sure
    // that fitting does not cut what already fits.
    struct Case {
        std::string role;
        std::string name;
        bool cut;
    } cases[] = {{"3", kLongName, true}, {"2", kLongName, true}, {"3", "Ayşe Yılmaz", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role + " " + c.name);
        auto app = startHome(c.role, {}, [&](nlohmann::json& user) { user["nameSurname"] = c.name; });
        // The cast gives null both when the id is missing and when the object is of another type,
        // so one check covers both.
        auto* card = dynamic_cast<DashboardCard*>(app->platform().stage->findById("profilGroup"));
        ASSERT_NE(card, nullptr);
        TextObject& onCard = card->valueText();
        // Shrinking stops at 60% of the card's normal size; the tiny allowance absorbs
        // floating-point rounding.
        EXPECT_GE(onCard.style().size, 0.6 * DashboardCard::kValueFontSize - 1e-6) << "shrunk past readable";
        EXPECT_LE(onCard.width(), HomeScreen::kNameMaxWidth + 0.5);
        EXPECT_TRUE(textFits(onCard, {.maxWidth = HomeScreen::kNameMaxWidth, .maxLines = 1}));
        // A name still too wide at the smallest size is shortened and ends in an ellipsis.
        EXPECT_EQ(onCard.text().ends_with("…"), c.cut) << onCard.text();
        if (!c.cut)
            EXPECT_EQ(onCard.text(), c.name);

        auto* inMenu = dynamic_cast<TextObject*>(app->platform().stage->findById("yanMenuAdSoyad"));
        ASSERT_NE(inMenu, nullptr);
        // The menu starts from 26, so the smallest size allowed is 15.6, and the name may take two
        // lines of 200.
        EXPECT_GE(inMenu->style().size, 0.6 * 26 - 1e-6);
        EXPECT_TRUE(textFits(*inMenu, {.maxWidth = 200, .maxLines = 2})) << inMenu->text();
        DisplayObject* first = app->platform().stage->findById("anaSayfaBtn");
        ASSERT_NE(first, nullptr);
        EXPECT_LT(inMenu->contentBounds().y + inMenu->contentBounds().height, first->contentBounds().y)
            << "the name runs over the first entry";
    }
}

} // namespace
} // namespace kv::test
