#pragma once
// Pointing down is fine.
#include "platform/display/group.h"
