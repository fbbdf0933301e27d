#include "tools/picturegen/sprites.h"

#include <cmath>

#include "tools/picturegen/noise.h"
#include "tools/picturegen/shapes.h"

namespace picturegen {
namespace {

constexpr float kPi = 3.14159265f;

// Fills every pixel with white of the alpha that f(u, v) gives, u and v in [0, 1].
template <class F>
Canvas WhiteAlpha(int w, int h, F f) {
  Canvas c(w, h, {1, 1, 1, 0});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c.At(x, y).a = Clamp01(f((x + 0.5f) / w, (y + 0.5f) / h));
  return c;
}

}  // namespace

// A soft round glow with a thin four-pointed star through it.
Canvas SparkleSprite() {
  return WhiteAlpha(64, 64, [](float u, float v) {
    const float dx = u - 0.5f, dy = v - 0.5f, r = std::hypot(dx, dy) * 2;
    const float glow = std::exp(-r * r * 9);
    const float star = std::exp(-std::fabs(dx) * 60) * (1 - std::fabs(dy) * 2) +
                       std::exp(-std::fabs(dy) * 60) * (1 - std::fabs(dx) * 2);
    return (glow + 0.6f * std::max(star, 0.0f)) * (1 - SmoothStep(0.85f, 1, r));
  });
}

// A cloudy blob, densest in the middle and fading to nothing at the edge.
Canvas FogPuffSprite() {
  return WhiteAlpha(128, 128, [](float u, float v) {
    const float r = std::hypot(u - 0.5f, v - 0.5f) * 2;
    const float cloud = Fractal(u * 4, v * 4, 17, 4);
    return (1 - SmoothStep(0.2f, 1.0f, r)) * (0.35f + 0.65f * cloud) * 0.8f;
  });
}

// A vertical band of light, soft at its sides, fading out at both ends.
Canvas GodRaySprite() {
  return WhiteAlpha(64, 256, [](float u, float v) {
    const float side = std::exp(-std::pow((u - 0.5f) * 4.5f, 2.0f));
    const float ends = SmoothStep(0.0f, 0.35f, v) * (1 - SmoothStep(0.7f, 1.0f, v));
    return side * ends * (0.85f + 0.15f * ValueNoise(u * 6, v * 3, 5));
  });
}

// A thin streak, brightest at its lower end.
Canvas RainDropSprite() {
  return WhiteAlpha(16, 64, [](float u, float v) {
    const float side = std::exp(-std::pow((u - 0.5f) * 7.0f, 2.0f));
    return side * (0.2f + 0.7f * v) * (1 - SmoothStep(0.9f, 1.0f, v));
  });
}

// An autumn leaf: a pointed oval with a midrib and side veins, green turning to orange.
Canvas LeafSprite() {
  const int n = 128;
  Canvas c(n, n, {0.6f, 0.35f, 0.1f, 0});
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float u = (x + 0.5f) / n * 2 - 1, v = (y + 0.5f) / n * 2 - 1;  // v along the leaf
      const float halfWidth = 0.55f * std::pow(std::max(0.0f, 1 - v * v), 0.8f) * (1 - 0.25f * v);
      const float edge = (std::fabs(u) - halfWidth) * n * 0.5f;
      const float cover = EdgeCoverage(edge);
      if (cover <= 0) continue;
      Colour col = Mix(Rgb(0xC8641E), Rgb(0xE8A030), Fractal(u * 3 + 4, v * 3, 23, 3));
      col = Mix(col, Rgb(0x8A9A2A), Clamp01(0.5f - v) * 0.5f);
      const float rib = std::exp(-std::fabs(u) * 60);
      const float veins = std::exp(-std::fabs(std::fmod(v - std::fabs(u) * 0.8f + 2, 0.3f) - 0.15f) * 40) *
                          (std::fabs(u) < halfWidth * 0.9f ? 1.0f : 0.0f);
      col = Mix(col, Rgb(0x6A3A12), Clamp01(rib + veins * 0.5f) * 0.6f);
      col.a = cover;
      c.At(x, y) = col;
    }
  // the stalk
  StrokeSegment(c, n * 0.5f, n * 0.92f, n * 0.5f, n * 0.99f, 3, Rgb(0x5A3210));
  return c;
}

Canvas BirdFrames() {
  const int n = 64, frames = 4;
  Canvas c(n * frames, n, {0.1f, 0.1f, 0.12f, 0});
  const Colour dark = Rgb(0x1C1C22);
  for (int f = 0; f < frames; ++f) {
    const float ox = static_cast<float>(f * n), cy = n * 0.5f;
    // wing tips swing from high to low over the beat
    const float beat = std::cos(f * 2 * kPi / frames);
    const float tipY = cy - beat * n * 0.32f;
    const float elbowY = cy - beat * n * 0.14f;
    StrokeSegment(c, ox + n * 0.5f, cy, ox + n * 0.3f, elbowY, 4, dark);
    StrokeSegment(c, ox + n * 0.3f, elbowY, ox + n * 0.08f, tipY, 3, dark);
    StrokeSegment(c, ox + n * 0.5f, cy, ox + n * 0.7f, elbowY, 4, dark);
    StrokeSegment(c, ox + n * 0.7f, elbowY, ox + n * 0.92f, tipY, 3, dark);
    FillDisc(c, ox + n * 0.5f, cy + 1, 4.5f, dark);
    FillDisc(c, ox + n * 0.56f, cy - 1, 3, dark);
  }
  return c;
}

}  // namespace picturegen
