/*
 * Draws a tappable row for choosing a city and holds the list, the shown name and the chosen
 * identifier. The constructor builds box, label and icon; loadCities() then leads to
 * citiesArrived(), either at once or when the service answers. A tap goes through sehirSecGroup()
 * to the host's picker, and the host brings the result back with takePickerChoice(), which reads
 * it from the shared globals.
 */
#include "ui/cityRow.h"

#include "app/globals.h"
#include "app/userActions.h"
#include "platform/display/touch.h"
#include "platform/platform.h"
#include "ui/loadingSpinner.h"
#include "ui/palette.h"
#include "ui/pickerDialog.h"
#include "ui/typography.h"

namespace kv {

namespace {

constexpr double kInnerPadding = 18;
constexpr double kIconWidth = 32, kIconHeight = 20;

TextStyle defaultFont()
{
    TextStyle style;
    style.font = typography::kLight;
    style.size = typography::kFieldRow;
    style.color = Color{0, 0, 0, 1};
    return style;
}

} // namespace

CityRow::CityRow(Group& parent, CityRowOptions options) : m_options(std::move(options))
{
    m_root = parent.add<Group>();
    m_root->setId("sehirSecGroup");
    m_root->setPosition(m_options.x, m_options.y);
    auto* box = m_root->add<RectShape>(m_options.width, m_options.height);
    box->setAnchor(0, 0);
    if (m_options.framed) {
        box->setFill(palette::kFieldBoxFill);
        box->setStroke(palette::kFieldFrame, 2);
        box->setCornerRadius(6);
    } else {
        // Still the row's touch area, only not drawn.
        box->setAlpha(0);
        box->setHitTestable(true);
    }
    const TextStyle font = m_options.font.value_or(defaultFont());
    m_shown = m_options.storedName.empty() ? kLabel : m_options.storedName;
    m_label = m_root->add<TextObject>(m_shown, font, labelWidth(), 0);
    fitText(*m_label, labelFit());
    m_label->setAnchor(0, 0.5);
    m_label->setPosition(kInnerPadding, m_options.height / 2);
    m_icon = m_root->add<ImageObject>("images/sinificon.png", kIconWidth, kIconHeight);
    m_icon->setPosition(m_options.width - kInnerPadding - kIconWidth / 2, m_options.height / 2);
    m_root->setOnTouch([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::Ended)
            sehirSecGroup();
        return true;
    });
    // Has to come last: with a usable file the list arrives inside this call, and citiesArrived()
    // needs m_icon.
    if (m_options.loadNow)
        loadCities();
}

CityRow::~CityRow()
{
    m_life.end();
}

void CityRow::loadCities()
{
    const LifeGuard::Watch alive = m_life.watch();
    auto done = [this, alive](CityList cities) {
        if (alive.alive())
            citiesArrived(std::move(cities));
    };
    // loadCityList() is evaluated first, so a list from the file is already in m_cities when the
    // rest is tested. A reload with cities present, or with the spinner already up, adds no
    // spinner.
    if (loadCityList(done) == CitySource::Service && m_cities.empty() && !m_spinner) {
        m_icon->setVisible(false);
        m_spinner = addLoadingSpinner(*m_root, m_icon->x(), m_icon->y(), 0.4);
    }
}

void CityRow::citiesArrived(CityList cities)
{
    if (m_spinner) {
        m_spinner->removeSelf();
        m_spinner = nullptr;
    }
    m_icon->setVisible(true);
    m_cities = std::move(cities);
}

void CityRow::sehirSecGroup()
{
    addAction("sehirSecGroup");
    if (m_cities.empty()) {
        platform().natives->showAlert("Uyarı", kNotLoaded, {"Tamam"});
        return;
    }
    if (!m_options.openPicker)
        return;
    PickerRequest request;
    request.labels = m_cities.names;
    request.IDs = m_cities.ids;
    request.title = kPickerTitle;
    request.textfield = m_label;
    m_options.openPicker(request);
}

bool CityRow::takePickerChoice()
{
    const auto& gv = globalVars();
    // The target is compared by pointer, so a choice made for another label is left alone. The
    // globals are not cleared: a second call takes the same choice again and returns true.
    if (gv.pickerSecimText.empty() || gv.pickerSecimHedefText != m_label)
        return false;
    m_shown = gv.pickerSecimText;
    setFittedText(*m_label, m_shown, labelFit());
    m_selectedID = gv.pickerSecimID;
    return true;
}

bool CityRow::isUnchosen() const
{
    // Judged by the text, not the identifier: a row showing a stored name counts as chosen while
    // selectedID() is still "".
    return m_shown == kLabel;
}

std::string CityRow::labelText() const
{
    return m_shown;
}

double CityRow::labelWidth() const
{
    // Three paddings: before the label, between label and icon, and after the icon. A width of 560
    // gives 560 - 54 - 32 = 474.
    return m_options.width - 3 * kInnerPadding - kIconWidth;
}

// One line left of the icon.
TextFit CityRow::labelFit() const
{
    return {.maxWidth = labelWidth(), .designSize = m_options.font.value_or(defaultFont()).size};
}

void CityRow::setVisible(bool visible)
{
    m_root->setVisible(visible);
}

void CityRow::removeListeners()
{
    // The handler holds a plain this, so it must be detached before the row is destroyed if the
    // group lives on.
    m_root->setOnTouch({});
}

} // namespace kv
