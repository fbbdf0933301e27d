#include "tools/picturegen/pictures.h"

#include <cmath>

#include "tools/picturegen/landscape.h"
#include "tools/picturegen/noise.h"
#include "tools/picturegen/shallows.h"
#include "tools/picturegen/shapes.h"
#include "tools/picturegen/sprites.h"

namespace picturegen {
namespace {

constexpr float kPi = 3.14159265f;

// ---- Landscapes ------------------------------------------------------------------------

LandscapeStyle DuskLake() {
  LandscapeStyle s;
  s.seed = 41;
  s.skyTop = Rgb(0x2B3A67);
  s.skyHorizon = Rgb(0xF2A56B);
  s.sunX = 0.62f, s.sunY = 0.50f, s.sunRadius = 0.028f, s.sunGlow = 0.75f;
  s.sunColour = Rgb(0xFFC98A);
  s.cloudCover = 0.38f, s.cloudScale = 0.4f;
  s.cloudLight = Rgb(0xF8B98C), s.cloudShadow = Rgb(0x6A5072);
  s.ridges = {{0.50f, 0.05f, 2.5f, 0, 0, Rgb(0x6E6289), Rgb(0x9C7E94), 0.45f},
              {0.54f, 0.04f, 4.0f, 0, 0, Rgb(0x453F62), Rgb(0x6B5A78), 0.2f},
              {0.58f, 0.015f, 3.0f, 34, 0.07f, Rgb(0x17182A), Rgb(0x2A2538), 0}};
  s.waterLine = 0.62f;
  s.waterTint = Rgb(0x1D2440);
  s.mist = 0.4f;
  return s;
}

LandscapeStyle GreenHills() {
  LandscapeStyle s;
  s.seed = 7;
  s.skyTop = Rgb(0x3C7AC8);
  s.skyHorizon = Rgb(0xCFE4F2);
  s.sunX = 0.2f, s.sunY = 0.12f, s.sunRadius = 0.025f, s.sunGlow = 0.35f;
  s.sunColour = Rgb(0xFFF6DC);
  s.cloudCover = 0.5f, s.cloudScale = 0.3f;
  s.cloudLight = Rgb(0xFFFFFF), s.cloudShadow = Rgb(0x9AA8BF);
  s.ridges = {{0.52f, 0.12f, 2.0f, 0, 0, Rgb(0x7E9CB0), Rgb(0xA6BCC8), 0.5f},
              {0.62f, 0.14f, 2.6f, 0, 0, Rgb(0x4F7F4A), Rgb(0x8DB35E), 0.2f},
              {0.74f, 0.14f, 1.6f, 22, 0.035f, Rgb(0x3C6B2E), Rgb(0x9CC15A), 0.05f},
              {0.88f, 0.10f, 1.2f, 0, 0, Rgb(0x2F5A22), Rgb(0x7FAE44), 0}};
  return s;
}

LandscapeStyle MistyForest() {
  LandscapeStyle s;
  s.seed = 19;
  s.skyTop = Rgb(0x8A9FA8);
  s.skyHorizon = Rgb(0xDCE3DC);
  s.sunX = 0.78f, s.sunY = 0.22f, s.sunRadius = 0.035f, s.sunGlow = 0.3f;
  s.sunColour = Rgb(0xF4F0DC);
  s.cloudCover = 0.2f, s.cloudScale = 0.5f;
  s.cloudLight = Rgb(0xF0F2EE), s.cloudShadow = Rgb(0xA8B4B4);
  s.ridges = {{0.45f, 0.06f, 2.2f, 40, 0.04f, Rgb(0x8FA39C), Rgb(0x9FB0A8), 0.55f},
              {0.56f, 0.06f, 2.8f, 34, 0.06f, Rgb(0x5E7A6E), Rgb(0x6F8A7C), 0.35f},
              {0.68f, 0.05f, 2.0f, 26, 0.09f, Rgb(0x34503F), Rgb(0x486552), 0.15f},
              {0.84f, 0.04f, 1.5f, 16, 0.16f, Rgb(0x14261B), Rgb(0x22392A), 0}};
  s.mist = 1.0f;
  return s;
}

LandscapeStyle SeaCoast() {
  LandscapeStyle s;
  s.seed = 73;
  s.skyTop = Rgb(0x1F5FA0);
  s.skyHorizon = Rgb(0xBFDCEB);
  s.sunX = 0.35f, s.sunY = 0.28f, s.sunRadius = 0.022f, s.sunGlow = 0.45f;
  s.sunColour = Rgb(0xFFF3D6);
  s.cloudCover = 0.3f, s.cloudScale = 0.6f;
  s.cloudLight = Rgb(0xFFFFFF), s.cloudShadow = Rgb(0xA5B5CC);
  // A far headland and a near green cliff on the right, the sea in front of both.
  Ridge far{0.55f, 0.03f, 1.5f, 0, 0, Rgb(0x6D8CA6), Rgb(0x8FA9BC), 0.45f};
  Ridge cliff{0.42f, 0.08f, 2.0f, 14, 0.04f, Rgb(0x4C5B35), Rgb(0x8DA35A), 0};
  far.start = -0.35f;
  cliff.start = 0.62f;
  s.ridges = {far, cliff};
  s.waterLine = 0.6f;
  s.waterTint = Rgb(0x1E6A86);
  return s;
}

LandscapeStyle EveningMeadow() {
  LandscapeStyle s;
  s.seed = 101;
  s.skyTop = Rgb(0x3B4F8A);
  s.skyHorizon = Rgb(0xE8C7A0);
  s.sunX = 0.3f, s.sunY = 0.58f, s.sunRadius = 0.03f, s.sunGlow = 0.6f;
  s.sunColour = Rgb(0xFFD7A0);
  s.cloudCover = 0.42f, s.cloudScale = 0.35f;
  s.cloudLight = Rgb(0xF6D2B4), s.cloudShadow = Rgb(0x7A6C8C);
  s.ridges = {{0.60f, 0.05f, 2.0f, 0, 0, Rgb(0x7F7496), Rgb(0xA38FA2), 0.4f},
              {0.68f, 0.06f, 2.5f, 12, 0.05f, Rgb(0x3E4A3E), Rgb(0x6E7A52), 0.1f},
              {0.80f, 0.05f, 1.4f, 0, 0, Rgb(0x3A5228), Rgb(0x8A9A48), 0}};
  s.mist = 0.5f;
  return s;
}

Canvas Landscape(LandscapeStyle (*style)(), int w, int h) { return PaintLandscape(w, h, style()); }
// The water effect shifts the picture by up to about 2 % of its height.
Canvas WaterMap(LandscapeStyle (*style)(), int w, int h) { return PaintWaterMap(w, h, style(), 0.03f); }

// ---- Emblem, splash and icon ------------------------------------------------------------

// A leaf (two crossing arcs) inside a ring, drawn at centre (cx, cy) with radius r.
void Emblem(Canvas& c, float cx, float cy, float r) {
  const Colour gold = Rgb(0xE8C97A);
  StrokeRing(c, cx, cy, r, r * 0.045f, gold);
  StrokeRing(c, cx, cy, r * 0.9f, r * 0.012f, Rgb(0xE8C97A, 0.6f));
  const float a = -kPi / 4;  // leaf axis, tip to the upper right
  const float ax = std::cos(a), ay = std::sin(a);
  const float len = r * 0.62f, bulge = r * 0.25f;
  for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); ++y)
    for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r); ++x) {
      const float px = x + 0.5f - cx, py = y + 0.5f - cy;
      const float along = px * ax + py * ay, across = -px * ay + py * ax;
      const float t = along / len;  // -1 .. 1
      if (std::fabs(t) >= 1) continue;
      const float half = bulge * (1 - t * t);
      const float d = std::fabs(across) - half;
      const float cover = EdgeCoverage(d);
      if (cover <= 0) continue;
      Colour leaf = Mix(Rgb(0x4E9A5B), Rgb(0xB7D77A), (t + 1) / 2);
      leaf = Mix(leaf, Rgb(0x2F6B3E), SmoothStep(0, half, across) * 0.35f);
      c.Blend(x, y, leaf, cover);
    }
  StrokeSegment(c, cx - ax * len * 0.95f, cy - ay * len * 0.95f, cx + ax * len * 0.9f, cy + ay * len * 0.9f, r * 0.02f,
                Rgb(0xF3E6B0, 0.8f));
  StrokeSegment(c, cx - ax * len * 1.0f, cy - ay * len * 1.0f, cx - ax * len * 1.3f + ay * r * 0.06f,
                cy - ay * len * 1.3f - ax * r * 0.06f, r * 0.035f, Rgb(0x4E9A5B));
}

