// The current view: the back-buffer-to-view scale, the quad of the current background
// picture and that picture's size in pixels. The 2D light that sets its view size
// writes it; parameters, lights and scene objects read it.
#pragma once

#include "render/ScreenQuad.h"

struct ViewMetrics {
  float scaleX = 0;
  float scaleY = 0;
  ScreenQuad viewQuad;  // the unit quad until a view is set
  int viewWidth = 0;
  int viewHeight = 0;
};

// The record in use: a process-wide default, or one a render unit installs while it is
// processed (null switches back to the default).
extern ViewMetrics* TheViewMetrics;
ViewMetrics* DefaultViewMetrics();
void UseViewMetrics(ViewMetrics* metrics);
