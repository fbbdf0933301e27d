#include "tools/picturegen/shallows.h"

#include <cmath>

#include "tools/picturegen/noise.h"

namespace picturegen {
namespace {

// What the water lets through of the light from the bottom: red goes first.
constexpr Colour kTransmission{0.55f, 0.9f, 0.95f, 1};

Colour Filter(const Colour& c, const Colour& f) { return {c.r * f.r, c.g * f.g, c.b * f.b, c.a}; }

// A thin bright net like the light focused by small waves on the sand: high where the
// noise crosses its middle value.
float Net(float x, float y, unsigned seed) {
  const float a = 1 - std::fabs(2 * Fractal(x, y, seed, 3, 0.45f) - 1);
  const float b = 1 - std::fabs(2 * Fractal(x * 1.3f + 7.1f, y * 1.3f - 3.7f, seed + 5, 3, 0.45f) - 1);
  return std::pow(a, 10.0f) * 0.6f + std::pow(b, 12.0f) * 0.4f;
}

}  // namespace

Canvas PaintShallows(int width, int height, unsigned seed) {
  Canvas canvas(width, height);
  const float aspect = static_cast<float>(width) / height;
  const Colour sand = Rgb(0xE2CF9E), sandShadow = Rgb(0xB59E70), rock = Rgb(0x4B4A3C), weed = Rgb(0x3E5A2C);
  const Colour shallowWater = Rgb(0x48C8C4), deepWater = Rgb(0x0A3F6E), sheen = Rgb(0xDDEEF6);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
      const float su = u * aspect;
      // Depth: shallow towards the coast at the bottom left, deep towards the top right,
      // with sand bars and hollows wandering across.
      const float bars = Fractal(su * 2.2f, v * 2.2f, seed + 1, 4) - 0.5f;
      const float depth = Clamp01(-0.15f + 0.8f * (1 - v) + 0.3f * u + 0.55f * bars);
      // The bottom: rippled sand with rocks and weed in the shallows.
      const float grain = Fractal(su * 90, v * 90, seed + 2, 3);
      const float ridges = 0.5f + 0.5f * std::sin((su * 40 + v * 18) + 6 * Fractal(su * 3, v * 3, seed + 3, 3));
      Colour bottom = Mix(sandShadow, sand, Clamp01(0.55f + 0.35f * (ridges - 0.5f) + 0.3f * (grain - 0.5f)));
      const float stones = Fractal(su * 5, v * 5, seed + 4, 5);
      const float rocky = SmoothStep(0.62f, 0.68f, stones) * (1 - SmoothStep(0.45f, 0.8f, depth));
      const Colour stone = Mix(rock, weed, Clamp01(Fractal(su * 20, v * 20, seed + 6, 3) * 1.4f - 0.3f));
      bottom = Mix(bottom, Scale(stone, 0.8f + 0.4f * grain), rocky);
      // Light on the bottom, fading with depth, then the water's own colour.
      const float light = Net(su * 9, v * 9, seed + 7) * (1 - depth) * (1 - 0.7f * rocky);
      bottom = Mix(bottom, Rgb(0xFFFFF4), Clamp01(light * 1.2f));
      Colour c = Filter(bottom, kTransmission);
      c = Mix(c, Mix(shallowWater, deepWater, SmoothStep(0.3f, 1.0f, depth)), Clamp01(0.12f + 0.88f * std::pow(depth, 1.3f)));
      // The sky's sheen on the surface: soft streaks, stronger towards the far (top) edge.
      const float streak = Fractal(su * 1.5f, v * 6, seed + 8, 4);
      c = Mix(c, sheen, Clamp01(SmoothStep(0.55f, 0.85f, streak) * (0.12f + 0.2f * (1 - v))));
      c.a = 1;
      canvas.At(x, y) = c;
    }
  return canvas;
}

}  // namespace picturegen
