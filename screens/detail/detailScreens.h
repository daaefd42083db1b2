#pragma once
// Registers the screens of this folder (the question detail, the problem report) with the screen manager;
// program/registerScreens.cpp calls it at start-up.

namespace kv {

class ScreenManager;

void registerDetailScreens(ScreenManager& screens);

} // namespace kv
