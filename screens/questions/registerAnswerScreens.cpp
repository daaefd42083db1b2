/*
 * Makes the answering page and the voice dialog known to the screen manager by name; each factory
 * call returns a new, unshared object.
 */
#include "screens/questions/questionScreens.h"

#include "platform/navigation/screenManager.h"
#include "screens/questions/sesKaydetDialog.h"
#include "screens/questions/soruCevaplaSayfa.h"

namespace kv {

void registerAnswerScreens(ScreenManager& screens)
{
    screens.registerScreen("soruCevaplaSayfa", [] { return std::make_unique<SoruCevaplaSayfa>(); });
    screens.registerScreen(kSesKaydetDialog, [] { return std::make_unique<SesKaydetDialog>(); });
}

} // namespace kv
