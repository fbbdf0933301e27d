#include "objects/SwayLean.h"

#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;

}  // namespace

float SwayLean(float time, float phase, float amplitude) {
  const float phi = std::sin(time + phase) * amplitude + 90.0f;
  const float k = (180.0f - phi) * 2.0f * kPi / 360.0f;
  return 1.0f / std::tan(k);
}