Canvas Splash() {
  const int n = 512;
  Canvas c(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float d = std::hypot(x + 0.5f - n / 2.0f, y + 0.5f - n / 2.0f) / (n / 2.0f);
      const float grain = Fractal(x / 40.0f, y / 40.0f, 3, 4);
      c.At(x, y) = Mix(Mix(Rgb(0x1F5560), Rgb(0x141A3A), Clamp01(d * 0.9f)), Rgb(0x2A6C72), grain * 0.18f);
    }
  Emblem(c, n / 2.0f, n / 2.0f, n * 0.33f);
  return c;
}

Canvas Icon() {
  const int n = 64;
  Canvas c(n, n, {0, 0, 0, 0});
  FillDisc(c, n / 2.0f, n / 2.0f, n / 2.0f - 1, Rgb(0x1D3F55));
  Emblem(c, n / 2.0f, n / 2.0f, n * 0.4f);
  return c;
}

// ---- Noise and bump pictures -----------------------------------------------------------

// Grey fractal noise that tiles; period = lattice cells across the picture.
Canvas GreyNoise(int n, int period, unsigned seed) {
  Canvas c(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float v = Fractal(x * period / float(n), y * period / float(n), seed, 5, 0.55f, period);
      const float g = Clamp01((v - 0.5f) * 1.8f + 0.5f);
      c.At(x, y) = {g, g, g, 1};
    }
  return c;
}
Canvas ProgramNoise() { return GreyNoise(512, 8, 2); }
Canvas ModuleNoise() { return GreyNoise(256, 8, 8); }

