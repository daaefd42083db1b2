/*
 * Hands the screen manager factories for the question detail and the report dialog, the latter
 * under its shared constant instead of a string repeated here.
 */
#include "screens/detail/detailScreens.h"

#include "platform/navigation/screenManager.h"
#include "screens/detail/soruDetaySayfa.h"
#include "screens/detail/sorunBildirDialog.h"

#include <memory>

namespace kv {

void registerDetailScreens(ScreenManager& screens)
{
    screens.registerScreen("soruDetaySayfa", [] { return std::make_unique<SoruDetaySayfa>(); });
    screens.registerScreen(kSorunBildirDialog, [] { return std::make_unique<SorunBildirDialog>(); });
}

} // namespace kv
