#pragma once
// The injectable clock lives in morvia_platform, shared with the program.
#include "platform/clock.h"
