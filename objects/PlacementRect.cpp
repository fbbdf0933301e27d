/*
 * Reads the placement's edges as whole view pixels for drawing. Hit tests map the back-buffer
 * point into view pixels through TheViewMetrics first.
 */
#include "objects/PlacementRect.h"

#include "render/ViewMetrics.h"

ScreenQuad PlacementQuad(const MediaRectangle& p) {
  return ScreenQuad::Rect(static_cast<float>(p.left.Get()), static_cast<float>(p.top.Get()),
                          static_cast<float>(p.right.Get()), static_cast<float>(p.bottom.Get()));
}

bool PlacementHit(const MediaRectangle& p, float x, float y) {
  return p.Contains(x, y, [](float bx, float by) { return TheViewMetrics->BackBufferToView(bx, by); });
}
