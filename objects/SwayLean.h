// The sideways lean of swaying pictures and grass blades.
#pragma once

#include <cmath>

#include "objects/Radians.h"

// The tangent of (amplitude x sin(time + phase)) degrees, computed from the right angle
// the sway leans away from: phi = sin(time + phase) x amplitude + 90, then
// 1 / tan((180 - phi) x 2 x pi / 360), all in single precision.
inline float SwayLean(float time, float phase, float amplitude) {
  const float phi = std::sin(time + phase) * amplitude + 90.0f;
  return 1.0f / std::tan(Radians(180.0f - phi));
}