// Heat shimmer: tall soft streaks, tiling both ways.
Canvas FlameBump() {
  const int n = 256;
  Canvas c(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float v = Fractal(x * 16.0f / n, y * 4.0f / n, 62, 4, 0.5f, 16);
      c.At(x, y) = {v, v, v, 1};
    }
  return c;
}

// Water: crossing ripple trains with whole-number wave counts (so it tiles) and noise.
Canvas WaterBump() {
  const int n = 256;
  Canvas c(n, n);
  const struct { float kx, ky, amp; } waves[] = {{3, 1, 0.3f}, {-2, 4, 0.25f}, {5, -3, 0.15f}, {1, 7, 0.1f}};
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float u = x / float(n), v = y / float(n);
      float h = 0.5f;
      for (const auto& w : waves) h += w.amp * 0.5f * std::sin(2 * kPi * (w.kx * u + w.ky * v));
      h += (Fractal(u * 8, v * 8, 89, 4, 0.5f, 8) - 0.5f) * 0.5f;
      h = Clamp01(h);
      c.At(x, y) = {h, h, h, 1};
    }
  return c;
}

// ---- Fire ------------------------------------------------------------------------------

// Flame tongues rising from the bottom edge: white-yellow at the base through orange and
// red into transparency, tiling sideways.
Canvas FirePattern(unsigned seed, float reach) {
  const int n = 256;
  Canvas c(n, n, {0, 0, 0, 0});
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float u = x / float(n), up = 1 - y / float(n);  // 0 at the bottom
      const float tongue = Fractal(u * 6, up * 3, seed, 4, 0.5f, 6);
      const float height = reach * (0.55f + 0.7f * tongue);
      const float heat = Clamp01(1 - up / height);
      const float t = std::pow(heat, 1.3f);
      Colour col = t > 0.6f ? Mix(Rgb(0xFFA531), Rgb(0xFFF4C4), (t - 0.6f) / 0.4f)
                 : t > 0.25f ? Mix(Rgb(0xD8381A), Rgb(0xFFA531), (t - 0.25f) / 0.35f)
                             : Mix(Rgb(0x5A0E08), Rgb(0xD8381A), t / 0.25f);
      col.a = SmoothStep(0, 0.3f, heat);
      c.At(x, y) = col;
    }
  return c;
}
Canvas FireLightPattern() { return FirePattern(7, 0.85f); }
Canvas FireEffectPattern() { return FirePattern(93, 0.7f); }

