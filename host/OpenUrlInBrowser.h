// Opens a web page with the user's browser command (HKEY_CLASSES_ROOT
// "http\shell\open\command").
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/wintypes.h"

// The command line that opens address: the quoted placeholder "%1" of the command is
// replaced by the address as it stands; a command without it gets the address appended
// after one blank.
std::u16string BrowserCommandLine(std::u16string_view command, std::u16string_view address);

// FALSE when the browser command cannot be read or started.
BOOL OpenUrlInBrowser(LPCWSTR address);
