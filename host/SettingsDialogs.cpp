/*
 * Runs the settings-mode dialogs and keeps the settings store in step with them.
 * ShowSettingsDialog points the file-wide ActiveSettings at this object while its modal dialog
 * runs, so the two plain thunks can pass each message on to SettingsDialogProc or SoundDialogProc.
 * The previous pointer is put back afterwards, which also restores an outer object after a nested
 * call. OK in either dialog runs its writes inside SaveReported, which clears the store's failure
 * record first and reports any failure left after the writes. Display settings are read and
 * written through the framework object under the key OpenKey opens.
 */
#include "host/SettingsDialogs.h"

#include "host/AppSettings.h"
#include "host/OpenUrlInBrowser.h"
#include "host/SettingsValues.h"
#include "platform/ui/ui.h"
#include "platform/win32/registry.h"
#include "platform/win32/registry_file.h"
#include "platform/win32/text.h"

namespace {

constexpr int kDisplaySettingsButton = 1006;
constexpr int kSoundSettingsButton = 1007;
constexpr int kWebsiteButton = 1017;
constexpr int kPicturePosition = 1023;
constexpr int kVolume = 1021;
constexpr int kMute = 1022;
constexpr int kBalance = 1002;

// The settings whose dialog is open.
SettingsDialogs* ActiveSettings = nullptr;

// A message that arrives while no settings object is active is left unhandled by returning FALSE.
INT_PTR SettingsDlgThunk(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ActiveSettings ? ActiveSettings->SettingsDialogProc(dialog, msg, wParam, lParam) : FALSE;
}

INT_PTR SoundDlgThunk(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ActiveSettings ? ActiveSettings->SoundDialogProc(dialog, msg, wParam, lParam) : FALSE;
}

// An empty registryKey on the framework object falls back to the application's own key, so OpenKey
// always has a path to use.
LPCWSTR KeyText(const CD3DScreensaver& saver) {
  return saver.registryKey.empty() ? kAppRegistryKey : saver.registryKey.c_str();
}

}  // namespace

