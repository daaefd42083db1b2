#pragma once
// Registers every screen module of the application with the screen manager.

namespace kv {

class ScreenManager;

void registerScreens(ScreenManager& screens);

// One per subsystem folder, each defined there.
void registerAccountScreens(ScreenManager& screens);  // screens/account
void registerHomeScreens(ScreenManager& screens);     // screens/home
void registerContactScreens(ScreenManager& screens);  // screens/contact
void registerAnswerScreens(ScreenManager& screens);   // screens/questions: answering, the voice dialog
void registerCreditScreens(ScreenManager& screens);   // screens/credit: packages, card payment, prepaid codes
void registerDetailScreens(ScreenManager& screens);   // screens/detail: the question detail, the report
void registerQuestionScreens(ScreenManager& screens); // screens/questions: new question, photo preview

} // namespace kv
