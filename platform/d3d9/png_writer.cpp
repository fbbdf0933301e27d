/*
 * Converts packed 0xAARRGGBB pixels into an 8-bit RGB PNG file through libpng. The size is checked
 * first. The file is held by a unique_ptr that closes it on every return. libpng's write and info
 * structures are made before its setjmp error point. Each row is then repacked into a three-byte
 * scratch row, dropping alpha, and written from the top row down.
 */
#include "platform/d3d9/png_writer.h"
#include "platform/log.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace sw::d3d9 {

bool WritePngRgb(const std::string& path, const std::vector<DWORD>& pixels, UINT width,
                 UINT height) {
  // The product is taken in size_t so large dimensions do not wrap in UINT. A zero dimension is
  // refused on its own, since 0 x 0 with an empty vector would pass the size check.
  if (pixels.size() != static_cast<size_t>(width) * height || width == 0 || height == 0)
    return false;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) {
    sw::Log(sw::LogLevel::kWarning, "capture: cannot write %s", path.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    sw::Log(sw::LogLevel::kWarning, "capture: cannot write %s", path.c_str());
    return false;
  }
  png_init_io(png, file.get());
  // Captures are written while the program runs, one per presented frame: the fastest
  // compression and the one cheap row filter keep that short (the pixels are the same).
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (UINT y = 0; y < height; ++y) {
    for (UINT x = 0; x < width; ++x) {
      // Red is taken from bits 16 to 23, green from 8 to 15 and blue from 0 to 7. For example,
      // 0xFF336699 becomes the bytes 0x33, 0x66, 0x99, and alpha is dropped.
      const DWORD p = pixels[static_cast<size_t>(y) * width + x];
      row[x * 3 + 0] = static_cast<png_byte>(p >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace sw::d3d9
