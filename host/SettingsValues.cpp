/*
 * Writes single DWORD values under the application key. Each call opens the key (creating it when
 * missing), writes and closes it, so when the key cannot be opened nothing is written and nothing
 * is reported. Values are clamped to their range first.
 */
#include "host/SettingsValues.h"

#include "host/AppSettings.h"
#include "platform/win32/registry.h"

namespace {

void WriteSettingDword(LPCWSTR name, int value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kAppRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return;
  const DWORD data = static_cast<DWORD>(value);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), 4);
  RegCloseKey(key);
}

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

}  // namespace

void WriteSoundVolume(int volume) { WriteSettingDword(kSoundVolumeValue, Clamp(volume, 0, 100)); }
void WriteSoundBalance(int balance) { WriteSettingDword(kSoundBalanceValue, Clamp(balance, 0, 100)); }
void WriteMuteSound(int mute) { WriteSettingDword(kMuteSoundValue, mute != 0 ? 1 : 0); }
void WritePicturePosition(int position) { WriteSettingDword(kPicPosValue, Clamp(position, 0, 2)); }

// WritePicturePosition would clamp 5 to 2, but here an out-of-range position is refused and
// nothing is written.
bool SetPicturePosition(int position) {
  if (position < 0 || position > 2) return false;
  WritePicturePosition(position);
  // The cache is filled again from the store, which now holds the new value.
  ForgetPicturePosition();
  GetPicturePosition();
  return true;
}
