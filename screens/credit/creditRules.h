#pragma once
// The rules of the credit screens that depend on nothing but their inputs: the payment form's checks and
// expiry lists, what a bank page navigation means, and the prepaid code boxes.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

inline constexpr const char* kMissingIntro = "Bu alanları boş bırakmayın";

// --- card payment ---

struct CardFormInput {
    std::string holder, number, cvc;
    std::string month = "AY", year = "YIL"; // the box texts
    bool contractAccepted = false;
};

// "Bu alanları boş bırakmayın" and one line per missing item in the form's order, or nothing when the
// form may be sent. No other check is made on card data: the bank judges them.
[[nodiscard]] std::optional<std::string> cardFormProblems(const CardFormInput& form);

// "01" ... "12".
[[nodiscard]] std::vector<std::string> expiryMonths();
// The sixteen years from currentYear to currentYear + 15, ascending.
[[nodiscard]] std::vector<std::string> expiryYears(int currentYear);

enum class BankNavigation {
    Allow,       // the bank's own pages load inside the page
    BackToForm,  // "zorvex:close": the page closes, the form keeps its values
    PaymentDone, // "zorvex:success" (also together with "zorvex:close"): the page closes, home follows
};

// What a navigation the bank page asks for means; the markers count anywhere in the URL.
[[nodiscard]] BankNavigation bankNavigation(std::string_view url);

// --- prepaid code ---

inline constexpr std::size_t kCodeBoxLength = 4;

// The first four characters (UTF-8 characters, never half of one).
[[nodiscard]] std::string cutCodeBox(std::string_view text);
// Exactly four characters: the keyboard moves on.
[[nodiscard]] bool isCodeBoxFull(std::string_view text);
// A pasted text that is a whole code: 16 digits, with or without hyphens or blanks between them (blanks
// and line ends around it are ignored).
// The four groups of four, or nothing for anything else.
[[nodiscard]] std::optional<std::array<std::string, 4>> wholeCode(std::string_view pasted);
// The alert text for an incomplete code or a missing acceptance, or nothing when it may be sent.
[[nodiscard]] std::optional<std::string> prepaidProblems(const std::array<std::string, 4>& boxes,
                                                         bool contractAccepted);
// The boxes joined by "-", as sent.
[[nodiscard]] std::string joinCode(const std::array<std::string, 4>& boxes);

} // namespace kv
