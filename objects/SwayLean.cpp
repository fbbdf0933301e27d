/*
 * When the sine is zero, phi is 90 and the lean is about 0.
 */
#include "objects/SwayLean.h"

#include <cmath>

#include "objects/Radians.h"

float SwayLean(float time, float phase, float amplitude) {
  const float phi = std::sin(time + phase) * amplitude + 90.0f;
  return 1.0f / std::tan(Radians(180.0f - phi));
}
