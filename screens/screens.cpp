#include "screens/screens.h"

namespace kv {

void registerScreens(ScreenManager& screens)
{
    registerAccountScreens(screens);
    registerHomeScreens(screens);
    registerContactScreens(screens);
    registerAnswerScreens(screens);
    registerCreditScreens(screens);
}

} // namespace kv
