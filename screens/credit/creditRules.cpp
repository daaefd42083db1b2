/*
 * Checks and reshapes what the user types or the bank page asks for, as functions that keep no
 * state between calls. The two problem functions share one convention: a ready alert text means
 * stop, nullopt means go on. For the prepaid code, wholeCode splits a pasted text into four boxes,
 * cutCodeBox and isCodeBoxFull handle one box, and joinCode puts the four back together.
 */
#include "screens/credit/creditRules.h"

#include <cstdio>

namespace kv {

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "ş", two bytes long,
// counts as one.
std::size_t utf8Length(std::string_view text)
{
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

} // namespace

std::optional<std::string> cardFormProblems(const CardFormInput& form)
{
    std::string text = kMissingIntro;
    const std::size_t intro = text.size();
    const auto check = [&text](bool missing, const char* line) {
        if (missing)
            text += std::string("\n") + line;
    };
    check(form.holder.empty(), "- Ad Soyad");
    check(form.number.empty(), "- Kredi Kartı Numarası");
    check(form.cvc.empty(), "- Cvc");
    // The box still showing its initial text counts as missing, so this literal must stay equal to
    // the default in CardFormInput.
    check(form.month == "AY", "- Ay");
    check(form.year == "YIL", "- Yıl");
    check(!form.contractAccepted, "- Kullanım Sözleşmesi");
    if (text.size() == intro)
        return std::nullopt;
    return text;
}

std::vector<std::string> expiryMonths()
{
    std::vector<std::string> months;
    for (int m = 1; m <= 12; ++m) {
        char text[3];
        std::snprintf(text, sizeof text, "%02d", m);
        months.emplace_back(text);
    }
    return months;
}

std::vector<std::string> expiryYears(int currentYear)
{
    std::vector<std::string> years;
    for (int y = currentYear; y <= currentYear + 15; ++y)
        years.push_back(std::to_string(y));
    return years;
}

BankNavigation bankNavigation(std::string_view url)
{
    // Both markers: the close step runs, then the success step, which leads home.
    if (url.find("zorvex:success") != std::string_view::npos)
        return BankNavigation::PaymentDone;
    if (url.find("zorvex:close") != std::string_view::npos)
        return BankNavigation::BackToForm;
    return BankNavigation::Allow;
}

std::string cutCodeBox(std::string_view text)
{
    std::size_t chars = 0, end = 0;
    for (; end < text.size(); ++end) {
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80) {
            // Stops at the first byte of a fifth character, not after the fourth's first byte, so
            // the fourth keeps its continuation bytes: "abcde" ends at 4, "şşşşş" at 8.
            if (chars == kCodeBoxLength)
                break;
            ++chars;
        }
    }
    return std::string(text.substr(0, end));
}

bool isCodeBoxFull(std::string_view text)
{
    return utf8Length(text) == kCodeBoxLength;
}

std::optional<std::array<std::string, 4>> wholeCode(std::string_view pasted)
{
    // What a copy from a message or a page brings along around the code.
    const auto first = pasted.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return std::nullopt;
    pasted = pasted.substr(first, pasted.find_last_not_of(" \t\r\n") - first + 1);
    std::string digits;
    for (char c : pasted) {
        if (c >= '0' && c <= '9')
            digits += c;
        else if (c != '-' && c != ' ')
            return std::nullopt;
    }
    // Trimming has removed blanks at the ends but not hyphens, so those are refused here;
    // "1234-5678-9012-3456" leaves 16 digits and passes, 15 or 17 digits do not.
    if (digits.size() != 16 || pasted.front() == '-' || pasted.back() == '-')
        return std::nullopt;
    return std::array<std::string, 4>{digits.substr(0, 4), digits.substr(4, 4), digits.substr(8, 4),
                                      digits.substr(12, 4)};
}

std::optional<std::string> prepaidProblems(const std::array<std::string, 4>& boxes, bool contractAccepted)
{
    std::string text = kMissingIntro;
    bool any = false;
    for (const auto& box : boxes)
        if (utf8Length(box) < kCodeBoxLength) {
            text += "\n- Promosyon kodunu eksiksiz girin";
            any = true;
            // One line is enough however many boxes are short.
            break;
        }
    if (!contractAccepted) {
        text += "\n- Kullanım Sözleşmesi";
        any = true;
    }
    if (!any)
        return std::nullopt;
    return text;
}

std::string joinCode(const std::array<std::string, 4>& boxes)
{
    return boxes[0] + "-" + boxes[1] + "-" + boxes[2] + "-" + boxes[3];
}

} // namespace kv
