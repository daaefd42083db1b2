#pragma once
// The problem report overlay `sorunBildirDialog.sorunBildirDialog`: a student tells the service that an
// answer is wrong. One of three fixed reasons is chosen in a list of the dialog's own and sent with
// question/report; the service's confirmation or refusal is shown and the dialog closes. The screen
// below hears sorunBildirDialogReturn() once the dialog has hidden.
//
// Parameters: `questionID`. The report goes out with the live request header set, which is the set the
// detail screen would hand over; the secrets in it never travel as screen parameters.
//
// Identifiers: the reason field "sorunKonuBtn", the reasons "sorunNedeni-1".."sorunNedeni-3", the
// buttons "sorunGonderBtn" and "sorunVazgecBtn", the chooser's backdrop "sorunNedenArka".

#include "platform/core/lifeGuard.h"
#include "platform/navigation/screen.h"
#include "ui/overlayBackKey.h"

#include <array>
#include <memory>
#include <string>

namespace kv {

class DisplayObject;
class Group;
class ImageObject;
class TextObject;

inline constexpr const char* kSorunBildirDialog = "sorunBildirDialog.sorunBildirDialog";
inline constexpr const char* kKonuSecin = "Konu Seçin";
// Each reason is its own identifier and the text sent, in list order.
inline constexpr std::array<const char*, 3> kSorunNedenleri = {"Hatalı Fotoğraf", "Hatalı Çözüm", "Diğer"};

// Slides the dialog up over 300 ms for that question.
void openSorunBildirDialog(const std::string& questionID);

class SorunBildirDialog : public Screen {
public:
    static constexpr double kReasonHeight = 90;
    static constexpr double kMaxWindowHeight = 700;

    ~SorunBildirDialog() override;
    void create(Group& view, const nlohmann::json& params) override;
    void show(Phase phase, const nlohmann::json& params) override;
    void hide(Phase phase) override;
    void destroy() override;

    [[nodiscard]] bool isChooserOpen() const { return m_chooser != nullptr; }
    [[nodiscard]] const std::string& reason() const { return m_reason; } // "" until one is chosen

private:
    void buildDialog(Group& view);
    void openChooser();
    void closeChooser();
    void choose(std::size_t index);
    void send();
    void close();
    void removeHandlers();

    Group* m_view = nullptr;
    std::string m_questionID;
    std::string m_reason;
    ImageObject* m_dimmer = nullptr;
    ImageObject* m_dialog = nullptr;
    DisplayObject* m_reasonField = nullptr;
    TextObject* m_reasonText = nullptr;
    Group* m_chooser = nullptr;
    bool m_closing = false;
    std::unique_ptr<OverlayBackKey> m_keys;
    LifeGuard m_life;
};

} // namespace kv
