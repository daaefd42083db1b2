/*
 * Gathers the screen modules' registrations in one call; the image viewer, which comes from ui, is
 * registered directly with a factory that builds a new one each time.
 */
#include "screens/screens.h"

#include "platform/navigation/screenManager.h"
#include "ui/imageViewer.h"

#include <memory>

namespace kv {

void registerScreens(ScreenManager& screens)
{
    registerAccountScreens(screens);
    registerHomeScreens(screens);
    registerContactScreens(screens);
    registerAnswerScreens(screens);
    registerCreditScreens(screens);
    registerDetailScreens(screens);
    screens.registerScreen(kImageViewer, [] { return std::make_unique<ImageViewer>(); });
    registerQuestionScreens(screens);
}

} // namespace kv
