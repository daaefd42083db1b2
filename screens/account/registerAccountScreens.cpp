/*
 * Ties four screen names to factories, each of which builds a new screen object when called.
 */
#include "screens/account/accountScreens.h"

#include "platform/navigation/screenManager.h"
#include "screens/account/profileEditPage.h"
#include "screens/account/sifreDegistirDialog.h"
#include "screens/account/welcomePage.h"
#include "ui/pickerDialog.h"

namespace kv {

void registerAccountScreens(ScreenManager& screens)
{
    screens.registerScreen("welcomePage", [] { return std::make_unique<WelcomePage>(); });
    screens.registerScreen(kPickerDialog, [] { return std::make_unique<PickerDialog>(); });
    screens.registerScreen("profileEditPage", [] { return std::make_unique<ProfileEditPage>(); });
    // openSifreDegistirDialog passes this same constant to showOverlay, so the registered name and
    // the requested one cannot drift apart.
    screens.registerScreen(kSifreDegistirDialog, [] { return std::make_unique<SifreDegistirDialog>(); });
}

} // namespace kv
