/*
 * Holds the process-wide default view record and maps back-buffer points into view pixels.
 * TheViewMetrics points at a record at all times, because UseViewMetrics falls back to the default
 * on null.
 */
#include "render/ViewMetrics.h"

#include "render/ScreenViewMapping.h"

namespace {
ViewMetrics defaultMetrics;
}

ViewMetrics* TheViewMetrics = &defaultMetrics;

ViewMetrics* DefaultViewMetrics() { return &defaultMetrics; }

void UseViewMetrics(ViewMetrics* metrics) { TheViewMetrics = metrics ? metrics : &defaultMetrics; }

D3DXVECTOR3 ViewMetrics::ScreenToView(float x, float y, float z) const {
  const ScreenQuad::Corner* q = viewQuad.corners;
  const ScreenViewMapping& m = *TheScreenViewMapping;
  const float spanX = q[3].x - q[0].x;
  const float spanY = q[2].y - q[1].y;
  // For example, with corners at x 100 and 900 and viewWidth 1600, x 500 gives 800 before the zoom
  // is applied.
  const float fx = spanX != 0.0f ? static_cast<float>(viewWidth) * (x - q[0].x) / spanX : 0.0f;
  const float fy = spanY != 0.0f ? static_cast<float>(viewHeight) * (y - q[1].y) / spanY : 0.0f;
  return {fx * m.invZoomX - m.zoomOffsetX, fy * m.invZoomY - m.zoomOffsetY, z};
}
