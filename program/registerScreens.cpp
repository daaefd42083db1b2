/*
 * Fills the screen manager by passing it through the registration function of each screen group,
 * and adds the image viewer directly.
 */
#include "program/registerScreens.h"

#include "platform/navigation/screenManager.h"
#include "screens/account/accountScreens.h"
#include "screens/contact/contactScreens.h"
#include "screens/credit/creditScreens.h"
#include "screens/detail/detailScreens.h"
#include "screens/home/homeScreens.h"
#include "screens/questions/questionScreens.h"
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
    // The lambda is a factory: each call builds a new viewer, and the unique_ptr hands its
    // ownership to the caller.
    screens.registerScreen(kImageViewer, [] { return std::make_unique<ImageViewer>(); });
    registerQuestionScreens(screens);
}

} // namespace kv
