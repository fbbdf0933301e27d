// The program's dialogs: for each dialog id its title, size and controls (id, kind,
// text, the group box it sits in).
#pragma once

#include <string_view>
#include <vector>

namespace sw::ui {

enum class ControlKind {
  kDefaultButton,
  kButton,
  kCheckBox,
  kRadio,     // automatic radio button; radios of one group box exclude each other
  kGroup,     // group box: a frame around the controls that name it as parent
  kStatic,
  kComboList, // drop-down list
  kTabs,
  kTrackbar,  // vertical, ticks on both sides
};

struct DialogControl {
  int id;                 // -1 for unnamed labels and frames
  ControlKind kind;
  std::u16string_view text;
  int parent = -1;        // index of the group box it sits in
  bool hidden = false;    // holds text for the procedure; never shown
};

struct DialogTemplate {
  int id;
  std::u16string_view title;
  int widthDlu, heightDlu;
  std::vector<DialogControl> controls;

  // Index of the control with this id, or -1.
  int IndexOf(int controlId) const;
};

// The dialog with this id, or null.
const DialogTemplate* FindDialogTemplate(int id);

}  // namespace sw::ui
