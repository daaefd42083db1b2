#include "platform/navigation/screenManager.h"
#include "screens/detail/sorunBildirDialog.h"
#include "screens/screens.h"

#include <memory>

namespace kv {

void registerDetailScreens(ScreenManager& screens)
{
    screens.registerScreen(kSorunBildirDialog, [] { return std::make_unique<SorunBildirDialog>(); });
}

} // namespace kv
