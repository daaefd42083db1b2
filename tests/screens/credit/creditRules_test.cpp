/*
 * Checks the rules behind the payment and prepaid-code forms as plain functions, with no app or
 * service running. The problem checks return nothing when a form may be sent, and otherwise one
 * alert text listing what is missing in the order of the form. The remaining functions supply the
 * expiry choices, interpret the bank page's address, and cut, recognise and join prepaid codes.
 */
#include "screens/credit/creditRules.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(CardForm, MissingItemsAreListedInTheFormsOrder)
{
    const CardFormInput full{"Elif Yıldız", "4111111111111111", "123", "12", "2030", true};
    // An alert of nullopt means the form may be sent. In the "number and year" row the year holds
    // "YIL", the label of an unpicked list, which has to count as missing.
    struct Case {
        const char* name;
        CardFormInput form;
        std::optional<std::string> alert;
    } cases[] = {
        {"all empty, contract off",
         {},
         "Bu alanları boş bırakmayın\n- Ad Soyad\n- Kredi Kartı Numarası\n- Cvc\n- Ay\n- Yıl\n- Kullanım Sözleşmesi"},
        {"complete", full, std::nullopt},
        {"only the contract",
         {full.holder, full.number, full.cvc, full.month, full.year, false},
         "Bu alanları boş bırakmayın\n- Kullanım Sözleşmesi"},
        {"number and year",
         {full.holder, "", full.cvc, full.month, "YIL", true},
         "Bu alanları boş bırakmayın\n- Kredi Kartı Numarası\n- Yıl"},
        // The form checks presence only: a short number, letters or a past date are the bank's to refuse.
        {"nonsense is sent", {"x", "12", "9", "01", "2026", true}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cardFormProblems(c.form), c.alert) << c.name;
}

TEST(CardForm, ExpiryListsStartAtTheCurrentYearAndRunSixteenYears)
{
    // The current year is included, so sixteen entries from 2026 end at 2041, not 2042.
    const auto years = expiryYears(2026);
    ASSERT_EQ(years.size(), 16u);
    EXPECT_EQ(years.front(), "2026");
    EXPECT_EQ(years.back(), "2041");
    const auto months = expiryMonths();
    ASSERT_EQ(months.size(), 12u);
    EXPECT_EQ(months.front(), "01");
    // Months below ten carry a leading zero.
    EXPECT_EQ(months[8], "09");
    EXPECT_EQ(months.back(), "12");
}

TEST(BankPage, MarkersAnywhereInTheUrlDecide)
{
    // The marker may stand anywhere in the address, but its colon is required: "zorvex-close" is
    // ordinary navigation. When both markers occur, success wins even though close comes first.
    struct Case {
        const char* url;
        BankNavigation meaning;
    } cases[] = {
        {"zorvex:close", BankNavigation::BackToForm},
        {"http://127.0.0.1:8080/bank/result/zorvex:close", BankNavigation::BackToForm},
        {"http://bank.example/result/zorvex:success?x=1", BankNavigation::PaymentDone},
        {"zorvex:close/zorvex:success", BankNavigation::PaymentDone},
        {"https://bank.example/3d/acs", BankNavigation::Allow},
        {"https://bank.example/zorvex-close", BankNavigation::Allow},
        {"", BankNavigation::Allow},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bankNavigation(c.url), c.meaning) << c.url;
}

TEST(PrepaidCode, BoxesKeepFourCharactersNeverHalfALetter)
{
    // The limit counts letters, not bytes: "ğüşi" is kept whole although it takes seven bytes. A
    // four-byte limit would leave only two of its letters.
    struct Case {
        const char* typed;
        const char* kept;
    } cases[] = {{"", ""}, {"123", "123"}, {"1234", "1234"}, {"123456", "1234"}, {"ğüşiö", "ğüşi"}, {"12ş45", "12ş4"}};
    for (const auto& c : cases)
        EXPECT_EQ(cutCodeBox(c.typed), c.kept) << c.typed;
}

TEST(PrepaidCode, AWholeCodeIsRecognisedWithOrWithoutSeparators)
{
    const std::array<std::string, 4> code{"1507", "3738", "4219", "9208"};
    // Spaces, hyphens and a newline are skipped, even in the middle of a group, as long as sixteen
    // digits remain.
    for (const char* pasted : {"1507373842199208", "1507-3738-4219-9208", "1507 3738 4219 9208",
                               " 1507-3738-4219-9208\n", "15 07-37 38-4219 9208"})
        EXPECT_EQ(wholeCode(pasted), code) << pasted;
    // Refused are 15 or 17 digits, a letter, a slash as separator and a hyphen before the first
    // digit, although a leading space is accepted above.
    for (const char* pasted : {"150737384219920", "15073738421992081", "1507-3738-4219-920a", "-1507-3738-4219-9208",
                               "1507/3738/4219/9208", "", "123456"})
        EXPECT_EQ(wholeCode(pasted), std::nullopt) << pasted;
}

TEST(PrepaidCode, ValidationAndTheCodeAsSent)
{
    const std::array<std::string, 4> full{"1507", "3738", "4219", "9208"};
    EXPECT_EQ(prepaidProblems(full, true), std::nullopt);
    // One box that is a character short makes the whole code incomplete.
    EXPECT_EQ(prepaidProblems({"1507", "3738", "4219", "920"}, true),
              "Bu alanları boş bırakmayın\n- Promosyon kodunu eksiksiz girin");
    EXPECT_EQ(prepaidProblems(full, false), "Bu alanları boş bırakmayın\n- Kullanım Sözleşmesi");
    EXPECT_EQ(prepaidProblems({}, false),
              "Bu alanları boş bırakmayın\n- Promosyon kodunu eksiksiz girin\n- Kullanım Sözleşmesi");
    // The code is sent with hyphens between the boxes, whichever way it was pasted.
    EXPECT_EQ(joinCode(full), "1507-3738-4219-9208");
}

} // namespace
} // namespace kv
