#include "app/globals.h"
#include "app/routing.h"
#include "platform/navigation/screenManager.h"
#include "screens/home/bildirimlerSayfa.h"
#include "screens/home/emptyFrameScreen.h"
#include "screens/home/eniyilerSayfa.h"
#include "screens/home/homePage.h"
#include "screens/home/homePageOgretmen.h"
#include "screens/home/sorularimList.h"
#include "screens/screens.h"

namespace kv {

namespace {

std::function<std::string()> fixed(std::string text)
{
    return [text = std::move(text)] { return text; };
}

// The question lists and detail screens the homes lead to, as frames until their content is built.
void registerEmptyFrames(ScreenManager& screens)
{
    const auto frame = [&screens](const std::string& name, EmptyFrameSpec setup) {
        screens.registerScreen(name, [setup] { return std::make_unique<EmptyFrameScreen>(setup); });
    };
    frame("sorularimListOgretmen", {[] {
                                        return globalVars().sayfaTipi == "poll" ? std::string("/cozumBekleyenSorular")
                                                                                : std::string("/cevapladigimSorular");
                                    },
                                    fixed("homePageOgretmen")});
    frame("soruCevaplaSayfa", {fixed("/soruCevapla"), fixed("sorularimListOgretmen")});
}

} // namespace

void registerHomeScreens(ScreenManager& screens)
{
    screens.registerScreen("homePage", [] { return std::make_unique<HomePage>(); });
    screens.registerScreen("homePageOgretmen", [] { return std::make_unique<HomePageOgretmen>(); });
    screens.registerScreen(SorularimList::kName, [] { return std::make_unique<SorularimList>(); });
    screens.registerScreen("bildirimlerSayfa", [] { return std::make_unique<BildirimlerSayfa>(); });
    screens.registerScreen("eniyilerSayfa", [] { return std::make_unique<EniyilerSayfa>(); });
    registerEmptyFrames(screens);
}

} // namespace kv
