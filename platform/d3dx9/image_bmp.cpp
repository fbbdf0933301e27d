// BMP pictures: 24-bit and 32-bit, bottom-up or top-down, uncompressed or with the
// standard bit fields. 32-bit pictures carry alpha only when a header names an alpha mask.
#include "platform/d3dx9/image_decoders.h"

namespace sw::image {

bool LooksLikeBmp(const BYTE* data, size_t size) {
  return size >= 2 && data[0] == 'B' && data[1] == 'M';
}

HRESULT DecodeBmp(const BYTE* data, size_t size, Image& out, std::string& why) {
  ByteReader r(data, size);
  DWORD fileSize, reserved, pixelOffset, headerSize, compression;
  WORD magic, planes, bits;
  DWORD w, h;
  // The file header (magic, size, reserved, pixel offset) and the start of the info header are
  // read in order, and the first failed read stops the chain; an info header shorter than 40 bytes
  // is refused.
  if (!r.U16(magic) || !r.U32(fileSize) || !r.U32(reserved) || !r.U32(pixelOffset) ||
      !r.U32(headerSize) || headerSize < 40 || !r.U32(w) || !r.U32(h) || !r.U16(planes) ||
      !r.U16(bits) || !r.U32(compression)) {
    why = "BMP header cut short or of an unsupported kind";
    return D3DXERR_INVALIDDATA;
  }
  enum : DWORD { kRgb = 0, kBitFields = 3 };
  // 24-bit pictures must be uncompressed; 32-bit ones may be plain or use bit fields.
  if ((bits != 24 && bits != 32) || (compression != kRgb && compression != kBitFields) ||
      (bits == 24 && compression != kRgb)) {
    why = "BMP of " + std::to_string(bits) + " bits, compression " +
          std::to_string(compression) + " not supported";
    return D3DXERR_INVALIDDATA;
  }
  LONG width = static_cast<LONG>(w), height = static_cast<LONG>(h);
  bool topDown = height < 0;
  // A negative height marks top-down rows; widening to INT64 before negating keeps the most
  // negative LONG from overflowing, e.g. -100 gives topDown and 100 rows.
  INT64 absHeight = height < 0 ? -INT64{height} : height;
  if (width <= 0 || !SizeAllowed(static_cast<UINT64>(width), static_cast<UINT64>(absHeight))) {
    why = "BMP size invalid";
    return D3DXERR_INVALIDDATA;
  }
  PixelFormat format = PixelFormat::X8R8G8B8;
  if (compression == kBitFields) {
    // The masks follow the 40-byte header (or are part of a longer one).
    DWORD red, green, blue, alpha = 0;
    // Offset 54 is the 14-byte file header plus the 40-byte info header; an alpha mask is read
    // only from headers of at least 56 bytes.
    if (!r.Seek(14 + 40) || !r.U32(red) || !r.U32(green) || !r.U32(blue) ||
        (headerSize >= 56 && !r.U32(alpha))) {
      why = "BMP bit fields cut short";
      return D3DXERR_INVALIDDATA;
    }
    if (red != 0x00FF0000 || green != 0x0000FF00 || blue != 0x000000FF ||
        (alpha != 0 && alpha != 0xFF000000)) {
      why = "BMP bit fields not supported";
      return D3DXERR_INVALIDDATA;
    }
    if (alpha) format = PixelFormat::A8R8G8B8;
  }
  const UINT srcBpp = bits / 8;
  // Rows are padded to 4 bytes: width 5 at 24 bits is 15 bytes, stored as 16.
  const size_t stride = (size_t{static_cast<UINT>(width)} * srcBpp + 3) & ~size_t{3};
  const UINT uh = static_cast<UINT>(absHeight), uw = static_cast<UINT>(width);
  // Dividing rather than multiplying stride by height avoids overflow; stride is nonzero since
  // width is positive.
  if (!r.Seek(pixelOffset) || r.Remaining() / stride < uh) {
    why = "BMP pixel data cut short";
    return D3DXERR_INVALIDDATA;
  }
  ImageLevel level = MakeLevel(format, uw, uh);
  for (UINT fy = 0; fy < uh; ++fy) {
    const BYTE* s = r.Take(stride);
    // Bottom-up files store the last row first, so file row fy lands in row uh - 1 - fy.
    BYTE* d = level.Row(topDown ? fy : uh - 1 - fy);
    for (UINT x = 0; x < uw; ++x, s += srcBpp, d += 4) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
      d[3] = format == PixelFormat::A8R8G8B8 ? s[3] : 0xFF;
    }
  }
  out.format = out.sourceFormat = format;
  out.fileFormat = D3DXIFF_BMP;
  out.levels.push_back(std::move(level));
  return S_OK;
}

}  // namespace sw::image
