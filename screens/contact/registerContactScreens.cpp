/*
 * Ties the name "iletisimSayfa" to a factory that builds a new screen object at each call.
 */
#include "screens/contact/contactScreens.h"

#include "platform/navigation/screenManager.h"
#include "screens/contact/iletisimSayfa.h"

namespace kv {

void registerContactScreens(ScreenManager& screens)
{
    screens.registerScreen("iletisimSayfa", [] { return std::make_unique<IletisimSayfa>(); });
}

} // namespace kv
