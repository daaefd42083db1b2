#pragma once
// Registers the screens of this folder (packages, card payment, prepaid codes) with the screen manager;
// program/registerScreens.cpp calls it at start-up.

namespace kv {

class ScreenManager;

void registerCreditScreens(ScreenManager& screens);

} // namespace kv
