/*
 * Turns a drift angle into screen-space direction vectors.
 */
#include "objects/models/LeafDriftParams.h"

#include "objects/Radians.h"

namespace {

D3DXVECTOR4 TurnedUnitX(unsigned int degrees) {
  D3DXMATRIX rotation;
  D3DXMatrixRotationZ(&rotation, static_cast<float>(degrees) * kPi / 180.0f);
  const D3DXVECTOR4 unitX(1, 0, 0, 0);
  D3DXVECTOR4 out;
  D3DXVec4Transform(&out, &unitX, &rotation);
  // Screen y grows downwards.
  out.y = -out.y;
  return out;
}

}  // namespace

// Example: angle 90 turns (1, 0) into (0, 1), flipped to (0, -1), which points up the screen; the
// cross direction for angle 0 equals the default.
void LeafDriftParams::SetDirection(unsigned int angle) {
  directionAngle = angle;
  direction = TurnedUnitX(angle);
  crossDirection = TurnedUnitX(angle + 90u);
}
