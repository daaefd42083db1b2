#include "platform/navigation/screenManager.h"
#include "screens/screens.h"

namespace kv {

void registerHomeScreens(ScreenManager& /*screens*/)
{
}

} // namespace kv
