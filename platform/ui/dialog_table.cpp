#include "platform/ui/dialog_table.h"

namespace sw::ui {
namespace {

using K = ControlKind;

// Order matters: inserting a control shifts every later index, so each parent number that points
// past it must change too.
std::vector<DialogTemplate> MakeTable() {
  std::vector<DialogTemplate> t;

  // Settings: picture position, the two sub-dialogs and the web page.
  t.push_back({106, u"Settings", 240, 191, {
      /*0*/ {-1, K::kGroup, u"Image Settings"},
      /*1*/ {-1, K::kStatic, u"Picture position:", 0},
      /*2*/ {1023, K::kComboList, u"", 0},
      /*3*/ {-1, K::kGroup, u"Display Settings"},
      /*4*/ {1006, K::kButton, u"&Display Settings...", 3},
      /*5*/ {-1, K::kGroup, u"Sound Settings"},
      /*6*/ {1007, K::kButton, u"&Sound Settings...", 5},
      /*7*/ {-1, K::kGroup, u"Information"},
      /*8*/ {-1, K::kStatic,
             u"Sceneweaver plays an animated scene while the computer is idle. Press a key or "
             u"move the mouse to return to your work.",
             7},
      /*9*/ {1017, K::kButton, u"Website", 7},
      {1, K::kDefaultButton, u"OK"},
      {2, K::kButton, u"Cancel"},
  }});

  // Sound: the volume bar (top is loud) and mute.
  t.push_back({2214, u"Sound Settings", 120, 150, {
      /*0*/ {-1, K::kGroup, u"Volume"},
      /*1*/ {1021, K::kTrackbar, u"", 0},
      {1022, K::kCheckBox, u"Mute"},
      {1, K::kDefaultButton, u"OK"},
      {2, K::kButton, u"Cancel"},
  }});

  // Display settings for one adapter.
  t.push_back({200, u"Display Settings", 280, 200, {
      /*0*/ {-1, K::kGroup, u"Video Adapter"},
      /*1*/ {-1, K::kStatic, u"Name:", 0},
      /*2*/ {2002, K::kStatic, u"", 0},
      /*3*/ {-1, K::kStatic, u"Rendering:", 0},
      /*4*/ {2003, K::kStatic, u"", 0},
      /*5*/ {2004, K::kButton, u"&Help", 0},
      /*6*/ {2005, K::kCheckBox, u"&Disable hardware 3D rendering", 0},
      /*7*/ {2009, K::kGroup, u"Display Mode"},
      /*8*/ {2010, K::kStatic, u"Display &mode for this video adapter:", 7},
      /*9*/ {2011, K::kComboList, u"", 7},
      /*10*/ {2013, K::kStatic,
              u"Note: The Automatic display mode finds a mode that works well with your "
              u"current screen saver settings and video adapter.",
              7},
      {2012, K::kStatic, u"Automatic", -1, true},
      {2016, K::kStatic, u"%d by %d, %d bit color", -1, true},
      {1, K::kDefaultButton, u"OK"},
      {2, K::kButton, u"Cancel"},
  }});

  // Display settings with one tab per monitor.
  t.push_back({201, u"Display Settings", 280, 260, {
      /*0*/ {2000, K::kTabs, u""},
      /*1*/ {2001, K::kStatic, u"Monitor %d", -1, true},
      /*2*/ {2006, K::kGroup, u"Monitor usage"},
      /*3*/ {2007, K::kRadio, u"Display &screen saver on this monitor", 2},
      /*4*/ {2008, K::kRadio, u"Display &nothing on this monitor", 2},
      /*5*/ {-1, K::kGroup, u"Video adapter"},
      /*6*/ {-1, K::kStatic, u"Name:", 5},
      /*7*/ {2002, K::kStatic, u"", 5},
      /*8*/ {-1, K::kStatic, u"Rendering:", 5},
      /*9*/ {2003, K::kStatic, u"", 5},
      /*10*/ {2004, K::kButton, u"&Help", 5},
      /*11*/ {2005, K::kCheckBox, u"&Disable hardware 3D rendering on this monitor", 5},
      /*12*/ {2009, K::kGroup, u"Display mode"},
      /*13*/ {2010, K::kStatic, u"Display &mode for this video adapter:", 12},
      /*14*/ {2011, K::kComboList, u"", 12},
      /*15*/ {2013, K::kStatic,
              u"Note: The Automatic display mode finds a mode that works well with your "
              u"current screen saver settings and video adapter.",
              12},
      /*16*/ {2014, K::kGroup, u"Dual Monitor Settings"},
      /*17*/ {2015, K::kCheckBox, u"Show &images in reverse order", 16},
      {2012, K::kStatic, u"Automatic", -1, true},
      {2016, K::kStatic, u"%d by %d, %d bit color", -1, true},
      {1, K::kDefaultButton, u"OK"},
      {2, K::kButton, u"Cancel"},
  }});
  return t;
}

}  // namespace

int DialogTemplate::IndexOf(int controlId) const {
  // -1 marks unnamed labels and frames, so it is refused outright. Otherwise the scan is linear
  // and the first control with the id wins.
  if (controlId == -1) return -1;
  for (size_t i = 0; i < controls.size(); ++i)
    if (controls[i].id == controlId) return static_cast<int>(i);
  return -1;
}

const DialogTemplate* FindDialogTemplate(int id) {
  // Built once, on the first call, as a function-local static whose initialization C++ makes
  // thread-safe. The returned pointers stay valid for the whole run, which MemoryDialogView's
  // stored reference relies on; the texts are views of string literals and last as long.
  static const std::vector<DialogTemplate> table = MakeTable();
  for (const DialogTemplate& d : table)
    if (d.id == id) return &d;
  // Null for an unknown id, which ParseDialogScripts reports as an error.
  return nullptr;
}

}  // namespace sw::ui
