/*
 * Step stops at the target: current 0, target 10, rate 4 and dt 3 give 12, which is stored as 10.
 */
#include "objects/EasedValue.h"

#include <cmath>

void EasedValue::Step(float dt) {
  if (current == target) return;
  current += dt * rate;
  if (rate > 0.0f && current > target) current = target;
  if (rate < 0.0f && current < target) current = target;
}

void EasedValue::SetTarget(float newTarget, float newRate) {
  if (newRate != 0.0f) rate = newRate;
  target = newTarget;
  rate = current < target ? std::fabs(rate) : -std::fabs(rate);
}
