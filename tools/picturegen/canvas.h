// A floating-point RGBA picture that the generators paint into, written out as an
// 8-bit PNG (RGB or RGBA) with libpng.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace picturegen {

struct Colour {
  float r = 0, g = 0, b = 0, a = 1;
};

inline Colour Mix(const Colour& x, const Colour& y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
inline Colour Scale(const Colour& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline Colour Rgb(uint32_t hex, float a = 1) {
  return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f, a};
}
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float SmoothStep(float e0, float e1, float x) {
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

class Canvas {
 public:
  Canvas(int width, int height, Colour fill = {0, 0, 0, 1})
      : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}
  int Width() const { return width_; }
  int Height() const { return height_; }
  Colour& At(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  const Colour& At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  // Bilinear read with clamped edges.
  Colour Sample(float x, float y) const;
  // Source-over blend of c (with its alpha times coverage) onto pixel (x, y).
  void Blend(int x, int y, const Colour& c, float coverage = 1);

  // Writes the picture; withAlpha chooses RGBA over RGB. Returns false with a reason.
  bool WritePng(const std::string& path, bool withAlpha, std::string* why) const;

 private:
  int width_, height_;
  std::vector<Colour> pixels_;
};

}  // namespace picturegen
