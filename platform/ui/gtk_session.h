// GTK for message boxes and dialogs, started once per process.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/wintypes.h"

typedef struct _GtkWindow GtkWindow;

namespace sw::ui {

// True when GTK runs (a display was found). Started on first call; the C locale of the
// process is left as it is.
bool EnsureGtk();

// GTK text from our UTF-16 text, with the '&' access-key marks turned into GTK's '_'.
std::string MnemonicText(std::u16string_view text);

// Keeps a dialog or message box above its owner: the innermost of our open dialogs when
// there is one, else the owner's X11 window (one of our windows, or the foreign window
// whose id the handle carries, as the settings mode's parent). A window that does not
// exist is ignored.
void MakeTransientFor(GtkWindow* window, HWND owner);
// Our open dialogs, innermost last.
void PushOpenDialog(GtkWindow* window);
void PopOpenDialog();

}  // namespace sw::ui
