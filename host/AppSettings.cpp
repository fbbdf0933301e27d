/*
 * Reads the application's settings from the current user's settings key and shapes each value
 * before use. Every reader starts from its default and keeps it when the stored value is missing
 * or is not a 4-byte DWORD, then clamps or normalises it. The picture position is read once into a
 * function-local static cache and served from it until ForgetPicturePosition clears the cache's
 * flag.
 */
#include "host/AppSettings.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/registry.h"
#include "sound/SoundSettings.h"

namespace {

// The default goes through the clamp as well; a stored 250 reads as 100 and -3 as 0.
int ReadClamped(LPCWSTR name, int defaultValue, int low, int high) {
  int value = defaultValue;
  ReadSettingDword(value, name);
  return std::clamp(value, low, high);
}

struct PicturePositionCache {
  bool filled = false;
  int value = 2;
};
PicturePositionCache& PicPosCache() {
  static PicturePositionCache cache;
  return cache;
}

}  // namespace

bool ReadSettingDword(int& value, LPCWSTR name) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  // The key is opened with create access, so a first read makes an empty key if none exists;
  // failing that, nothing is read.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kAppRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      &disposition) != ERROR_SUCCESS)
    return false;
  BYTE data[4] = {};
  DWORD type = 0;
  DWORD size = sizeof(data);
  // The value is copied only when exactly 4 bytes of type REG_DWORD came back, so a string or an
  // 8-byte value leaves the caller's default as it was.
  const bool ok = RegQueryValueExW(key, name, nullptr, &type, data, &size) == ERROR_SUCCESS && size == 4 &&
                  type == REG_DWORD;
  RegCloseKey(key);
  if (ok) std::memcpy(&value, data, 4);
  return ok;
}

int ReadSoundVolume() { return ReadClamped(kSoundVolumeValue, 100, 0, 100); }
int ReadSoundBalance() { return ReadClamped(kSoundBalanceValue, 50, 0, 100); }
int ReadMuteSound() {
  int value = 0;
  ReadSettingDword(value, kMuteSoundValue);
  return value != 0 ? 1 : 0;
}

void ReadSoundSettings() {
  TheSoundSettings.SoundVolume = ReadSoundVolume();
  TheSoundSettings.SoundBalance = ReadSoundBalance();
  TheSoundSettings.MuteSound = ReadMuteSound();
}

int GetPicturePosition() {
  PicturePositionCache& cache = PicPosCache();
  if (!cache.filled) {
    int value = 2;
    ReadSettingDword(value, kPicPosValue);
    // This is not a clamp: an out-of-range value falls back to 2 on either side, so -1 gives 2,
    // not 0.
    cache.value = value >= 0 && value <= 2 ? value : 2;
    cache.filled = true;
  }
  return cache.value;
}

void ForgetPicturePosition() { PicPosCache().filled = false; }
