// Controller of one clock hand: turns the hand about the clock's axle to the computer's
// local time of day.
#pragma once

#include <cstdint>

#include "platform/win32/time.h"
#include "render/DS_Frame.h"

class AC_ClockArrow : public DS_AnimationBase {
 public:
  // hour 1: the hour hand; 0: the minute hand. It points at twelve until it first reads
  // the time.
  explicit AC_ClockArrow(std::uint8_t hour);

  // world = base x rotation about y by the hand's angle; when the local time cannot be
  // read the hand keeps the turn of the last time that could.
  void Animate(DS_Frame* frame) override;

  // Degrees clockwise from twelve: the hour hand ((hour mod 12) + minute / 60) x 30
  // (seconds unused), the minute hand (minute + second / 60) x 6.
  static double HandAngle(bool hourHand, const LocalTimeOfDay& time);

  std::uint8_t hour;
  // The last turn read from the local time (identity before the first).
  D3DXMATRIX turn;
};
