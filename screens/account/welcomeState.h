#pragma once
// What the welcome screen's panels share: the screen state they read and write, and the host interface
// through which a panel switches panels or starts a login. The state is fresh at every build of the
// screen and is never written to a file.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace kv {

class TextObject;

enum class PanelId { Login, ForgotPassword, Register, Sms, NewPassword };

struct WelcomeState {
    int currentTab = 1;
    bool pickerOpen = false;        // while set, tab presses and the bottom-bar areas do nothing
    std::string rememberedPhone;    // of the last login, registration or forgotten-password attempt
    std::string rememberedPassword; // of the last login or registration attempt
    bool confirmThenLogin = false;  // an SMS confirmation is followed by a login
    std::string linkPhone, linkPin;
    std::vector<std::string> classLabels;
    nlohmann::json classIDs = nlohmann::json::array();
};

class WelcomeHost {
public:
    virtual ~WelcomeHost() = default;
    [[nodiscard]] virtual WelcomeState& state() = 0;
    virtual void showPanel(PanelId panel) = 0;
    // POST user/login with these credentials and handle the answer (the login button and the automatic
    // login after an SMS confirmation share it).
    virtual void login(const std::string& phone, const std::string& password) = 0;
    // Opens the class picker for the registration's class text.
    virtual void openClassPicker(TextObject* target) = 0;
    // Whether the welcome screen is still the current screen (answers arriving after it left).
    [[nodiscard]] virtual bool isWelcomeCurrent() const = 0;
};

} // namespace kv