// ---- Lightning -------------------------------------------------------------------------

// A bolt segment along u: a bright core across v fading into a glow, constant between the
// end caps (u 0.195 and 0.805) and rounded off in them.
Canvas Bolt(float core, float glow) {
  const int w = 256, h = 64;
  Canvas c(w, h, {0, 0, 0, 0});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
      const float cap = u < 0.195f ? u / 0.195f : u > 0.805f ? (1 - u) / 0.195f : 1;
      const float across = std::fabs(v - 0.5f) * 2;  // 0 centre, 1 edge
      const float reach = std::sqrt(Clamp01(cap));
      const float d = across / std::max(0.05f, reach);
      const float i = std::exp(-d * d / (core * core)) + glow * std::exp(-d * d / 0.18f) * (1 - across);
      c.At(x, y) = {1, 1, 1, Clamp01(i * std::min(1.0f, cap * 3))};
    }
  return c;
}
Canvas BoltSharp() { return Bolt(0.08f, 0.55f); }
Canvas BoltSoft() { return Bolt(0.18f, 0.8f); }

// ---- Glyphs ----------------------------------------------------------------------------

// A strip of 32 x 1024: height div width + 2 = 34 bands, one glyph each, white on clear.
// Each glyph is a few strokes on a 3 x 5 grid chosen from a hash, so they read as a
// script of our own.
Canvas GlyphStrip() {
  const int w = 32, h = 1024, count = h / w + 2;
  Canvas c(w, h, {1, 1, 1, 0});
  const float band = h / float(count);
  for (int g = 0; g < count; ++g) {
    const float top = g * band + band * 0.14f, left = w * 0.2f;
    const float sx = w * 0.3f, sy = band * 0.18f;
    auto px = [&](int gx) { return left + gx * sx; };
    auto py = [&](int gy) { return top + gy * sy; };
    // A spine, then strokes between grid points.
    const int spine = static_cast<int>(Hash(g, 1, 40) % 3);
    StrokeSegment(c, px(spine), py(0), px(spine), py(4), 2.6f, {1, 1, 1, 1});
    const int strokes = 2 + static_cast<int>(Hash(g, 2, 40) % 3);
    for (int s = 0; s < strokes; ++s) {
      const uint32_t r = Hash(g, 10 + s, 40);
      const int gy = r % 5, gx1 = (r >> 4) % 3, gx0 = (r >> 8) % 3;
      const int gy1 = std::min(4, gy + static_cast<int>((r >> 12) % 2));
      if (gx0 == gx1 && gy == gy1) continue;
      StrokeSegment(c, px(gx0), py(gy), px(gx1), py(gy1), 2.2f, {1, 1, 1, 1});
    }
  }
  return c;
}

// ---- Glass ball and stand --------------------------------------------------------------

