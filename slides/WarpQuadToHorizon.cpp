#include "slides/WarpQuadToHorizon.h"

void WarpQuadToHorizon(ScreenQuad& q, float f) {
  // At f = 1 the band would have no height to mirror from; stay just below it.
  if (!(f < 0.99f)) f = 0.99f;
  const float g = 1.0f - f;
  auto& c = q.corners;  // 0 bottom-left, 1 top-left, 2 bottom-right, 3 top-right

  const float oldV1 = c[1].v;
  const float oldV3 = c[3].v;
  c[1].v = f * c[1].v + g * c[0].v;
  c[3].v = f * c[3].v + g * c[2].v;

  c[1].y = f * c[0].y + g * c[1].y;
  c[3].y = f * c[2].y + g * c[3].y;

  const float k = 1.0f - (1.0f - 2.0f * f) / g;
  c[0].v = (1.0f - k) * c[1].v + k * oldV1;
  c[2].v = (1.0f - k) * c[3].v + k * oldV3;

  const float u = c[1].y - k * (c[1].y - c[0].y);
  const float s = c[0].y - u;
  c[0].y = u + s;
  c[1].y = c[1].y + s;
  c[2].y = s + (c[3].y - k * (c[3].y - c[2].y));
  c[3].y = c[3].y + s;
}
