#pragma once
// The city row, shared by the profile screen and the payment screen's profile step: a framed box (id
// `sehirSecGroup`) with the city label at its left and images/sinificon.png at its right. The label shows
// the stored city name, or "Şehir Seç" when there is none; the chosen identifier starts as "" either way.
// The row loads the city list itself (ui/cityList.h); while county/list is out, the loading spinner at
// 0.4 stands in place of the icon (and stays after a network error).
//
// A released tap records "sehirSecGroup"; with the list still empty it shows the "Uyarı" alert
// "Şehirler henüz yüklenmedi lütfen tekrar deneyin", otherwise it hands the host a ready picker request
// (title "Şehir Seçin", the label as target). The host opens the picker (its overlay-open flag, its
// native fields) and, in its pickerHide, calls takePickerChoice().
//
//     CityRow city(group, {.x = 40, .y = 300, .width = 560, .height = 80,
//                          .storedName = textOf(objectOf(userInfo, "county"), "name"),
//                          .openPicker = [this](const PickerRequest& r) { openCityPicker(r); }});
//     void Screen::pickerHide() { city.takePickerChoice(); }
//     postForm(..., {{"countyID", idText(city.selectedID())}});

#include "platform/core/lifeGuard.h"
#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/display/textFit.h"
#include "ui/cityList.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kv {

struct PickerRequest;

struct CityRowOptions {
    double x = 0, y = 0; // top-left corner of the row in the parent group
    double width = 560, height = 80;
    std::string storedName;          // userInfo.county.name; "" shows the label
    bool framed = true;              // a light framed box behind the row; false for hosts that draw their own
    std::optional<TextStyle> font{}; // the label's font; Roboto-Light 32 by default
    std::function<void(const PickerRequest&)> openPicker; // a tap with a loaded list
    bool loadNow = true;                                  // false: the host calls loadCities() itself
};

class CityRow {
public:
    static constexpr const char* kLabel = "Şehir Seç";
    static constexpr const char* kPickerTitle = "Şehir Seçin";
    static constexpr const char* kNotLoaded = "Şehirler henüz yüklenmedi lütfen tekrar deneyin";

    CityRow(Group& parent, CityRowOptions options);
    ~CityRow();
    CityRow(const CityRow&) = delete;
    CityRow& operator=(const CityRow&) = delete;

    // Takes the list from sehirler.json or asks county/list (spinner in place of the icon meanwhile).
    void loadCities();
    // The row's released-tap action (also what a tap on the row does).
    void sehirSecGroup();
    // The picker's choice, when it was made for this row's label: label text and identifier take it.
    // Returns whether they did.
    bool takePickerChoice();

    [[nodiscard]] const CityList& cities() const { return m_cities; }
    [[nodiscard]] bool isLoading() const { return m_spinner != nullptr; }
    // Still shows "Şehir Seç".
    [[nodiscard]] bool isUnchosen() const;
    // The chosen city's countyID; "" until a choice was made.
    [[nodiscard]] const nlohmann::json& selectedID() const { return m_selectedID; }
    // What the row shows, whole: the stored or chosen city's name, or "Şehir Seç".
    [[nodiscard]] std::string labelText() const;
    [[nodiscard]] TextObject& label() const { return *m_label; }
    [[nodiscard]] Group& root() const { return *m_root; }

    void setVisible(bool visible);
    void removeListeners();

private:
    void citiesArrived(CityList cities);
    [[nodiscard]] double labelWidth() const;
    [[nodiscard]] TextFit labelFit() const;

    CityRowOptions m_options;
    Group* m_root = nullptr;
    TextObject* m_label = nullptr;
    std::string m_shown; // the label's whole text: a long name is shown cut
    ImageObject* m_icon = nullptr;
    DisplayObject* m_spinner = nullptr;
    CityList m_cities;
    nlohmann::json m_selectedID = "";
    LifeGuard m_life;
};

} // namespace kv
