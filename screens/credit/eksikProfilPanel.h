#pragma once
// "Eksik Profil Bilgileri": the panel that covers the payment screen while the signed-in user's record
// lacks the identity number or the city. It asks for exactly the missing items (the shared rows of
// ui/identityRow.h and ui/cityRow.h), sends them with user/profile/change, stores the accepted values in
// userData.json and, after the "Tebrikler" alert, tells the payment screen it is done. A dimming layer
// under it takes every touch, so the card form cannot be reached until then.

#include "platform/core/lifeGuard.h"
#include "platform/display/group.h"

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>

namespace kv {

class CityRow;
class IdentityRow;
struct PickerRequest;

struct MissingProfile {
    bool identity = false;
    bool city = false;
    [[nodiscard]] bool any() const { return identity || city; }
};

// What the sign-in record lacks: tcKimlik "" or unset, county.name "" or unset.
[[nodiscard]] MissingProfile missingProfile(const nlohmann::json& userInfo);

struct EksikProfilHost {
    std::function<void(const PickerRequest&)> openPicker;
    std::function<void()> done; // the "Tebrikler" alert was confirmed: the panel may go
};

class EksikProfilPanel {
public:
    EksikProfilPanel(Group& parent, const nlohmann::json& userInfo, MissingProfile missing, EksikProfilHost host);
    ~EksikProfilPanel();
    EksikProfilPanel(const EksikProfilPanel&) = delete;
    EksikProfilPanel& operator=(const EksikProfilPanel&) = delete;

    // The picker starts to close: the identity field comes back, a city choice is taken.
    void pickerHide();
    void guncelleBtn();
    void removeListeners();
    // Takes the panel off the screen.
    void remove();

    [[nodiscard]] IdentityRow& identity() const { return *m_identity; }
    [[nodiscard]] CityRow& city() const { return *m_city; }

private:
    void accepted(const std::string& message);

    Group* m_root = nullptr;
    EksikProfilHost m_host;
    std::unique_ptr<IdentityRow> m_identity;
    std::unique_ptr<CityRow> m_city;
    LifeGuard m_life;
};

} // namespace kv
