/*
 * Builds ScreenQuad corner sets: a given rectangle, the whole back buffer, a centred fit of a
 * picture's proportions, and a quad rescaled from a target's size to the back buffer's. Every
 * factory goes through Rect, which only writes positions into a default quad and so keeps the
 * constructor's texture coordinates and w of 1.
 */
#include "render/ScreenQuad.h"

#include "render/D3DHelpers.h"

ScreenQuad::ScreenQuad()
    : corners{{0, 0, 1, 0, 1}, {0, 0, 1, 0, 0}, {0, 0, 1, 1, 1}, {0, 0, 1, 1, 0}} {}

ScreenQuad ScreenQuad::Rect(float left, float top, float right, float bottom) {
  ScreenQuad q;
  // Corners 0 and 2 take the bottom edge because y grows downwards.
  q.corners[0].x = left;  q.corners[0].y = bottom;
  q.corners[1].x = left;  q.corners[1].y = top;
  q.corners[2].x = right; q.corners[2].y = bottom;
  q.corners[3].x = right; q.corners[3].y = top;
  return q;
}

void GetBackBufferSize(UINT* width, UINT* height) {
  const D3DSURFACE_DESC desc = GetBackBufferDesc();
  *width = desc.Width;
  *height = desc.Height;
}

ScreenQuad ScreenQuad::FullScreen() {
  UINT w, h;
  GetBackBufferSize(&w, &h);
  return Rect(0, 0, static_cast<float>(w), static_cast<float>(h));
}

ScreenQuad ScreenQuad::FitAspect(UINT pictureWidth, UINT pictureHeight, float width,
                                 float height) {
  // t is the target's height / width; a width of zero or less counts as square.
  const float t = width > 0 ? height / width : 1.0f;
  // A picture without pixels has no proportions of its own: it takes the target's,
  // so every value stays finite.
  const float a = (pictureWidth == 0 || pictureHeight == 0)
                      ? t
                      : static_cast<float>(pictureHeight) / static_cast<float>(pictureWidth);
  float x0, y0, w, h;
  // For example, a 200 x 100 picture (a = 0.5) on 800 x 600 (t = 0.75) fills the width: w = 800, h
  // = 400 and y0 = 100, giving Rect(0, 100, 800, 500). A taller picture fills the height and is
  // centred across.
  if (a > t) {
    h = height;
    w = height / a;
    x0 = (width - w) * 0.5f;
    y0 = 0;
  } else {
    w = width;
    h = width * a;
    x0 = 0;
    y0 = (height - h) * 0.5f;
  }
  return Rect(x0, y0, x0 + w, y0 + h);
}

ScreenQuad ScreenQuad::ScaleToBackBuffer(const ScreenQuad& quad, UINT width, UINT height) {
  UINT bw, bh;
  GetBackBufferSize(&bw, &bh);
  // A zero source size would divide by zero: that axis is left unscaled.
  const float sx = width ? static_cast<float>(bw) / static_cast<float>(width) : 1.0f;
  const float sy = height ? static_cast<float>(bh) / static_cast<float>(height) : 1.0f;
  ScreenQuad q = quad;
  // Only positions scale; texture coordinates and w stay as they were.
  for (auto& c : q.corners) {
    c.x *= sx;
    c.y *= sy;
  }
  return q;
}
