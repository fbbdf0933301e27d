// Drawing, message boxes and dialogs of our Win32-shaped layer.
#pragma once

#include "platform/ui/dialogs.h"
#include "platform/ui/message_box.h"
#include "platform/ui/wingdi.h"
