// Drawing only parts of a target: a textured quad that stands square on the target, less
// the pixels where its texture is clear, as scissor rectangles, and one draw repeated
// once inside each rectangle. The repeated draw is the same draw, so every pixel it
// reaches inside a rectangle comes out as it would without the scissor.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "render/TextureClearSpans.h"

// Where a quad lies on the target, in Direct3D pixel units (a pixel's centre at whole
// numbers): u runs from 0 at x = u0 to 1 at x = u1, v from 0 at y = v0 to 1 at y = v1,
// each linearly (either may run backwards).
struct QuadOnTarget {
  float u0 = 0, u1 = 0, v0 = 0, v1 = 0;
};

// Rectangles (right and bottom exclusive, inside bounds, none overlapping) that hold every
// pixel of bounds except some whose centres the quad maps, with a pixel to spare on every
// side, into the clear spans of map: bounds is cut into bands of bandRows rows, and each
// band leaves out the columns of its clear span. Without a usable quad or map, bounds
// whole.
std::vector<RECT> PartsAroundClear(const TextureClearMap& map, const QuadOnTarget& quad, const RECT& bounds,
                                   int bandRows);

// Calls draw once for every rectangle with the scissor test limited to it (within the
// scissor rectangle already in force, if any), then puts the scissor state back. Calls
// draw once as it is when the scissor state cannot be read or a rectangle reaches past
// the render target.
void DrawInRects(IDirect3DDevice9* device, std::span<const RECT> rects, const std::function<void()>& draw);
