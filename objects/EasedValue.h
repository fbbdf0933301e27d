// A value that moves towards its target at a fixed rate per step unit, stopping on it.
#pragma once

struct EasedValue {
  // Moves current by dt x rate unless it is already on target, never past the target.
  void Step(float dt);
  // A rate of 0 keeps the stored rate's magnitude; the rate's sign then points from
  // current towards the new target (+ when current < target, - otherwise).
  void SetTarget(float newTarget, float newRate);

  float current = 0.0f;
  float target = 0.0f;
  float rate = 0.0f;
};
