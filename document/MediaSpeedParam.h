// A scaled speed that also integrates itself over time.
#pragma once

#include "document/UINTSclaleTo.h"

class MediaSpeedParam : public UINTSclaleTo<float> {
 public:
  using UINTSclaleTo<float>::UINTSclaleTo;
  // The scaled part as UINTSclaleTo copies it; the clock state is copied as it stands.
  MediaSpeedParam(const MediaSpeedParam&) = default;

  // Advances position by scaled x (now - lastTime), the elapsed time clamped to 0.2 s;
  // a time earlier than lastTime first sets lastTime back to it.
  void Advance(float now);

  // Scale, offset and raw value as UINTSclaleTo::CopyFrom, and the clock state.
  void CopyFrom(const MediaSpeedParam& other);

  float step() const { return step_; }
  float position() const { return position_; }
  float lastTime() const { return lastTime_; }
  void SetClock(float step, float position, float lastTime) {
    step_ = step;
    position_ = position;
    lastTime_ = lastTime;
  }

 private:
  float step_ = 0.0f;
  float position_ = 0.0f;
  float lastTime_ = 0.0f;
};