// The glint: a soft window-shaped highlight at the upper left, a small sharp spark and a
// thin bright rim, on a clear picture.
Canvas BallHighlight() {
  const int n = 512;
  Canvas c(n, n, {1, 1, 1, 0});
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float u = (x + 0.5f) / n * 2 - 1, v = (y + 0.5f) / n * 2 - 1;
      const float r = std::hypot(u, v);
      if (r > 1) continue;
      const float hx = (u + 0.38f) / 0.34f, hy = (v + 0.42f) / 0.22f;
      const float soft = std::exp(-(hx * hx + hy * hy) * 1.6f) * 0.75f;
      const float spark = std::exp(-((u + 0.5f) * (u + 0.5f) + (v + 0.5f) * (v + 0.5f)) / 0.0015f);
      const float rim = SmoothStep(0.9f, 0.985f, r) * (1 - SmoothStep(0.985f, 1.0f, r)) * 0.45f *
                        (0.5f + 0.5f * std::max(0.0f, -u * 0.7f - v * 0.7f));
      c.At(x, y) = {1, 1, 1, Clamp01(soft + spark + rim)};
    }
  return c;
}

// The body of the glass: darkening towards the edge (so the ball reads as round), a warm
// light caught at the bottom.
Canvas BallShade() {
  const int n = 512;
  Canvas c(n, n, {0, 0, 0, 0});
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float u = (x + 0.5f) / n * 2 - 1, v = (y + 0.5f) / n * 2 - 1;
      const float r = std::hypot(u, v);
      if (r > 1) continue;
      const float edge = std::pow(SmoothStep(0.55f, 1.0f, r), 1.5f) * 0.55f;
      const float caustic = std::exp(-((u * u) / 0.12f + (v - 0.72f) * (v - 0.72f) / 0.012f)) * 0.35f;
      Colour col = Mix(Rgb(0x0C1828), Rgb(0xFFE2A8), caustic / std::max(0.001f, edge + caustic));
      col.a = Clamp01(edge + caustic);
      c.At(x, y) = col;
    }
  return c;
}

// A turned wooden stand whose top is cut away in the shape of the ball that rests in it.
// The stand quad spans -230.4..232.9 across and -185.6 (top) .. -372.2 (bottom) in the
// ball's units, where the ball is a circle of radius 256 about the origin.
Canvas Stand() {
  const int w = 512, h = 256;
  Canvas c(w, h, {0, 0, 0, 0});
  const float left = -230.4f, right = 232.9f, top = -185.61412f, bottom = -372.19293f;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float bx = left + (x + 0.5f) / w * (right - left);
      const float by = top + (y + 0.5f) / h * (bottom - top);
      const float outsideBall = std::hypot(bx, by) - 250;  // > 0 below the ball
      const float depth = (top - by) / (top - bottom);       // 0 at the top, 1 at the bottom
      // Profile: narrow collar under the ball widening to a broad foot.
      const float halfWidth = 120 + 100 * std::pow(depth, 2.2f);
      const float side = std::fabs(bx) - halfWidth;
      const float cover = EdgeCoverage(std::max(-outsideBall, side) * 1.1f);
      if (cover <= 0) continue;
      const float grain = Fractal(bx / 60, by / 4, 60, 4);
      const float round = 1 - std::pow(std::fabs(bx) / halfWidth, 2);  // lit in the middle
      Colour wood = Mix(Rgb(0x3A2213), Rgb(0x8A5A32), Clamp01(0.25f + 0.6f * round + 0.3f * (grain - 0.5f)));
      // Turned rings.
      const float ring = 0.5f + 0.5f * std::sin(depth * 38);
      wood = Scale(wood, 0.85f + 0.2f * SmoothStep(0.6f, 1, ring));
      wood.a = cover;
      c.At(x, y) = wood;
    }
  return c;
}

// ---- Clock -----------------------------------------------------------------------------

