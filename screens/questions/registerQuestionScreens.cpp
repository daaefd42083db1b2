/*
 * Registers the new question page and the photo preview under their own kName constants, each with
 * a factory that builds a new object per call.
 */
#include "screens/questions/questionScreens.h"

#include "platform/navigation/screenManager.h"
#include "screens/questions/newQuestionPage.h"
#include "screens/questions/questionImageShowcase.h"

namespace kv {

void registerQuestionScreens(ScreenManager& screens)
{
    screens.registerScreen(NewQuestionPage::kName, [] { return std::make_unique<NewQuestionPage>(); });
    screens.registerScreen(QuestionImageShowcase::kName, [] { return std::make_unique<QuestionImageShowcase>(); });
}

} // namespace kv
