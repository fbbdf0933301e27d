// The seams for tests and headless runs: every SCENEWEAVER_* variable the program reads,
// what it means and how its text is read, in one place. A seam's text is parsed once and
// the result kept until the variable changes (tests set them within one process); a
// value that cannot be parsed is reported once and the seam counts as unset.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win32/display_layout.h"

namespace sw::seams {

// SCENEWEAVER_CAPTURE=<dir>: every presented frame is also written as
// <dir>/unit<N>-<frame>.png. Empty counts as unset.
inline constexpr char kCapture[] = "SCENEWEAVER_CAPTURE";
std::optional<std::string> CaptureDir();

// SCENEWEAVER_CAPTURE_FRAMES=<n>: only each unit's first n frames are captured, so a
// long run writes no more than a test looks at (0 or text that is not a number: every
// frame).
inline constexpr char kCaptureFrames[] = "SCENEWEAVER_CAPTURE_FRAMES";
std::optional<unsigned long> CaptureFrameLimit();

// SCENEWEAVER_FRAMES=<n>: the run ends cleanly after n frames (0 or text that is not a
// number: no limit).
inline constexpr char kFrames[] = "SCENEWEAVER_FRAMES";
std::optional<unsigned long> FrameLimit();

// SCENEWEAVER_CLOCK_STEP=<s>: the application clock advances exactly s seconds per
// frame; only s > 0 counts.
inline constexpr char kClockStep[] = "SCENEWEAVER_CLOCK_STEP";
std::optional<double> ClockStep();

// SCENEWEAVER_DISPLAYS="WxH+X+Y,...": a virtual layout replaces the real displays,
// monitors and Direct3D adapters alike (ParseDisplayLayout gives the grammar). Empty
// counts as unset; a malformed value is ignored and the real displays are used.
inline constexpr char kDisplays[] = "SCENEWEAVER_DISPLAYS";
std::optional<std::vector<DisplayRect>> Displays();

// SCENEWEAVER_DEVICE_LOST=<frame>:<count>: the device reports itself lost from that
// presented frame on, for count tests of its state.
inline constexpr char kDeviceLost[] = "SCENEWEAVER_DEVICE_LOST";
struct DeviceLoss {
  unsigned frame = 0;
  unsigned count = 0;
};
std::optional<DeviceLoss> DeviceLost();

// SCENEWEAVER_RESOURCES=<dir>: <dir>/<TYPE>/<id> replaces the program's own resource.
// Empty counts as unset.
inline constexpr char kResources[] = "SCENEWEAVER_RESOURCES";
std::optional<std::string> ResourceOverlayDir();

// SCENEWEAVER_MODULES=<dir>:<dir>...: folders searched first for resource modules, in
// order; empty items are skipped.
inline constexpr char kModules[] = "SCENEWEAVER_MODULES";
std::vector<std::string> ModuleDirectories();

// SCENEWEAVER_AUDIO_SINK=<element>: the GStreamer sink description music plays into
// (e.g. "fakesink"). Empty counts as unset.
inline constexpr char kAudioSink[] = "SCENEWEAVER_AUDIO_SINK";
std::optional<std::string> AudioSink();

// SCENEWEAVER_MESSAGEBOX_LOG=<file>: message boxes are appended to the file instead of
// shown. Empty counts as unset.
inline constexpr char kMessageBoxLog[] = "SCENEWEAVER_MESSAGEBOX_LOG";
std::optional<std::string> MessageBoxLog();

// SCENEWEAVER_DIALOGS=<script>: dialogs are worked by the script instead of a person.
// The text as it is (empty included); its language is read by ParseDialogScripts
// (platform/ui/dialog_script.h), which also builds the scripted actions.
inline constexpr char kDialogs[] = "SCENEWEAVER_DIALOGS";
std::optional<std::string> DialogScript();

// SCENEWEAVER_STATS=1: each Direct3D device reports its memory by kind when it ends, and
// when its first two frames were presented.
inline constexpr char kStats[] = "SCENEWEAVER_STATS";
bool StatsReport();

}  // namespace sw::seams
