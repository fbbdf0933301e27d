// GTK for message boxes and dialogs, started once per process.
#pragma once

#include <string>
#include <string_view>

namespace sw::ui {

// True when GTK runs (a display was found). Started on first call; the C locale of the
// process is left as it is.
bool EnsureGtk();

// GTK text from our UTF-16 text, with the '&' access-key marks turned into GTK's '_'.
std::string MnemonicText(std::u16string_view text);

}  // namespace sw::ui
