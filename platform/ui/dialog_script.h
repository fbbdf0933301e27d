// Dialog scripts from text, so that a whole program run can work its dialogs without a
// display: SCENEWEAVER_DIALOGS="106:1007,1023=1,1;2214:1021=40,enter".
//
// Dialogs are separated by ';', each "<dialog id>:<actions>" with actions separated by
// ','. An action is a control id (click it), "<id>=<n>" (choose item n of a combo box or
// tab control, or move a trackbar to n), "enter" or "close". A dialog without a script
// is closed at once, as by its close box.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/dialog_fake.h"

namespace sw::ui {

// The scripts by dialog id; nothing (and the reason in *error) for text that does not
// follow the form above.
std::optional<std::map<int, FakeDialogView::Script>> ParseDialogScripts(std::string_view text,
                                                                        std::string* error);

// The view DialogBoxParamW uses when SCENEWEAVER_DIALOGS is set and no factory was put
// in: null when the variable is unset, else a scripted in-memory view.
std::unique_ptr<DialogView> MakeScriptedDialogView(const DialogTemplate& dialog,
                                                   DialogEvents& events);

}  // namespace sw::ui
