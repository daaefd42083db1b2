#pragma once
// A display piece that reaches up into the screens: the layer check must refuse it.
#include "screens/home/homePage.h"
