#pragma once
// profileEditPage: the signed-in user's profile card. The phone number is shown locked; the name and the
// identity number are display texts that open their fields when tapped; class (students only), city and
// gender are chosen in the picker; "Şifre Değiştir" opens the password dialog. "Güncelle" sends
// user/profile/change and, once the service accepted it, stores the new values in the user record and
// userData.json and returns to the home of the role.
//
// The city and gender identifiers sent are "" unless chosen in this visit; the class starts as the
// stored one. The class list is asked at every build, the city list comes from sehirler.json once it
// exists.

#include "ui/appScreen.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace kv {

class CityRow;
class DisplayObject;
class ImageObject;
class TextObject;
class FieldPairRow;
class IdentityRow;
class Pressable;
struct PickerRequest;
struct ServiceAnswer;

class ProfileEditPage : public AppScreen {
public:
    static constexpr const char* kNameLabel = "Ad Soyad";
    static constexpr const char* kGenderLabel = "Cinsiyet";
    static constexpr std::size_t kNameLimit = 35;

    ProfileEditPage();
    ~ProfileEditPage() override;

    void sahneGeriGit() override;
    void pickerHide() override;
    void pickerReturn() override;
    void sifreDegitirPopupReturn() override;

protected:
    void onCreate(Group& view, const nlohmann::json& params) override;
    void onWillHide() override;
    void backKeyAction() override;

private:
    void buildHeading(Group& view, double top);
    Pressable* addChoiceRow(Group& parent, const std::string& id, double y, const std::string& text,
                            TextObject** label);
    void loadClasses();
    void openPicker(const PickerRequest& request);
    void sinifSecGroup();
    void cinsiyetSecGroup();
    void sifreDegistirBtn();
    void guncelleBtn();
    void onSaved(const ServiceAnswer& answer);
    void showFields();
    void showTexts();
    void removeListeners();
    void goHome();

    bool m_student = false;
    std::unique_ptr<FieldPairRow> m_name;
    std::unique_ptr<IdentityRow> m_tc;
    std::unique_ptr<CityRow> m_city;
    TextObject* m_classText = nullptr;
    std::string m_className; // whole: the row shows a long one cut
    ImageObject* m_classIcon = nullptr;
    DisplayObject* m_classSpinner = nullptr;
    nlohmann::json m_classID = "";
    std::vector<std::string> m_classLabels;
    nlohmann::json m_classIDs = nlohmann::json::array();
    TextObject* m_genderText = nullptr;
    std::string m_genderName; // whole, as m_className
    nlohmann::json m_genderID = "";
    std::vector<Pressable*> m_rows;
};

} // namespace kv
