// The application clock: the high-resolution counter, or the multimedia timer when
// there is none. With a fixed step it advances by exactly that much per frame instead.
#pragma once

#include <functional>

#include "platform/win32/windows.h"

class FrameClock {
 public:
  struct Sources {
    std::function<BOOL(LARGE_INTEGER*)> frequency = QueryPerformanceFrequency;
    std::function<BOOL(LARGE_INTEGER*)> counter = QueryPerformanceCounter;
    std::function<DWORD()> multimediaTime = timeGetTime;
  };

  FrameClock() = default;
  explicit FrameClock(Sources sources) : sources_(std::move(sources)) {}

  void Start();
  float GetAppTime();
  float GetElapsedTime();
  double GetAbsoluteTime();

  // Fixed stepping: from now on time moves only by `seconds` at each FrameDone.
  void SetFixedStep(double seconds);
  void FrameDone();

 private:
  void Init();
  // The current reading: counts (high resolution) or seconds (multimedia).
  double Now();

  Sources sources_;
  bool initialised_ = false;
  bool highResolution_ = false;
  double frequency_ = 1;
  double base_ = 0, stopTime_ = 0, lastElapsed_ = 0;
  bool stopped_ = true;
  bool fixed_ = false;
  double fixedStep_ = 0, fixedNow_ = 0;
};

// The process's application clock.
FrameClock& AppClock();
