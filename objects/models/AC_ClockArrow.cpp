#include "objects/models/AC_ClockArrow.h"

#include "objects/Radians.h"

double AC_ClockArrow::HandAngle(bool hourHand, const LocalTimeOfDay& t) {
  if (hourHand) return ((t.hour % 12) + t.minute / 60.0) * 30.0;
  return (t.minute + t.second / 60.0) * 6.0;
}

void AC_ClockArrow::Animate(DS_Frame* frame) {
  LocalTimeOfDay now;
  if (!GetLocalTimeOfDay(&now)) return;
  const float angle = static_cast<float>(HandAngle(hour != 0, now));
  D3DXMATRIX turn;
  D3DXMatrixRotationY(&turn, Radians(angle));
  D3DXMatrixMultiply(&frame->world, &frame->base, &turn);
}
