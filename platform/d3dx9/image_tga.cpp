// TGA pictures: true-colour (15/16, 24 and 32 bits) and 8-bit grey, uncompressed or
// run-length encoded, either vertical origin and either horizontal direction.
#include <algorithm>

#include "platform/d3dx9/image_decoders.h"

namespace sw::image {

namespace {

// Only these four image types are decoded; any other value of the type byte is refused below, so a
// colour map, when present, is skipped and never read.
enum : BYTE { kTrueColour = 2, kGrey = 3, kRleTrueColour = 10, kRleGrey = 11 };

}  // namespace

// Reads the 18-byte header, skips the ID field and any colour map, expands the pixel stream (raw
// or run-length) into file order, then copies each pixel into a top-row-first level, flipping rows
// and columns as the descriptor asks.
HRESULT DecodeTga(const BYTE* data, size_t size, Image& out, std::string& why) {
  ByteReader r(data, size);
  BYTE idLength, mapType, type, mapEntryBits, depth, descriptor;
  WORD mapFirst, mapLength, xOrigin, yOrigin, width, height;
  if (!r.U8(idLength) || !r.U8(mapType) || !r.U8(type) || !r.U16(mapFirst) ||
      !r.U16(mapLength) || !r.U8(mapEntryBits) || !r.U16(xOrigin) || !r.U16(yOrigin) ||
      !r.U16(width) || !r.U16(height) || !r.U8(depth) || !r.U8(descriptor)) {
    why = "TGA header cut short";
    return D3DXERR_INVALIDDATA;
  }
  bool rle = type == kRleTrueColour || type == kRleGrey;
  bool grey = type == kGrey || type == kRleGrey;
  if (type != kTrueColour && type != kGrey && !rle) {
    why = "TGA image type " + std::to_string(type) + " not supported";
    return D3DXERR_INVALIDDATA;
  }
  // Descriptor bits 6 and 7 must be zero, and the map type may only be 0 or 1.
  if (mapType > 1 || (descriptor & 0xC0) != 0) {
    why = "TGA header invalid";
    return D3DXERR_INVALIDDATA;
  }
  PixelFormat format;
  if (grey && depth == 8) {
    format = PixelFormat::L8;
  } else if (!grey && (depth == 15 || depth == 16)) {
    // The low four descriptor bits count alpha bits; any nonzero count makes the top bit of each
    // 16-bit pixel alpha, e.g. descriptor 0x21 gives A1R5G5B5.
    format = (descriptor & 0x0F) ? PixelFormat::A1R5G5B5 : PixelFormat::X1R5G5B5;
  } else if (!grey && depth == 24) {
    // 24-bit pixels are widened to four bytes; the fourth byte is set to 0xFF in the copy loop
    // below.
    format = PixelFormat::X8R8G8B8;
  } else if (!grey && depth == 32) {
    format = PixelFormat::A8R8G8B8;
  } else {
    why = "TGA pixel depth " + std::to_string(depth) + " not supported";
    return D3DXERR_INVALIDDATA;
  }
  if (!SizeAllowed(width, height)) {
    why = "TGA size invalid";
    return D3DXERR_INVALIDDATA;
  }
  // Map entries round up to whole bytes: 256 entries of 24 bits are 768 bytes to skip.
  size_t mapBytes = mapType ? size_t{mapLength} * ((mapEntryBits + 7u) / 8u) : 0;
  if (!r.Skip(idLength) || !r.Skip(mapBytes)) {
    why = "TGA header cut short";
    return D3DXERR_INVALIDDATA;
  }
  // Depth 15 and 16 both take 2 bytes, 24 takes 3, 32 takes 4.
  const UINT srcBpp = (depth + 7u) / 8u;
  const size_t count = size_t{width} * height;
  // A run packet of 1 + srcBpp bytes gives at most 128 pixels; refuse sizes the data
  // cannot reach before allocating.
  size_t reachable = rle ? r.Remaining() / (1 + srcBpp) * 128 : r.Remaining() / srcBpp;
  // For 24-bit run-length data with 40 bytes left, at most 40 / 4 * 128 = 1280 pixels are
  // reachable, so a 64x64 picture (4096 pixels) is refused.
  if (count > reachable) {
    why = "TGA pixel data cut short";
    return D3DXERR_INVALIDDATA;
  }
  // Expand the pixel stream (file order) into tightly packed file pixels.
  std::vector<BYTE> stream(count * srcBpp);
  if (!rle) {
    // The check above guarantees count * srcBpp bytes remain, so Take cannot return null here.
    std::memcpy(stream.data(), r.Take(stream.size()), stream.size());
  } else {
    size_t done = 0;
    while (done < count) {
      BYTE header;
      if (!r.U8(header)) break;
      // The low seven bits hold the length minus one (0x83 means 4 pixels); a packet reaching past
      // the last pixel is cut at count, and the bytes it would have needed beyond that are not
      // read.
      size_t n = std::min<size_t>((header & 0x7F) + 1u, count - done);
      // High bit set: one pixel value repeated n times; clear: n literal pixels follow.
      if (header & 0x80) {
        const BYTE* px = r.Take(srcBpp);
        if (!px) break;
        for (size_t i = 0; i < n; ++i)
          std::memcpy(&stream[(done + i) * srcBpp], px, srcBpp);
      } else {
        const BYTE* px = r.Take(n * srcBpp);
        if (!px) break;
        std::memcpy(&stream[done * srcBpp], px, n * srcBpp);
      }
      done += n;
    }
    // A break above, on data running out, leaves done short of count.
    if (done < count) {
      why = "TGA run-length data cut short";
      return D3DXERR_INVALIDDATA;
    }
  }
  ImageLevel level = MakeLevel(format, width, height);
  // Bit 5 set means the first stored row is the top; otherwise file row 0 lands at level row
  // height - 1. Bit 4 mirrors each row.
  const bool topOrigin = descriptor & 0x20, rightToLeft = descriptor & 0x10;
  const UINT dstBpp = BytesPerPixel(format);
  for (UINT fy = 0; fy < height; ++fy) {
    BYTE* row = level.Row(topOrigin ? fy : height - 1 - fy);
    for (UINT fx = 0; fx < width; ++fx) {
      const BYTE* s = &stream[(size_t{fy} * width + fx) * srcBpp];
      BYTE* d = row + size_t{rightToLeft ? width - 1 - fx : fx} * dstBpp;
      std::memcpy(d, s, srcBpp);  // B, G, R[, A] or 16-bit ARRRRRGG GGGBBBBB
      // 24-bit sources fill only B, G, R, so alpha is forced opaque; for X1R5G5B5 the top bit of
      // the high byte is cleared so it reads as zero.
      if (depth == 24) d[3] = 0xFF;
      if (format == PixelFormat::X1R5G5B5) d[1] &= 0x7F;
    }
  }
  out.format = out.sourceFormat = format;
  out.fileFormat = D3DXIFF_TGA;
  out.levels.push_back(std::move(level));
  return S_OK;
}

}  // namespace sw::image
