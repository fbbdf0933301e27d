/*
 * Turns an image record into DDS file bytes. Describe gives the pixel-format block for the
 * record's format, and EncodeDds writes the 128-byte header (magic plus 124) word by word with
 * Put32, then appends each level's rows unpadded, in the record's level order. Only uncompressed
 * formats are described, so a block-compressed record produces no output. Header layout and flag
 * values come from the constants the DDS reader also uses.
 */
#include "platform/d3dx9/image_dds_write.h"

#include "platform/d3dx9/image_dds_format.h"

namespace sw::image {

namespace {

struct PixelFormatBlock {
  DWORD flags, fourCC, bits, red, green, blue, alpha;
};

// FourCC is always 0 and the masks equal those Identify accepts, so a file written here reads back
// as the same format; any other format returns false.
bool Describe(PixelFormat f, PixelFormatBlock* pf) {
  using F = PixelFormat;
  switch (f) {
    case F::A8R8G8B8: *pf = {dds::kRgb | dds::kAlphaPixels, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}; return true;
    case F::X8R8G8B8: *pf = {dds::kRgb, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0}; return true;
    case F::A8B8G8R8: *pf = {dds::kRgb | dds::kAlphaPixels, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000}; return true;
    case F::X8B8G8R8: *pf = {dds::kRgb, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0}; return true;
    case F::R8G8B8: *pf = {dds::kRgb, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0}; return true;
    case F::R5G6B5: *pf = {dds::kRgb, 0, 16, 0xF800, 0x07E0, 0x001F, 0}; return true;
    case F::X1R5G5B5: *pf = {dds::kRgb, 0, 16, 0x7C00, 0x03E0, 0x001F, 0}; return true;
    case F::A1R5G5B5: *pf = {dds::kRgb | dds::kAlphaPixels, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000}; return true;
    case F::A4R4G4B4: *pf = {dds::kRgb | dds::kAlphaPixels, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000}; return true;
    case F::X4R4G4B4: *pf = {dds::kRgb, 0, 16, 0x0F00, 0x00F0, 0x000F, 0}; return true;
    case F::A8: *pf = {dds::kAlpha, 0, 8, 0, 0, 0, 0xFF}; return true;
    case F::L8: *pf = {dds::kLuminance, 0, 8, 0xFF, 0, 0, 0}; return true;
    case F::V8U8: *pf = {dds::kBumpDuDv, 0, 16, 0x00FF, 0xFF00, 0, 0}; return true;
    case F::V16U16: *pf = {dds::kBumpDuDv, 0, 32, 0xFFFF, 0xFFFF0000, 0, 0}; return true;
    default: return false;
  }
}

// Appends v as four little-endian bytes.
void Put32(std::vector<BYTE>& b, DWORD v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}

}  // namespace

bool EncodeDds(const Image& img, std::vector<BYTE>* out) {
  PixelFormatBlock pf;
  // An empty record or an undescribed format returns before *out is touched.
  if (img.levels.empty() || !Describe(img.format, &pf)) return false;
  const UINT bpp = BytesPerPixel(img.format);
  const DWORD mips = static_cast<DWORD>(img.levels.size());
  std::vector<BYTE> b;
  Put32(b, dds::kMagic);
  Put32(b, dds::kHeaderSize);
  Put32(b, dds::kCaps | dds::kHeight | dds::kWidth | dds::kPitch | dds::kPixelFormat |
               (mips > 1 ? dds::kMipMapCount : 0));
  Put32(b, img.Height());
  Put32(b, img.Width());
  // The pitch field holds the top level's unpadded row size; the depth word after it is 0.
  Put32(b, img.Width() * bpp);
  Put32(b, 0);
  Put32(b, mips);
  for (int i = 0; i < 11; ++i) Put32(b, 0);
  Put32(b, dds::kPixelFormatSize);
  for (DWORD v : {pf.flags, pf.fourCC, pf.bits, pf.red, pf.green, pf.blue, pf.alpha}) Put32(b, v);
  // Files with more than one level also set the complex and mipmap caps; a single level sets only
  // the texture cap.
  Put32(b, dds::kCapsTexture | (mips > 1 ? dds::kCapsComplex | dds::kCapsMipMap : 0));
  for (int i = 0; i < 4; ++i) Put32(b, 0);
  for (const ImageLevel& l : img.levels) {
    const size_t row = size_t{l.width} * bpp;
    // Only width * bpp bytes of each row are copied, dropping any padding the level's pitch holds.
    for (UINT y = 0; y < l.height; ++y) b.insert(b.end(), l.Row(y), l.Row(y) + row);
  }
  *out = std::move(b);
  return true;
}

}  // namespace sw::image
