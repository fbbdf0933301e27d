// Pixel format conversion, scaling and height-to-normal conversion on raw pixel rows.
//
// Every format is read into, and written from, a common RGBA record with channels in
// [0, 1]. Signed channels (the U and V of V8U8 and V16U16) travel as (s + 1) / 2, so
// that U and V go to and come from red and green: converting a picture to a signed
// format maps 0 to -1, 0.5 to 0 and 1 to +1 (a normal map stored as (n + 1) / 2 becomes
// the signed normal's x and y); converting back gives the same values again. Blue and
// alpha of a signed format read as 1.
#pragma once

#include <vector>

#include "platform/d3dx9/image_record.h"

namespace sw::image {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

// A w x h block of pixels in memory, rows `pitch` bytes apart.
struct PixelRect {
  PixelFormat format = PixelFormat::Unknown;
  BYTE* bits = nullptr;
  UINT pitch = 0;
  UINT width = 0, height = 0;
};
inline PixelRect RectOf(PixelFormat f, ImageLevel& l) {
  return {f, l.pixels.data(), l.pitch, l.width, l.height};
}

// True for the uncompressed formats ReadPixels and WritePixels handle.
bool CanConvert(PixelFormat f);
std::vector<Rgba> ReadPixels(const PixelRect& src);
void WritePixels(const std::vector<Rgba>& pixels, const PixelRect& dst);

// Scales a sw x sh picture to dw x dh with a triangle (tent) filter that widens with
// the reduction, so shrinking averages every source pixel and enlarging interpolates.
std::vector<Rgba> Resample(const std::vector<Rgba>& src, UINT sw, UINT sh, UINT dw, UINT dh);

// Copies src into dst, converting the format and scaling to dst's size. Same format and
// size copies the bytes unchanged. Returns false when a format cannot be converted.
bool ConvertRect(const PixelRect& src, const PixelRect& dst);

// A picture that is not held in memory whole: its rows are read a band at a time.
class RowSource {
 public:
  RowSource(PixelFormat f, UINT w, UINT h) : format(f), width(w), height(h) {}
  virtual ~RowSource() = default;
  // Copies rows first up to first + into.height (width pixels each) into `into`, which
  // has the picture's format and width; false when they cannot be read.
  virtual bool ReadRows(UINT first, const PixelRect& into) = 0;

  const PixelFormat format;
  const UINT width, height;
};

// ConvertRect from a picture read `bandRows` rows at a time, with the same bytes in dst.
// Only a band of the picture is held at a time for each thread that scales (two at
// most); ReadRows is only called on the calling thread. False when a format cannot be
// converted or rows could not be read.
bool ConvertRect(RowSource& src, const PixelRect& dst, UINT bandRows);

// Called, when set, with the first output row of a band of scaled rows (0 for the top
// or only band) on the band's thread each time the band allocates: once for its working
// rows as it starts, and for each horizontally scaled row it cannot reuse. Tests throw
// std::bad_alloc from it to fail that allocation; null (the default) removes it.
using BandAllocationHook = void (*)(UINT firstRow);
void SetBandAllocationHookForTesting(BandAllocationHook hook);

// Builds a normal map from heights taken from one channel of `heights` (0 red, 1 green,
// 2 blue, 3 alpha, 4 luminance): the slope between the left and right and the upper and
// lower neighbours (wrapping at the edges), scaled by `amplitude`, gives the normal
// (-dx, -dy, 1) normalised, stored as (n + 1) / 2 in red, green and blue with alpha 1.
std::vector<Rgba> ComputeNormals(const std::vector<Rgba>& heights, UINT w, UINT h, int channel,
                                 float amplitude);

}  // namespace sw::image
