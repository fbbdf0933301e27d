/*
 * Keeps application time as a raw reading divided by the frequency; the reading is counter counts,
 * or seconds from the millisecond timer with a frequency of 1. Init probes the counter once. In
 * fixed-step mode the reading is fixedNow_, which only FrameDone advances.
 */
#include "host/frame_clock.h"

void FrameClock::Init() {
  if (initialised_) return;
  initialised_ = true;
  LARGE_INTEGER f{};
  highResolution_ = sources_.frequency(&f) && f.QuadPart > 0;
  frequency_ = highResolution_ ? static_cast<double>(f.QuadPart) : 1.0;
}

double FrameClock::Now() {
  Init();
  // fixedNow_ is in seconds, so it is scaled into counts to match the other readings.
  if (fixed_) return highResolution_ ? fixedNow_ * frequency_ : fixedNow_;
  if (highResolution_) {
    LARGE_INTEGER c{};
    sources_.counter(&c);
    return static_cast<double>(c.QuadPart);
  }
  // An unsigned reading, so a wrap of the millisecond timer stays positive.
  return static_cast<double>(static_cast<DWORD>(sources_.multimediaTime())) * 0.001;
}

void FrameClock::Start() {
  const double now = Now();
  // On a fresh clock stopped_ is true and stopTime_ is 0, so base_ becomes the current reading and
  // GetAppTime starts at 0.
  if (stopped_) base_ += now - stopTime_;
  stopTime_ = 0;
  lastElapsed_ = now;
  stopped_ = false;
}

float FrameClock::GetAppTime() {
  const double t = stopTime_ != 0 ? stopTime_ : Now();
  return static_cast<float>((t - base_) / frequency_);
}

float FrameClock::GetElapsedTime() {
  const double t = stopTime_ != 0 ? stopTime_ : Now();
  const double elapsed = (t - lastElapsed_) / frequency_;
  lastElapsed_ = t;
  return static_cast<float>(elapsed);
}

double FrameClock::GetAbsoluteTime() {
  return Now() / frequency_;
}

void FrameClock::SetFixedStep(double seconds) {
  Init();
  fixed_ = true;
  fixedStep_ = seconds;
  fixedNow_ = 0;
  base_ = stopTime_ = lastElapsed_ = 0;
  stopped_ = true;
}

void FrameClock::FrameDone() {
  if (fixed_) fixedNow_ += fixedStep_;
}

FrameClock& AppClock() {
  static FrameClock clock;
  return clock;
}
