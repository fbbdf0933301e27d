#include "objects/models/AC_ClockArrow.h"

#include "objects/Radians.h"

AC_ClockArrow::AC_ClockArrow(std::uint8_t hour) : hour(hour) { D3DXMatrixIdentity(&turn); }

double AC_ClockArrow::HandAngle(bool hourHand, const LocalTimeOfDay& t) {
  if (hourHand) return ((t.hour % 12) + t.minute / 60.0) * 30.0;
  return (t.minute + t.second / 60.0) * 6.0;
}

void AC_ClockArrow::Animate(DS_Frame* frame) {
  LocalTimeOfDay now;
  if (GetLocalTimeOfDay(&now)) {
    const float angle = static_cast<float>(HandAngle(hour != 0, now));
    D3DXMatrixRotationY(&turn, Radians(angle));
  }
  // The world is rebuilt from the base every frame, also when the time could not be read:
  // the frame update puts the parent's transform on top of whatever is left here.
  D3DXMatrixMultiply(&frame->world, &frame->base, &turn);
}