// The dial: 12 at the top. A brass rim, an ivory face with minute ticks, hour bars and
// numerals built from strokes at the quarters, and a centre boss.
Canvas ClockDial() {
  const int n = 512;
  const float cx = n / 2.0f, cy = n / 2.0f, r = n / 2.0f;
  Canvas c(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
      const float grain = Fractal(x / 30.0f, y / 30.0f, 71, 3);
      Colour face = Mix(Rgb(0xF6EEDB), Rgb(0xDCCDAA), Clamp01(d * d * 0.8f + (grain - 0.5f) * 0.15f));
      Colour brass = Mix(Rgb(0xA07A38), Rgb(0xE3C274), 0.5f + 0.3f * std::sin(d * 18) - 0.2f * (y - x) / n);
      c.At(x, y) = d > 0.88f ? brass : face;
    }
  StrokeRing(c, cx, cy, r * 0.88f, 3, Rgb(0x5A4320));
  StrokeRing(c, cx, cy, r * 0.74f, 1.5f, Rgb(0x3A3020));
  const Colour ink = Rgb(0x2A2620);
  for (int m = 0; m < 60; ++m) {
    const float a = m * kPi / 30;
    const float s = std::sin(a), co = -std::cos(a);
    const bool hour = m % 5 == 0;
    const float r0 = r * (hour ? 0.68f : 0.76f), r1 = r * 0.84f;
    StrokeSegment(c, cx + s * r0, cy + co * r0, cx + s * r1, cy + co * r1, hour ? 7.0f : 2.0f, ink);
  }
  // Numerals at 12, 3, 6 and 9, made of straight strokes: XII, III, VI, IX.
  auto stroke = [&](float x0, float y0, float x1, float y1) { StrokeSegment(c, x0, y0, x1, y1, 4.5f, ink); };
  auto numeral = [&](const char* text, float mx, float my) {
    const float hgt = r * 0.14f, wI = r * 0.045f, wVX = r * 0.09f;
    float width = 0;
    for (const char* p = text; *p; ++p) width += (*p == 'I' ? wI : wVX) + r * 0.02f;
    float x = mx - width / 2, top = my - hgt / 2, bot = my + hgt / 2;
    for (const char* p = text; *p; ++p) {
      if (*p == 'I') {
        stroke(x + wI / 2, top, x + wI / 2, bot);
        x += wI;
      } else if (*p == 'V') {
        stroke(x, top, x + wVX / 2, bot);
        stroke(x + wVX / 2, bot, x + wVX, top);
        x += wVX;
      } else {
        stroke(x, top, x + wVX, bot);
        stroke(x + wVX, top, x, bot);
        x += wVX;
      }
      x += r * 0.02f;
    }
  };
  numeral("XII", cx, cy - r * 0.52f);
  numeral("III", cx + r * 0.52f, cy);
  numeral("VI", cx, cy + r * 0.52f);
  numeral("IX", cx - r * 0.52f, cy);
  FillDisc(c, cx, cy, r * 0.06f, Rgb(0x8C6A2F));
  FillDisc(c, cx, cy, r * 0.03f, Rgb(0x2A2620));
  return c;
}

// The hands are the clock's mesh squeezed to a sliver, so they show the middle column of
// this picture from top to bottom: blued steel with a bright edge line.
Canvas ClockHands() {
  const int w = 64, h = 256;
  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float across = std::fabs((x + 0.5f) / w - 0.5f) * 2;
      Colour steel = Mix(Rgb(0x1B2233), Rgb(0x3A4A6E), 0.5f + 0.5f * std::cos(across * kPi));
      steel = Mix(steel, Rgb(0x0E1018), (y + 0.5f) / h * 0.4f);
      c.At(x, y) = steel;
    }
  return c;
}

// ---- Butterfly -------------------------------------------------------------------------

