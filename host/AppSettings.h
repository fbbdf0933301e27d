// The application's settings in the user's settings store, under kAppRegistryKey: the
// sound volume, balance and mute switch, and the picture position. Values that are
// missing keep their defaults; values out of range are brought into range.
#pragma once

#include "platform/win32/wintypes.h"

inline constexpr const char16_t* kAppRegistryKey = u"Software\\Quillmere\\Sceneweaver\\Screensaver\\";

// The stored names carry their quotes.
inline constexpr const char16_t* kSoundVolumeValue = u"\"SoundVolume\"";
inline constexpr const char16_t* kSoundBalanceValue = u"\"SoundBalance\"";
inline constexpr const char16_t* kMuteSoundValue = u"\"MuteSound\"";
inline constexpr const char16_t* kPicPosValue = u"\"PicPos\"";

// Reads a 4-byte value into value; a missing key or value, or one of another size,
// leaves it unchanged. False when nothing was read.
bool ReadSettingDword(int& value, LPCWSTR name);

// "SoundVolume" (0..100, default 100), "SoundBalance" (0..100, default 50) and "MuteSound"
// (default 0; any value other than 0 reads as 1), each read with its default and
// clamped.
int ReadSoundVolume();
int ReadSoundBalance();
int ReadMuteSound();
// Reads all three into TheSoundSettings.
void ReadSoundSettings();

// "PicPos": 0 Stretch, 1 Fit, 2 Fill; read once per process (default 2, and 2 for any
// value outside 0..2) and cached.
int GetPicturePosition();
// Forgets the cached picture position, so the next GetPicturePosition reads it again.
void ForgetPicturePosition();
