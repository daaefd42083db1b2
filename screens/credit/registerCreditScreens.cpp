/*
 * Ties the names of the three credit screens to factories that build a new screen object per call;
 * the strings must match those given to gotoScreen, such as "krediSayfa".
 */
#include "screens/credit/creditScreens.h"

#include "platform/navigation/screenManager.h"
#include "screens/credit/krediSayfa.h"
#include "screens/credit/odemeSayfa.h"
#include "screens/credit/promosyonSayfa.h"

namespace kv {

void registerCreditScreens(ScreenManager& screens)
{
    screens.registerScreen("krediSayfa", [] { return std::make_unique<KrediSayfa>(); });
    screens.registerScreen("odemeSayfa", [] { return std::make_unique<OdemeSayfa>(); });
    screens.registerScreen("promosyonSayfa", [] { return std::make_unique<PromosyonSayfa>(); });
}

} // namespace kv