// The body: u runs around it, v from head (top) to tail. Dark fur with pale rings on the
// abdomen.
Canvas ButterflyBody() {
  const int w = 64, h = 128;
  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float v = (y + 0.5f) / h;
      const float fur = Fractal(x / 3.0f, y / 3.0f, 6, 3, 0.5f);
      Colour body = Mix(Rgb(0x1E1410), Rgb(0x4A3522), fur);
      if (v > 0.45f) body = Mix(body, Rgb(0x9C7A4C), 0.45f * SmoothStep(0.6f, 0.95f, std::sin(v * 70) * 0.5f + 0.5f));
      if (v < 0.12f) body = Mix(body, Rgb(0x0A0808), 0.6f);  // head
      c.At(x, y) = body;
    }
  return c;
}

// A wing picture for documents that give the butterflies one: u across the span (root at
// the left), v from the front edge (top) to the back. Clear outside the wing.
Canvas ButterflyWing() {
  const int n = 256;
  Canvas c(n, n, {0, 0, 0, 0});
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float u = (x + 0.5f) / n, v = (y + 0.5f) / n;
      const float vein = 0.5f + 0.5f * std::cos((std::atan2(v - 0.5f, u) * 9));
      Colour col = Mix(Rgb(0xF08A24), Rgb(0xFFC04A), Clamp01(1 - u));
      col = Mix(col, Rgb(0x1A120C), SmoothStep(0.78f, 0.9f, std::hypot(u, (v - 0.5f) * 1.3f)));
      col = Mix(col, Rgb(0x2A1A10), SmoothStep(0.92f, 1, vein) * 0.6f);
      const float spot = std::hypot(u - 0.7f, v - 0.3f);
      col = Mix(col, Rgb(0xFFF6E0), 1 - SmoothStep(0.035f, 0.05f, spot));
      col.a = 1;
      c.At(x, y) = col;
    }
  return c;
}

}  // namespace

const std::vector<Picture>& AllPictures() {
  static const std::vector<Picture> pictures = {
      {"splash.png", false, Splash},
      {"noise.png", false, ProgramNoise},
      {"icon.png", true, Icon},
      {"background.png", false, [] { return Landscape(EveningMeadow, 1024, 768); }},
      {"butterfly_body.png", false, ButterflyBody},
      {"butterfly_wing.png", true, ButterflyWing},
      {"fire_light_pattern.png", true, FireLightPattern},
      {"fire_noise.png", false, ModuleNoise},
      {"glyphs.png", true, GlyphStrip},
      {"ball_highlight.png", true, BallHighlight},
      {"ball_shade.png", true, BallShade},
      {"ball_stand.png", true, Stand},
      {"flame_bump.png", false, FlameBump},
      {"clock_dial.png", false, ClockDial},
      {"clock_hands.png", false, ClockHands},
      {"water_bump.png", false, WaterBump},
      {"fire_pattern.png", true, FireEffectPattern},
      {"bolt_sharp.png", true, BoltSharp},
      {"bolt_soft.png", true, BoltSoft},
      {"landscape_dusk_lake.png", false, [] { return Landscape(DuskLake, 1920, 1080); }},
      {"landscape_green_hills.png", false, [] { return Landscape(GreenHills, 1920, 1080); }},
      {"landscape_misty_forest.png", false, [] { return Landscape(MistyForest, 1920, 1080); }},
      {"landscape_sea_coast.png", false, [] { return Landscape(SeaCoast, 1920, 1080); }},
      // the sea of the sea coast, for the mask of a water effect (a size textures keep)
      {"landscape_sea_coast_water.png", true, [] { return WaterMap(SeaCoast, 512, 512); }},
      {"landscape_sea_shallows.png", false, [] { return PaintShallows(1920, 1080, 83); }},
      {"sprite_sparkle.png", true, SparkleSprite},
      {"sprite_fog.png", true, FogPuffSprite},
      {"sprite_god_ray.png", true, GodRaySprite},
      {"sprite_rain.png", true, RainDropSprite},
      {"sprite_leaf.png", true, LeafSprite},
      {"sprite_bird.png", true, BirdFrames},
  };
  return pictures;
}

}  // namespace picturegen
