/*
 * Integrates a scaled speed over time and copies it together with its clock.
 */
#include "document/MediaSpeedParam.h"

void MediaSpeedParam::Advance(float now) {
  if (lastTime_ > now) lastTime_ = now;
  float dt = now - lastTime_;
  // After a long pause, say 1.5 s, the position moves by at most scaled times 0.2.
  if (dt > 0.2f) dt = 0.2f;
  step_ = scaled() * dt;
  position_ = position_ + step_;
  lastTime_ = now;
}

void MediaSpeedParam::CopyFrom(const MediaSpeedParam& other) {
  UINTSclaleTo<float>::CopyFrom(other);
  SetClock(other.step_, other.position_, other.lastTime_);
}
