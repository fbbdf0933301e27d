// Builds tiny picture files in memory for the decoder and texture tests: PNG and JPEG
// through libpng and libjpeg, TGA, BMP and DDS byte by byte.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "platform/d3dx9/image_dds_format.h"

namespace testpics {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline void Append(Bytes& b, std::initializer_list<uint8_t> v) { b.insert(b.end(), v); }

// bgra: w*h pixels, 4 bytes each (B, G, R, A), top row first.
inline Bytes Png(int w, int h, const Bytes& bgra) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = w;
  img.height = h;
  img.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&img, nullptr, &size, 0, bgra.data(), 0, nullptr);
  Bytes out(size);
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, bgra.data(), 0, nullptr)) std::abort();
  out.resize(size);
  return out;
}

enum class JpegKind { Rgb, Grey, Cmyk };

// samples: w*h pixels of R, G, B (Rgb), one grey byte (Grey) or C, M, Y, K stored the
// way Adobe writers store them, as 255 - ink (Cmyk).
inline Bytes Jpeg(int w, int h, const Bytes& samples, JpegKind kind, bool progressive = false) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = kind == JpegKind::Grey ? 1 : kind == JpegKind::Cmyk ? 4 : 3;
  c.in_color_space = kind == JpegKind::Grey ? JCS_GRAYSCALE : kind == JpegKind::Cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&samples[size_t(c.next_scanline) * w * c.input_components]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  Bytes out(mem, mem + size);
  jpeg_destroy_compress(&c);
  std::free(mem);
  return out;
}

inline Bytes Jpeg(int w, int h, const Bytes& samples, bool grey = false, bool progressive = false) {
  return Jpeg(w, h, samples, grey ? JpegKind::Grey : JpegKind::Rgb, progressive);
}

// TGA header for an image of the given type; pixel data is appended by the caller.
inline Bytes TgaHeader(uint8_t type, int w, int h, uint8_t depth, uint8_t descriptor,
                       uint8_t idLength = 0) {
  Bytes b = {idLength, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(b, w);
  Put16(b, h);
  b.push_back(depth);
  b.push_back(descriptor);
  b.insert(b.end(), idLength, 'x');
  return b;
}

// BMP with a 40-byte header (or 56 with bit fields incl. alpha); rows as given, the
// caller supplies padded rows in file order.
inline Bytes Bmp(int w, int h, int bits, const Bytes& rows, bool bitfieldsAlpha = false) {
  Bytes b = {'B', 'M'};
  uint32_t header = bitfieldsAlpha ? 56 : 40;
  uint32_t offset = 14 + header;
  Put32(b, offset + uint32_t(rows.size()));
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, header);
  Put32(b, uint32_t(w));
  Put32(b, uint32_t(h));
  Put16(b, 1);
  Put16(b, bits);
  Put32(b, bitfieldsAlpha ? 3 : 0);
  Put32(b, uint32_t(rows.size()));
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
  if (bitfieldsAlpha) {
    Put32(b, 0x00FF0000);
    Put32(b, 0x0000FF00);
    Put32(b, 0x000000FF);
    Put32(b, 0xFF000000);
  }
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

struct DdsPixelFormat {
  uint32_t flags, fourCC, bits, r, g, b, a;
};
inline constexpr DdsPixelFormat kDdsArgb = {0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
inline constexpr DdsPixelFormat kDdsXrgb = {0x40, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
inline constexpr DdsPixelFormat kDdsR5G6B5 = {0x40, 0, 16, 0xF800, 0x07E0, 0x1F, 0};
inline constexpr DdsPixelFormat kDdsA8 = {0x2, 0, 8, 0, 0, 0, 0xFF};
inline constexpr DdsPixelFormat kDdsL8 = {0x20000, 0, 8, 0xFF, 0, 0, 0};
inline constexpr DdsPixelFormat kDdsV8U8 = {0x80000, 0, 16, 0x00FF, 0xFF00, 0, 0};
inline constexpr DdsPixelFormat kDdsV16U16 = {0x80000, 0, 32, 0xFFFF, 0xFFFF0000, 0, 0};
inline constexpr DdsPixelFormat FourCC(uint32_t code) { return {0x4, code, 0, 0, 0, 0, 0}; }

inline Bytes Dds(int w, int h, int mips, DdsPixelFormat pf, const Bytes& data) {
  Bytes b;
  Put32(b, sw::image::dds::kMagic);
  Put32(b, 124);
  Put32(b, 0x1007 | (mips > 1 ? 0x20000 : 0));
  Put32(b, h);
  Put32(b, w);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, mips > 1 ? mips : 0);
  for (int i = 0; i < 11; ++i) Put32(b, 0);
  Put32(b, 32);
  for (uint32_t v : {pf.flags, pf.fourCC, pf.bits, pf.r, pf.g, pf.b, pf.a}) Put32(b, v);
  Put32(b, 0x1000 | (mips > 1 ? 0x400008 : 0));
  for (int i = 0; i < 4; ++i) Put32(b, 0);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

}  // namespace testpics
