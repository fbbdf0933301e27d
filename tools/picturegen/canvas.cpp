/*
 * Implements the Canvas's bilinear sampling, source-over blending and PNG export. Pixels are float
 * RGBA, held in one row-major vector. Blend composites straight (non-premultiplied) colour.
 * WritePng clamps each channel to [0, 1] and writes 8-bit rows through libpng, recovering from
 * libpng errors through setjmp.
 */
#include "tools/picturegen/canvas.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace picturegen {

Colour Canvas::Sample(float x, float y) const {
  // Clamping first keeps both taps inside the picture; at the last column, the right tap equals
  // the left one. Example: x = 2.25 reads columns 2 and 3 with fx = 0.25.
  x = std::clamp(x, 0.0f, static_cast<float>(width_ - 1));
  y = std::clamp(y, 0.0f, static_cast<float>(height_ - 1));
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  const int x1 = std::min(x0 + 1, width_ - 1), y1 = std::min(y0 + 1, height_ - 1);
  const float fx = x - x0, fy = y - y0;
  return Mix(Mix(At(x0, y0), At(x1, y0), fx), Mix(At(x0, y1), At(x1, y1), fx), fy);
}

void Canvas::Blend(int x, int y, const Colour& c, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Colour& d = At(x, y);
  const float a = Clamp01(c.a * coverage);
  // Example: a source with a = 0.5 over an opaque pixel gives outA = 1 and each channel as 0.5
  // source plus 0.5 destination. When both pixels are clear, outA is 0, and the early return keeps
  // that out of the division below.
  const float outA = a + d.a * (1 - a);
  if (outA <= 0) {
    d = {0, 0, 0, 0};
    return;
  }
  auto ch = [&](float s, float t) { return (s * a + t * d.a * (1 - a)) / outA; };
  d = {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), outA};
}

bool Canvas::WritePng(const std::string& path, bool withAlpha, std::string* why) const {
  // The file is closed when the function returns.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) {
    *why = "cannot open " + path + " for writing";
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    *why = "libpng could not start";
    return false;
  }
  const int channels = withAlpha ? 4 : 3;
  std::vector<png_byte> row(static_cast<size_t>(width_) * channels);
  // libpng reports errors by jumping back here; the write struct is then freed and the call
  // returns false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    *why = "libpng failed writing " + path;
    return false;
  }
  png_init_io(png, file.get());
  png_set_compression_level(png, 6);
  png_set_IHDR(png, info, width_, height_, 8, withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Example: 0.5 becomes lround(127.5) = 128.
  auto byte = [](float v) { return static_cast<png_byte>(std::lround(Clamp01(v) * 255.0f)); };
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const Colour& c = At(x, y);
      png_byte* p = &row[static_cast<size_t>(x) * channels];
      p[0] = byte(c.r);
      p[1] = byte(c.g);
      p[2] = byte(c.b);
      if (withAlpha) p[3] = byte(c.a);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace picturegen
