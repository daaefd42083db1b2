#pragma once
// Registers the screens of this folder (new question, photo preview, answering, the voice dialog) with the screen
// manager; program/registerScreens.cpp calls it at start-up.

namespace kv {

class ScreenManager;

void registerAnswerScreens(ScreenManager& screens);
void registerQuestionScreens(ScreenManager& screens);

} // namespace kv
