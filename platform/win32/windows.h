// Umbrella header of our Win32-shaped layer, as the system's code includes it.
#pragma once

#include "platform/win32/wintypes.h"
#include "platform/win32/com.h"
