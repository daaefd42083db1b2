#include "platform/navigation/screenManager.h"
#include "screens/screens.h"

namespace kv {

void registerAccountScreens(ScreenManager& /*screens*/)
{
}

} // namespace kv
