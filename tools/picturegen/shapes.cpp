#include "tools/picturegen/shapes.h"

#include <algorithm>
#include <cmath>

namespace picturegen {
namespace {

template <typename Distance>
void Paint(Canvas& c, float x0, float y0, float x1, float y1, const Colour& colour, Distance distance) {
  const int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
  const int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
  const int ix1 = std::min(c.Width() - 1, static_cast<int>(std::ceil(x1)) + 1);
  const int iy1 = std::min(c.Height() - 1, static_cast<int>(std::ceil(y1)) + 1);
  for (int y = iy0; y <= iy1; ++y)
    for (int x = ix0; x <= ix1; ++x) {
      const float cover = EdgeCoverage(distance(x + 0.5f, y + 0.5f));
      if (cover > 0) c.Blend(x, y, colour, cover);
    }
}

}  // namespace

void FillDisc(Canvas& c, float cx, float cy, float radius, const Colour& colour) {
  Paint(c, cx - radius, cy - radius, cx + radius, cy + radius, colour,
        [&](float x, float y) { return std::hypot(x - cx, y - cy) - radius; });
}

void StrokeSegment(Canvas& c, float x0, float y0, float x1, float y1, float width, const Colour& colour) {
  const float h = width / 2;
  const float dx = x1 - x0, dy = y1 - y0;
  const float len2 = std::max(1e-6f, dx * dx + dy * dy);
  Paint(c, std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h, colour,
        [&](float x, float y) {
          const float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0f, 1.0f);
          return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - h;
        });
}

void StrokeRing(Canvas& c, float cx, float cy, float radius, float width, const Colour& colour) {
  const float r = radius + width / 2;
  Paint(c, cx - r, cy - r, cx + r, cy + r, colour,
        [&](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - radius) - width / 2; });
}

}  // namespace picturegen
