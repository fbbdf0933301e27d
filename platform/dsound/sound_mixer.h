// The software mixer behind the sound buffers: voices of sample bytes, decoded to stereo
// frame by frame as they play and resampled linearly to the output rate, weighted by
// their gains and the master gain, summed and clamped to [-1, 1]. On a device, SDL's
// audio callback renders; without one, callers render by hand (tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dsound/sample_decode.h"
#include "platform/win32/wintypes.h"

struct IDirectSound8;

// One playing sound. Fields the render function reads or writes are changed only under
// the mixer's lock.
struct SoundVoice {
  // The sample bytes of frameCount frames of frameBytes bytes each, decoded by decode;
  // never changed once made, and shared by the voices of buffers that hold the same
  // sound. Null: silence.
  std::shared_ptr<const std::vector<BYTE>> samples;
  StereoFrameDecoder decode = nullptr;
  std::uint32_t frameBytes = 0;
  std::uint64_t frameCount = 0;
  std::uint64_t step = 0;  // source frames per output frame, 32.32 fixed point
  std::uint64_t position = 0;  // source frame, 32.32 fixed point
  bool playing = false;
  bool looping = false;
  float gainLeft = 1.0f;
  float gainRight = 1.0f;
};

class SoundMixer {
 public:
  // A mixer without a device, rendered only by Render.
  explicit SoundMixer(int outputRate);
  ~SoundMixer();
  SoundMixer(const SoundMixer&) = delete;
  SoundMixer& operator=(const SoundMixer&) = delete;

  // Opens the default SDL audio output (float stereo, 48 kHz or the rate SDL grants) and
  // starts it; null when there is no audio device.
  static std::shared_ptr<SoundMixer> OpenDevice();

  int OutputRate() const { return outputRate_; }
  bool HasDevice() const { return device_ != 0; }

  // Mixes `frames` stereo frames into out (interleaved, replacing its content); voices
  // played once stop and rewind at their end. Allocates nothing.
  void Render(float* out, std::size_t frames);

  // Excludes the render function (the device's callback) while held.
  void Lock();
  void Unlock();

  // Under the lock.
  void AddVoice(SoundVoice* voice);
  void RemoveVoice(SoundVoice* voice);
  float masterGain = 1.0f;
  LONG masterLevel = 0;  // the primary buffer's volume that gave masterGain
  bool primaryPlaying = false;

 private:
  static void Callback(void* self, std::uint8_t* stream, int bytes);

  int outputRate_;
  std::uint32_t device_ = 0;
  std::vector<SoundVoice*> voices_;
};

// Gain of a level in hundredths of a decibel (<= 0): 10^(level / 2000); -10000 or less
// is silence.
float GainOfLevel(LONG level);

// A sound device object over the given mixer (DirectSoundCreate8 uses it with a device;
// tests with a mixer they render themselves).
HRESULT CreateDirectSoundOnMixer(std::shared_ptr<SoundMixer> mixer, IDirectSound8** ds);
