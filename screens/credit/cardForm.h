#pragma once
// The card form of the payment screen, on a white card in a scroll view: holder, card number, expiry
// month and year (boxes that open the picker), security code, the contract switch, "Ödeme Yap" and
// "Vazgeç". Each text entry is a native field behind its mirror text: native fields are drawn above
// everything and do not follow a scroll view, so a field shows only while it is being edited. Card data
// stay in the fields: the trail gets only the action names, nothing is written anywhere.

#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "screens/credit/creditRules.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace kv {

class ContractSwitch;
class GeciciPair;
class NativeField;
class ScrollView;
struct PickerRequest;

struct CardFormHost {
    std::function<void(const PickerRequest&)> openPicker; // month or year box tapped
    std::function<void()> closePicker;                    // the security code starts being edited
    std::function<void(const CardFormInput&)> pay;        // a complete form
    std::function<void()> vazgec;
};

class CardForm {
public:
    // Builds the form into `scroll`'s content from y = top on.
    CardForm(ScrollView& scroll, double top, CardFormHost host);
    ~CardForm();
    CardForm(const CardForm&) = delete;
    CardForm& operator=(const CardForm&) = delete;

    // The picker's choice when it was made for the month or the year box.
    void takePickerChoice();
    // Every field hidden, every mirror shown, the keyboard closed (the scroll view moved, the card touched).
    void showMirrors();
    void removeListeners();

    [[nodiscard]] CardFormInput input() const;
    [[nodiscard]] double height() const { return m_height; }

private:
    void buildEntry(std::size_t index, Group& card, double y, double width);
    void buildExpiry(Group& card, double y, double width);
    void odemeBtn();

    ScrollView& m_scroll;
    CardFormHost m_host;
    std::array<NativeField*, 3> m_fields{};
    std::array<TextObject*, 3> m_mirrors{};
    std::array<std::unique_ptr<GeciciPair>, 3> m_pairs;
    TextObject* m_month = nullptr;
    TextObject* m_year = nullptr;
    std::unique_ptr<ContractSwitch> m_contract;
    double m_height = 0;
};

} // namespace kv
