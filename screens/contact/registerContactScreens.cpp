#include "platform/navigation/screenManager.h"
#include "screens/screens.h"

namespace kv {

void registerContactScreens(ScreenManager& /*screens*/)
{
}

} // namespace kv
