// Umbrella header of our Win32-shaped layer, as the system's code includes it.
#pragma once

#include "platform/win32/wintypes.h"
#include "platform/win32/com.h"
#include "platform/win32/crt.h"
#include "platform/win32/file.h"
#include "platform/win32/guid.h"
#include "platform/win32/mmio.h"
#include "platform/win32/process.h"
#include "platform/win32/registry.h"
#include "platform/win32/resource.h"
#include "platform/win32/text.h"
#include "platform/win32/time.h"
#include "platform/win32/winuser.h"
#include "platform/ui/ui.h"
