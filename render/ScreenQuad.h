// Four corners in target pixels (y grows downwards) with rhw and texture coordinates,
// in the engine's corner order: 0 bottom-left, 1 top-left, 2 bottom-right, 3 top-right.
// No buffers; the quad classes write these corners into their vertices.
#pragma once

#include "platform/d3d9/d3d9.h"

struct ScreenQuad {
  struct Corner {
    float x, y, w, u, v;
  };

  // The unit quad: every corner at (0, 0) with w 1; texture coordinates (0, 1), (0, 0),
  // (1, 1), (1, 0).
  ScreenQuad();

  // The rectangle [left, right] x [top, bottom] with the unit texture coordinates.
  static ScreenQuad Rect(float left, float top, float right, float bottom);
  // The whole back buffer of CurrentDevice (an empty quad without a device).
  static ScreenQuad FullScreen();
  // The largest rectangle with the picture's proportions inside width x height,
  // centred. A picture without pixels counts as the target's own proportions.
  static ScreenQuad FitAspect(UINT pictureWidth, UINT pictureHeight, float width, float height);
  template <class Picture>
  static ScreenQuad FitAspect(const Picture& picture, float width, float height) {
    return FitAspect(picture.width, picture.height, width, height);
  }
  // x scaled by back-buffer width / width and y by back-buffer height / height.
  static ScreenQuad ScaleToBackBuffer(const ScreenQuad& quad, UINT width, UINT height);

  float Width() const { return corners[3].x - corners[0].x; }
  float Height() const { return corners[0].y - corners[1].y; }

  Corner corners[4];
};

// The size of CurrentDevice's back buffer; 0 x 0 without a device or back buffer.
void GetBackBufferSize(UINT* width, UINT* height);
