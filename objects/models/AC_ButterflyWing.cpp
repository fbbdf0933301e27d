/*
 * Applies the wing turn and face order that the butterfly controller writes each step.
 */
#include "objects/models/AC_ButterflyWing.h"

AC_ButterflyWing::AC_ButterflyWing() { D3DXMatrixIdentity(&wing); }

void AC_ButterflyWing::Animate(DS_Frame* frame) {
  D3DXMatrixMultiply(&frame->world, &frame->base, &wing);
  frame->frontFirst = side != 0;
}
