#pragma once
// promosyonSayfa: turns the 16-digit code of a prepaid scratch card into credits. Four boxes of four
// digits (`kod1`…`kod4`): a box keeps its first four characters and hands the keyboard to the next once
// full (the fourth closes it); a whole code pasted into any box fills all four. With the contract
// accepted, "Kod Kullan" sends the code joined by hyphens; an accepted code leads home after "Tamam".
// Leaving (back button, "Vazgeç", back key) asks first and returns to krediSayfa.

#include "app/requestKey.h"
#include "ui/appScreen.h"

#include <array>
#include <memory>

namespace kv {

struct ServiceAnswer;
class ContractSwitch;
struct EditEvent;

class PromosyonSayfa : public AppScreen {
public:
    static constexpr double kBoxHeight = 80;
    static constexpr double kBoxGap = 10;

    PromosyonSayfa();
    ~PromosyonSayfa() override;

    // Every way out asks first.
    void sahneGeriGit() override;
    void kodKullanBtn();

protected:
    void onCreate(Group& view, const nlohmann::json& params) override;
    void onWillHide() override;

private:
    void buildBoxes(Group& card, double top, double width);
    void boxEdited(std::size_t index, const EditEvent& e);
    [[nodiscard]] std::array<std::string, 4> boxTexts() const;

    std::array<NativeField*, 4> m_boxes{};
    std::unique_ptr<ContractSwitch> m_contract;
    Group* m_card = nullptr;
    // The same code sent again after a lost answer is the same redemption to the service: the person reads
    // that the credits came, not that the code was used before.
    std::shared_ptr<RequestKey> m_codeKey = std::make_shared<RequestKey>();
};

} // namespace kv
