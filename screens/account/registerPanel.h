#pragma once
// The registration panel: name, phone, class (chosen in the picker), password twice and the terms
// switch; a successful registration leads to the SMS confirmation.

#include "platform/display/textFit.h"
#include "screens/account/welcomePanel.h"
#include "screens/account/welcomeState.h"

#include <nlohmann/json.hpp>

namespace kv {

struct ServiceAnswer;
class ImageObject;

class RegisterPanel : public WelcomePanel {
public:
    static constexpr const char* kNameLabel = "AD SOYAD";
    static constexpr const char* kPhoneLabel = "GSM NO";
    static constexpr const char* kClassLabel = "SINIF";
    static constexpr const char* kPasswordLabel = "ŞİFRE";
    static constexpr const char* kPasswordAgainLabel = "ŞİFRE TEKRAR";
    static constexpr const char* kTermsLine = "KULLANIM SÖZLEŞMESİ";

    RegisterPanel(Group& parent, double width, double top, WelcomeHost& host, std::string termsText);

    void registerBtn();
    // The class field was touched: no keyboard, the picker instead.
    void sinifSecText();
    // Picker hooks, forwarded by the welcome screen.
    void pickerHide();

    // The five inputs (four native fields and the class text), faded while the picker is up.
    void fadeInputs(double alpha, double ms, bool hideWhenDone);

private:
    void setTermsAccepted(bool on);

    WelcomeHost& m_host;
    std::string m_termsText;
    NativeField* m_adSoyad = nullptr;
    NativeField* m_gsmNo = nullptr;
    NativeField* m_sifre = nullptr;
    NativeField* m_sifre2 = nullptr;
    Group* m_sinifGroup = nullptr;
    TextObject* m_sinifText = nullptr;
    TextFit m_sinifFit;
    nlohmann::json m_sinifSecimID; // secimID of the class field; null until a class was chosen
    ImageObject* m_termsImage = nullptr;
    bool m_termsAccepted = false;
};

} // namespace kv
