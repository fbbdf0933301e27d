/*
 * Keeps the process's DirectSound device and primary buffer in globals. InitDirectSound creates
 * them once, registers ReleaseDirectSound with atexit the first time a device exists, and starts
 * the primary buffer looping. PrimaryVolumeFor turns the user's settings into that buffer's level.
 */
#include "sound/InitDirectSound.h"

#include <algorithm>
#include <cstdlib>

IDirectSound8* TheDirectSound = nullptr;
IDirectSoundBuffer* PrimarySoundBuffer = nullptr;
DWORD SoundBufferFlags = DSBCAPS_STICKYFOCUS;

namespace {

// Registered after the device exists, so it runs before the mixer's own finalisers: the
// primary buffer goes first, then the device.
void ReleaseDirectSound() {
  if (PrimarySoundBuffer) {
    PrimarySoundBuffer->Release();
    PrimarySoundBuffer = nullptr;
  }
  if (TheDirectSound) {
    TheDirectSound->Release();
    TheDirectSound = nullptr;
  }
}

}  // namespace

bool InitDirectSound(HWND window) {
  if (TheDirectSound) return true;
  SoundBufferFlags = DSBCAPS_STICKYFOCUS;

  IDirectSound8* ds = nullptr;
  if (FAILED(DirectSoundCreate8(nullptr, &ds, nullptr)) || !ds) return false;
  TheDirectSound = ds;
  // The flag keeps a later retry after a failed initialisation from registering the finaliser
  // twice.
  static bool finaliserRegistered = false;
  if (!finaliserRegistered) {
    std::atexit(ReleaseDirectSound);
    finaliserRegistered = true;
  }
  if (FAILED(TheDirectSound->SetCooperativeLevel(window, DSSCL_NORMAL))) return false;

  DSBUFFERDESC desc{};
  desc.dwSize = kDsBufferDescSizeWin32;
  desc.dwFlags = SoundBufferFlags | DSBCAPS_CTRLVOLUME | DSBCAPS_PRIMARYBUFFER;
  // A primary buffer left from an earlier attempt is released before a new one is made.
  if (PrimarySoundBuffer) {
    PrimarySoundBuffer->Release();
    PrimarySoundBuffer = nullptr;
  }
  if (FAILED(TheDirectSound->CreateSoundBuffer(&desc, &PrimarySoundBuffer, nullptr)) || !PrimarySoundBuffer) {
    PrimarySoundBuffer = nullptr;
    return false;
  }
  return SUCCEEDED(PrimarySoundBuffer->Play(0, 0, DSBPLAY_LOOPING));
}

LONG PrimaryVolumeFor(int soundVolume, bool mute) {
  if (mute) return DSBVOLUME_MIN;
  // Example: 70 gives -1500, and -20 is clamped to 0, giving -5000.
  return (std::clamp(soundVolume, 0, 100) - 100) * 50;
}
