// The current view: the back-buffer-to-view scale, the quad of the current background
// picture and that picture's size in pixels. The 2D light that sets its view size
// writes it; parameters, lights and scene objects read it.
#pragma once

#include "platform/d3dx9/d3dx9math.h"
#include "render/ScreenQuad.h"

struct ViewMetrics {
  float scaleX = 0;
  float scaleY = 0;
  ScreenQuad viewQuad;  // the unit quad until a view is set
  int viewWidth = 0;
  int viewHeight = 0;

  // A back-buffer point in view pixels, through the view quad (its first corner and the
  // width to the fourth for x, its second corner and the height to the third for y) and
  // the camera's zoom of TheScreenViewMapping; z is kept. A quad without width or height
  // maps that axis to the zoom offset alone.
  D3DXVECTOR3 ScreenToView(float x, float y, float z) const;
  // A point scaled by the back-buffer-to-view scale, then ScreenToView (z 0): the
  // mapping MediaRectangle::Contains takes for hit tests in view pixels.
  D3DXVECTOR3 BackBufferToView(float x, float y) const { return ScreenToView(x * scaleX, y * scaleY, 0.0f); }
};

// The record in use: a process-wide default, or one a render unit installs while it is
// processed (null switches back to the default).
extern ViewMetrics* TheViewMetrics;
ViewMetrics* DefaultViewMetrics();
void UseViewMetrics(ViewMetrics* metrics);
