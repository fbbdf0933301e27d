// Anti-aliased shapes painted by distance: discs, rings and strokes.
#pragma once

#include "tools/picturegen/canvas.h"

namespace picturegen {

// Coverage of a pixel whose centre lies `distance` inside (negative) or outside an edge.
inline float EdgeCoverage(float distance) { return Clamp01(0.5f - distance); }

void FillDisc(Canvas& c, float cx, float cy, float radius, const Colour& colour);
void StrokeSegment(Canvas& c, float x0, float y0, float x1, float y1, float width, const Colour& colour);
void StrokeRing(Canvas& c, float cx, float cy, float radius, float width, const Colour& colour);

}  // namespace picturegen
