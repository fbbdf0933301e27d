// The process's DirectSound device and its primary buffer, created once on first use by
// the application and released when the process exits.
#pragma once

#include "platform/dsound/dsound.h"

// Null until InitDirectSound succeeds in creating the device.
extern IDirectSound8* TheDirectSound;
// The primary buffer, playing looped; its volume is the master volume of every sound.
extern IDirectSoundBuffer* PrimarySoundBuffer;
// The base flags of every buffer the program creates.
extern DWORD SoundBufferFlags;

// Creates the device (with normal cooperation for window) and the looping primary buffer.
// True when the device already exists. False at the first failure; a failed device
// creation leaves TheDirectSound null, so a later call tries again.
bool InitDirectSound(HWND window);

// The primary buffer's volume for the user's settings: silence when muted, else
// (volume - 100) x 50 hundredths of a decibel, volume clamped to 0..100.
LONG PrimaryVolumeFor(int soundVolume, bool mute);
