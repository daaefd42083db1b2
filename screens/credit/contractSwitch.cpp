/*
 * Draws a two-state switch as one image whose source rectangle moves between two frames of a
 * sprite sheet. The contract is read once at construction, and toggle() keeps the flag, the frame
 * and the accessible state in step.
 */
#include "screens/credit/contractSwitch.h"

#include "platform/core/console.h"
#include "platform/display/touch.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstring>

namespace kv {

namespace {

constexpr const char* kSheet = "images/odemeSayfa/kullanimSozlesmesiSprite.png";
constexpr const char* kContractFile = "mesafeliSatisSozlesmesi.txt";
constexpr Rect kOff{0, 0, ContractSwitch::kWidth, ContractSwitch::kHeight};
// The second frame starts at 50, since the 42-high frames lie 8 apart in the sheet.
constexpr Rect kOn{0, 50, ContractSwitch::kWidth, ContractSwitch::kHeight};

} // namespace

ContractSwitch::ContractSwitch(Group& parent, double x, double y)
{
    if (auto text = platform().files->readText(kContractFile, BaseDir::Resource))
        m_contract = std::move(*text);
    else
        consoleLine(std::string("File error: ") + kContractFile + ": " + std::strerror(errno));

    m_root = parent.add<Group>();
    m_root->setId("kullanimSozlesmesiBtn");
    m_root->setPosition(x, y);
    m_image = m_root->add<ImageObject>(kSheet, kWidth, kHeight);
    m_image->setAnchor(0, 0);
    m_image->setSourceRect(kOff);
    m_root->setAccessibleChecked(false);
    m_root->setOnTouch([this](const TouchEvent& e) {
        // Only the start of a touch toggles, so one tap, with its later phases, switches once.
        if (e.phase == TouchPhase::Began)
            toggle();
        return true;
    });
}

void ContractSwitch::toggle()
{
    m_accepted = !m_accepted;
    m_image->setSourceRect(m_accepted ? kOn : kOff);
    m_root->setAccessibleChecked(m_accepted);
    // Switching off shows nothing; switching on again shows the contract again.
    if (m_accepted)
        platform().natives->showAlert("Mesafeli Satış Sözleşmesi", m_contract, {"Tamam"});
}

void ContractSwitch::removeListeners()
{
    m_root->setOnTouch({});
}

} // namespace kv
