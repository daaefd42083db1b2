#pragma once
// Shared by the answering tests: the homes' fixture (startHome, isShown) and the screen manager.

#include "platform/navigation/screenManager.h"
#include "tests/screens/home/homeFixture.h"
