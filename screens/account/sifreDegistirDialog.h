#pragma once
// The password change overlay sifreDegistirDialog.sifreDegistirPopUp: the new password twice, no old
// one (the service knows the user by the token the request is signed with). "Değiştir" sends
// user/password/change; a refusal keeps the dialog open with the service's reason, a success closes it
// after its "Tamam". "Vazgeç", the delete-backward key (and the back key on Android) close it at once.
// When it starts to hide it calls sifreDegitirPopupReturn() on the screen below.
//
// Ids: the fields "yeniSifre1", "yeniSifre2", the buttons "degistirBtn", "vazgecBtn", the backdrop
// "sifreDegistirBackground".

#include "platform/core/lifeGuard.h"
#include "platform/navigation/screen.h"
#include "ui/overlayBackKey.h"

#include <memory>

namespace kv {

class ImageObject;
class NativeField;
struct ServiceAnswer;

inline constexpr const char* kSifreDegistirDialog = "sifreDegistirDialog.sifreDegistirPopUp";
// The entries' label: nine asterisks, shown as nine dots since the entries are always masked.
inline constexpr const char* kSifreLabel = "*********";

// Opens the dialog modally, sliding up over 300 ms.
void openSifreDegistirDialog();

class SifreDegistirDialog : public Screen {
public:
    static constexpr std::size_t kMaxBytes = 30;

    ~SifreDegistirDialog() override;
    void create(Group& view, const nlohmann::json& params) override;
    void show(Phase phase, const nlohmann::json& params) override;
    void hide(Phase phase) override;
    void destroy() override;

private:
    NativeField* addEntry(Group& view, const char* background, const char* id, double y);
    void degistirBtn();
    void close();

    ImageObject* m_backdrop = nullptr;
    NativeField* m_sifre1 = nullptr;
    NativeField* m_sifre2 = nullptr;
    bool m_closing = false;
    std::unique_ptr<OverlayBackKey> m_keys;
    LifeGuard m_life;
};

} // namespace kv
