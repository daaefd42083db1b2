#pragma once
// odemeSayfa: buys one credit package with a payment card. The package picture, then the card form
// (cardForm.h); a valid form goes to credit/package/buy/<creditPackageID>, whose answer is the bank's
// verification page. It is written to data.html in the temporary directory (readable by the user only,
// removed when the screen is left) and shown full screen over a layer that takes every touch. The page's
// navigations decide: "zorvex:close" or a failed load return to the filled form, "zorvex:success" leads
// home. When the sign-in record lacks the identity number or the city, the "Eksik Profil Bilgileri"
// panel (eksikProfilPanel.h) covers everything first.
//
// Leaving (back button, "Vazgeç", back key) asks first. The back key while the bank page is open closes
// the page and returns to the form, as the page's own "İptal" would; leaving the screen by any way closes
// the page.

#include "ui/appScreen.h"

#include <memory>
#include <nlohmann/json.hpp>

namespace kv {

class CardForm;
class EksikProfilPanel;
class ScrollView;
struct CardFormInput;
struct PickerRequest;
struct ServiceAnswer;

class OdemeSayfa : public AppScreen {
public:
    // Larger answers are not a bank page: they are refused rather than written to disk.
    static constexpr std::size_t kMaxBankPageBytes = 1 << 20;
    static constexpr const char* kBankPageFile = "data.html";
    // Told after the bank confirmed a payment when the service sent no message of its own.
    static constexpr const char* kPaidFallbackMessage = "Ödemeniz onaylandı.";

    OdemeSayfa();
    ~OdemeSayfa() override;

    void sahneGeriGit() override;
    void pickerHide() override;
    void pickerReturn() override;

    [[nodiscard]] bool isBankPageOpen() const { return m_touchLayer != nullptr; }

protected:
    void onCreate(Group& view, const nlohmann::json& params) override;
    void backKeyAction() override;
    void onWillHide() override;
    void onDestroy() override;

private:
    void pictureReady(const std::optional<std::string>& path);
    void buildForm(double top);
    void openPicker(const PickerRequest& request);
    void pay(const CardFormInput& form);
    void onBought(const ServiceAnswer& answer);
    void openBankPage();
    bool bankNavigationAsked(const std::string& url);
    void closeBankPage();
    void confirmLeaving();
    void leaveCleanly();

    nlohmann::json m_packageID;
    Group* m_view = nullptr;
    Group* m_formLayer = nullptr;
    Group* m_panelLayer = nullptr;
    double m_headerHeight = 0;
    ScrollView* m_scroll = nullptr;
    std::unique_ptr<CardForm> m_form;
    std::unique_ptr<EksikProfilPanel> m_panel;
    DisplayObject* m_touchLayer = nullptr;
    bool m_pickerOpen = false;
    std::string m_paidMessage; // what the service said with the bank page, told once the bank confirms
};

} // namespace kv
