/*
 * Drifts one leaf's position across the view. The constructor draws a random start point, wander
 * and speed factor. Animate measures the step from the shared LeafAnimationTime, moves the
 * translation or wraps it, and now and then draws a new wander.
 */
#include "objects/models/DS_SreamAnim.h"

#include <cmath>
#include <limits>

#include "objects/Random01.h"
#include "platform/win32/crt.h"
#include "render/ViewMetrics.h"
#include "slides/DS_2D_Light.h"

// Shared by every leaf controller; only read here.
float LeafAnimationTime = 0.0f;

DS_SreamAnim::DS_SreamAnim(const LeafDriftParams* p) : params(p) {
  const float x = Random01() * static_cast<float>(TheViewMetrics->viewWidth);
  const float y = Random01() * static_cast<float>(TheViewMetrics->viewHeight);
  D3DXMatrixTranslation(&translation, x, y, 0.0f);
  wander = Random01() * 2.0f - 1.0f;
  speedFactor = Random01() * 0.06f + 0.07f;
}

void DS_SreamAnim::Animate(DS_Frame*) {
  const LeafDriftParams& p = *params;
  const float t = LeafAnimationTime;
  // fabs gives a positive step even if the clock runs backwards. The 0.2 clamp keeps a leaf from
  // jumping after a pause.
  timeStep = std::fabs(t - lastTime);
  lastTime = t;
  if (timeStep > 0.2f) timeStep = 0.2f;

  const float k = static_cast<float>(p.sway.Get()) * 0.02f * wander;
  // Example: speed 50, factor 0.1, step 0.02 gives 50 x 0.1 x 0.02 x 50 = 5 pixels.
  const float length = static_cast<float>(p.speed.Get()) * speedFactor * timeStep * 50.0f;
  const float mx = length * (p.direction.x + p.crossDirection.x * k);
  const float my = length * (p.direction.y + p.crossDirection.y * k);

  const float w = static_cast<float>(TheViewMetrics->viewWidth);
  const float h = static_cast<float>(TheViewMetrics->viewHeight);
  const float m = static_cast<float>(p.size.Get()) * 0.5f;
  float& x = translation._41;
  float& y = translation._42;
  // A side wraps only when the leaf moves towards it. At most one case applies per step, and a
  // wrapping step does not also move the leaf.
  if (my > 0 && y > h + m) {
    x = RandomInRange(0, w);
    y = -m;
  } else if (my < 0 && y < -m) {
    x = RandomInRange(0, w);
    y = h + m;
  } else if (mx > 0 && x > w + m) {
    x = -m;
    y = RandomInRange(0, h);
  } else if (mx < 0 && x < -m) {
    x = w + m;
    y = RandomInRange(0, h);
  } else {
    x += mx;
    y += my;
  }

  // A turn rate of 0 never turns.
  const unsigned int rate = p.turnRate.Get();
  // Example: rate 10 gives bound 10; at speed 50 more than 2 s must pass, then rand() gives a
  // one-in-two chance of a new wander.
  const float bound = rate == 0 ? std::numeric_limits<float>::infinity() : 100.0f / static_cast<float>(rate);
  const float now = LeafAnimationTime;
  if ((now - lastTurnTime) * static_cast<float>(p.speed.Get()) * 0.1f > bound) {
    lastTurnTime = now;
    if (rand() % 2 == 1) wander = Random01() * 2.0f - 1.0f;
  }
}
