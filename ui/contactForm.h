#pragma once
// The contact form: name, GSM number, e-mail and message, sent to the service's `contact` request.
// Two hosts show it: the welcome screen's "İletişim" tab (fields shown directly, transparent until the
// tab first comes into view) and the contact screen iletisimSayfa (each field behind its ...Gecici
// mirror text, name and phone prefilled from the sign-in record).
//
// The form builds its four native entries into the host's group and publishes them in the globals
// adSoyadTextIletisim, gsmNoTextIletisim, emailTextletisim and aciklamaTextIletisim, so other screens can
// hide them; the destructor clears those globals again (only the ones still pointing at this form).
//
// The form owns validation ("Hata" with the missing empty-state texts), the request, the activity
// indicator and the "Uyarı" refusal alert. What follows the "Tebrikler" alert is the host's: the form
// calls onSent after its "Tamam". Native entries are drawn above everything and do not follow screen
// transitions, so the host keeps them invisible while the form is out of view (fadeOut/setFieldsAlpha/
// setFieldsVisible) and calls removeListeners() when it hides.

#include "platform/core/lifeGuard.h"
#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/native/nativeField.h"
#include "platform/widget/imageButton.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace kv {

class GeciciPair;
struct ServiceAnswer;

enum class ContactFieldMode {
    Direct,   // native entries shown as they are (welcome screen tab)
    Mirrored, // a ...Gecici display text in front of each hidden entry (contact screen)
};

struct ContactFormOptions {
    ContactFieldMode mode = ContactFieldMode::Direct;
    double left = 0; // top-left corner of the form in the host group's coordinates
    double top = 0;
    double width = 560;           // of the field boxes; the send button is centred under them
    std::string nameSurname;      // initial name; "" shows "AD SOYAD"
    std::string mobilePhone;      // initial phone; "" shows "GSM NO"
    std::function<void()> onSent; // after "Tamam" of the "Tebrikler" alert
    // Whether the host still shows the form when an answer arrives; an answer for a form whose host has
    // left is ignored apart from switching the activity indicator off.
    std::function<bool()> isHostCurrent;
};

class ContactForm {
public:
    // Empty-state texts (also the validation lines) and the byte limits of the four entries.
    static constexpr const char* kNameLabel = "AD SOYAD";
    static constexpr const char* kPhoneLabel = "GSM NO";
    static constexpr const char* kEmailLabel = "E-POSTA";
    static constexpr const char* kMessageLabel = "AÇIKLAMA";
    static constexpr std::size_t kNameLimit = 50;
    static constexpr std::size_t kPhoneLimit = 11;
    static constexpr std::size_t kEmailLimit = 50;
    static constexpr std::size_t kMessageLimit = 1000;

    // Builds the boxes, entries (ids: the global names), mirrors (ids: "<name>Gecici", Mirrored mode only)
    // and the send button formGonderBtn into `parent`.
    ContactForm(Group& parent, ContactFormOptions options);
    ~ContactForm();
    ContactForm(const ContactForm&) = delete;
    ContactForm& operator=(const ContactForm&) = delete;

    // The send button's action: validation, then the request.
    void formGonderBtn();

    // The four native entries in the order name, phone, e-mail, message.
    [[nodiscard]] std::array<NativeField*, 4> fields() const;
    // Alpha and visibility of the entries at once (Direct mode: the tab's transparent start).
    void setFieldsAlpha(double alpha);
    void setFieldsVisible(bool visible);
    // Fades the entries to transparent over ms (200 when leaving for another screen).
    void fadeOut(double ms = 200);
    // Removes the entries' input handlers and the mirrors' and button's touch handlers.
    void removeListeners();

    // Height taken below options.top, for hosts that lay out further content.
    [[nodiscard]] double height() const { return m_height; }

private:
    void buildEntry(int index, Group& parent, double y, double boxHeight);
    void clearGlobals();

    ContactFormOptions m_options;
    std::array<NativeField*, 4> m_fields{};
    std::array<TextObject*, 4> m_mirrorTexts{};
    std::array<RectShape*, 4> m_boxes{};
    std::array<std::unique_ptr<GeciciPair>, 4> m_pairs;
    ImageButton* m_sendButton = nullptr;
    double m_height = 0;
    bool m_listening = true;
    LifeGuard m_life;
};

} // namespace kv
