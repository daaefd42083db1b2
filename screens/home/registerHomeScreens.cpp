/*
 * Ties six screen names to factories, each of which makes a new screen object when it is called,
 * so registering builds no screen.
 */
#include "screens/home/homeScreens.h"

#include "app/globals.h"
#include "app/routing.h"
#include "platform/navigation/screenManager.h"
#include "screens/home/bildirimlerSayfa.h"
#include "screens/home/eniyilerSayfa.h"
#include "screens/home/homePage.h"
#include "screens/home/homePageOgretmen.h"
#include "screens/home/sorularimList.h"
#include "screens/home/sorularimListOgretmen.h"

namespace kv {

void registerHomeScreens(ScreenManager& screens)
{
    // The name is the string that gotoScreen is given: the question list goes back with
    // "homePage", so a renamed screen needs its callers changed too.
    screens.registerScreen("homePage", [] { return std::make_unique<HomePage>(); });
    screens.registerScreen("homePageOgretmen", [] { return std::make_unique<HomePageOgretmen>(); });
    screens.registerScreen(SorularimList::kName, [] { return std::make_unique<SorularimList>(); });
    screens.registerScreen("bildirimlerSayfa", [] { return std::make_unique<BildirimlerSayfa>(); });
    screens.registerScreen("sorularimListOgretmen", [] { return std::make_unique<SorularimListOgretmen>(); });
    screens.registerScreen("eniyilerSayfa", [] { return std::make_unique<EniyilerSayfa>(); });
}

} // namespace kv
