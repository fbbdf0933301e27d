// The process-wide copies of the user's sound settings: read from the settings store
// before every music file starts and used for the music's and the sound buffers' volume.
#pragma once

struct SoundSettings {
  int SoundVolume = 100;  // 0 (quietest) to 100 (full)
  int SoundBalance = 50;  // 0 (left) to 100 (right)
  int MuteSound = 0;      // non-zero: silence
};

extern SoundSettings TheSoundSettings;
