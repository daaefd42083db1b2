#pragma once
// A screen that includes another subsystem's screen: refused as well.
#include "screens/credit/krediSayfa.h"
