// A PNG file the program wrote (a captured frame), read as 8-bit RGB.
#pragma once

#include <png.h>

#include <filesystem>
#include <vector>

namespace sw_test {

struct Picture {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgb;
  unsigned Pixel(unsigned x, unsigned y) const {
    const unsigned char* p = &rgb[(y * width + x) * 3];
    return (p[0] << 16) | (p[1] << 8) | p[2];
  }
};

// Empty when the file cannot be read as a PNG.
inline Picture ReadPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return Picture{};
  out.width = image.width;
  out.height = image.height;
  return out;
}

}  // namespace sw_test
