// The application's settings in settings mode: the settings dialog (picture position,
// the display settings dialog, the sound dialog, the web page) and the loading and saving
// of the framework's display settings under the application key.
#pragma once

#include <functional>

#include "host/CustomSettings.h"
#include "host/d3d_screensaver.h"

// The web page the settings dialog's "Website" button opens.
inline constexpr const char16_t* kWebsiteAddress =
    u"https://sceneweaver.invalid/"
    u"?utm_source=screensaver&utm_medium=website&utm_campaign=customer_content&utm_nooverride=1";

class SettingsDialogs {
 public:
  explicit SettingsDialogs(CD3DScreensaver& saver) : saver_(saver) {}

  // Reads the display settings from the application key (created when missing).
  void LoadSettings();
  void ReloadSettings() { LoadSettings(); }
  // Writes the extra settings and the display settings.
  void SaveSettings();

  // Dialog 106, owned by the parent window of the command line. The dialog result.
  INT_PTR ShowSettingsDialog();
  BOOL SettingsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
  BOOL SoundDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

  // True once a save the user asked for (OK in the settings or the sound dialog) could
  // not be written; the user was told in a message box.
  bool saveFailed() const { return saveFailed_; }

  CustomSettings customSettings;

 private:
  // Runs a save the user asked for; when the settings store could not be written, tells
  // the user in a message box owned by `owner` that names the file and the reason.
  void SaveReported(HWND owner, const std::function<void()>& save);

  // Opens the application key; null when it cannot be opened.
  HKEY OpenKey() const;

  CD3DScreensaver& saver_;
  // The sound dialog's copies.
  int soundVolume_ = 100;
  int soundBalance_ = 50;
  int muteSound_ = 0;
  bool saveFailed_ = false;
};