// RegCreateKeyExW opens the key or creates it when missing. Any failure gives null, which
// LoadSettings and SaveSettings take as nothing to do. The caller closes a key it gets back.
HKEY SettingsDialogs::OpenKey() const {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, KeyText(saver_), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

void SettingsDialogs::LoadSettings() {
  if (HKEY key = OpenKey()) {
    saver_.ReadDisplaySettings(key);
    RegCloseKey(key);
  }
}

void SettingsDialogs::SaveSettings() {
  // The extra settings go before the display settings, both under one opened key. When the key
  // cannot be opened, nothing is written and this method reports nothing.
  if (HKEY key = OpenKey()) {
    customSettings.Save(key);
    saver_.WriteDisplaySettings(key);
    RegCloseKey(key);
  }
}

void SettingsDialogs::SaveReported(HWND owner, const std::function<void()>& save) {
  // Clearing first keeps a failure recorded by an earlier, unrelated write from being reported for
  // this save.
  registry_store::ClearStoreFailure();
  save();
  const auto failure = registry_store::LastStoreFailure();
  if (!failure) return;
  // Once set, saveFailed_ stays set; a later successful save does not clear it.
  saveFailed_ = true;
  const std::u16string text = u"The settings could not be saved to " + Utf8ToUtf16(failure->path) + u": " +
                              Utf8ToUtf16(failure->reason) + u".\nThe settings saved before are kept.";
  MessageBoxW(owner, text.c_str(), saver_.windowTitle, MB_ICONERROR);
}

INT_PTR SettingsDialogs::ShowSettingsDialog() {
  // Saving and restoring the previous pointer makes an outer dialog's object active again once
  // this modal dialog returns.
  SettingsDialogs* previous = ActiveSettings;
  ActiveSettings = this;
  const INT_PTR result =
      DialogBoxParamW(saver_.instance, MAKEINTRESOURCEW(106), saver_.parentWindow, SettingsDlgThunk, 0);
  ActiveSettings = previous;
  return result;
}

BOOL SettingsDialogs::SettingsDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowTextW(dialog, saver_.windowTitle);
      // This save on opening runs outside SaveReported, so a store failure here is not shown to
      // the user.
      SaveSettings();
      // The strings are added in the order 0 Stretch, 1 Fit, 2 Fill, so a combo box index equals a
      // stored picture position; CB_SETCURSEL below relies on this.
      for (LPCWSTR text : {u"Stretch", u"Fit", u"Fill"})
        SendDlgItemMessageW(dialog, kPicturePosition, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
      customSettings.WriteControls(dialog);
      SendDlgItemMessageW(dialog, kPicturePosition, CB_SETCURSEL, static_cast<WPARAM>(GetPicturePosition()), 0);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          // Controls are read before the save, so SaveSettings writes the dialog's values. With no
          // selection CB_GETCURSEL gives -1, which SetPicturePosition refuses, so the stored
          // position stays unchanged.
          customSettings.ReadControls(dialog);
          SaveReported(dialog, [&] {
            SetPicturePosition(static_cast<int>(SendDlgItemMessageW(dialog, kPicturePosition, CB_GETCURSEL, 0, 0)));
            SaveSettings();
          });
          // The dialog closes with IDOK even when the save failed; the failure is kept in
          // saveFailed_.
          EndDialog(dialog, IDOK);
          break;
        case IDCANCEL:
          // Cancel reloads the display settings from the store, dropping any change the display
          // settings dialog made to the framework object.
          ReloadSettings();
          EndDialog(dialog, IDCANCEL);
          break;
        case kDisplaySettingsButton: saver_.ShowDisplaySettingsDialog(dialog); break;
        case kSoundSettingsButton:
          // The sound dialog is modal and owned by this dialog; ActiveSettings still points at
          // this object, so SoundDlgThunk reaches the same instance.
          DialogBoxParamW(saver_.instance, MAKEINTRESOURCEW(2214), dialog, SoundDlgThunk, 0);
          break;
        case kWebsiteButton: OpenUrlInBrowser(kWebsiteAddress); break;
        default: break;
      }
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL SettingsDialogs::SoundDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      // The stored values are read again each time the sound dialog opens.
      soundVolume_ = ReadSoundVolume();
      soundBalance_ = ReadSoundBalance();
      muteSound_ = ReadMuteSound();
      SendDlgItemMessageW(dialog, kVolume, TBM_SETTICFREQ, 10, 0);
      SendDlgItemMessageW(dialog, kVolume, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
      // The volume slider runs inverted: its position is 100 minus the volume, so volume 80 sits
      // at position 20. The OK path undoes this in the same way.
      SendDlgItemMessageW(dialog, kVolume, TBM_SETPOS, TRUE, 100 - soundVolume_);
      // The balance control may be absent from the dialog template, so setting it up is guarded.
      if (GetDlgItem(dialog, kBalance)) {
        SendDlgItemMessageW(dialog, kBalance, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
        SendDlgItemMessageW(dialog, kBalance, TBM_SETPOS, TRUE, soundBalance_);
      }
      CheckDlgButton(dialog, kMute, muteSound_ ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          SaveReported(dialog, [&] {
            // A slider at position 30 gives volume 70; WriteSoundVolume clamps anything outside
            // 0..100.
            WriteSoundVolume(100 - static_cast<int>(SendDlgItemMessageW(dialog, kVolume, TBM_GETPOS, 0, 0)));
            // Without a balance control the stored balance stays as it is.
            if (GetDlgItem(dialog, kBalance))
              WriteSoundBalance(static_cast<int>(SendDlgItemMessageW(dialog, kBalance, TBM_GETPOS, 0, 0)));
            WriteMuteSound(IsDlgButtonChecked(dialog, kMute) == BST_CHECKED ? 1 : 0);
          });
          EndDialog(dialog, IDOK);
          break;
        // Cancel writes nothing; the copies read at WM_INITDIALOG are dropped.
        case IDCANCEL: EndDialog(dialog, IDCANCEL); break;
        default: break;
      }
      return TRUE;
    default:
      return FALSE;
  }
}
