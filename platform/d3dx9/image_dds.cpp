// DDS pictures: the uncompressed formats the system stores (A8R8G8B8, X8R8G8B8, R5G6B5 and
// the other 16-bit RGB layouts, A8, L8, V8U8, V16U16) and DXT1-5, each with its mip chain.
// Block-compressed levels are expanded to A8R8G8B8; the record keeps the file's format.
#include <algorithm>

#include "platform/d3dx9/image_dds_format.h"
#include "platform/d3dx9/image_decoders.h"

namespace sw::image {

namespace {

// The seven pixel-format fields of the DDS header, in file order after the block's size word;
// DecodeDds fills them and Identify reads them.
struct FilePixelFormat {
  DWORD flags, fourCC, bits, red, green, blue, alpha;
};

// The format a DDS pixel-format block describes, or Unknown.
PixelFormat Identify(const FilePixelFormat& pf) {
  using F = PixelFormat;
  // When the FourCC flag is set, only the FourCC counts: a value equal to one of the listed
  // formats' enum values maps straight to that format, and anything else is Unknown without the
  // masks being looked at.
  if (pf.flags & dds::kFourCC) {
    switch (pf.fourCC) {
      case DWORD(F::DXT1): case DWORD(F::DXT2): case DWORD(F::DXT3):
      case DWORD(F::DXT4): case DWORD(F::DXT5):
      case DWORD(F::A8R8G8B8): case DWORD(F::X8R8G8B8): case DWORD(F::R5G6B5):
      case DWORD(F::A8): case DWORD(F::L8): case DWORD(F::V8U8): case DWORD(F::V16U16):
        return static_cast<F>(pf.fourCC);
      default:
        return F::Unknown;
    }
  }
  // The alpha mask counts only when an alpha flag is set; otherwise it is taken as 0, so a stray
  // alpha mask with no alpha flag still matches the X layouts below.
  const bool alpha = pf.flags & (dds::kAlphaPixels | dds::kAlpha);
  const DWORD a = alpha ? pf.alpha : 0;
  auto masks = [&](DWORD r, DWORD g, DWORD b, DWORD am) {
    return pf.red == r && pf.green == g && pf.blue == b && a == am;
  };
  // Bump formats are matched on bit count and the U (red) and V (green) masks only; blue and alpha
  // masks are ignored.
  if (pf.flags & dds::kBumpDuDv) {
    if (pf.bits == 16 && pf.red == 0x00FF && pf.green == 0xFF00) return F::V8U8;
    if (pf.bits == 32 && pf.red == 0xFFFF && pf.green == 0xFFFF0000) return F::V16U16;
    return F::Unknown;
  }
  if (pf.flags & dds::kLuminance) return pf.bits == 8 && pf.red == 0xFF ? F::L8 : F::Unknown;
  // Alpha flag without the RGB flag marks an alpha-only picture.
  if ((pf.flags & dds::kAlpha) && !(pf.flags & dds::kRgb))
    return pf.bits == 8 && pf.alpha == 0xFF ? F::A8 : F::Unknown;
  if (!(pf.flags & dds::kRgb)) return F::Unknown;
  // Example: 16 bits with masks 0x7C00, 0x03E0 and 0x001F plus an alpha flag and alpha mask 0x8000
  // gives A1R5G5B5; the same colour masks without an alpha flag make a 0 and give X1R5G5B5.
  switch (pf.bits) {
    case 32:
      if (masks(0xFF0000, 0xFF00, 0xFF, 0xFF000000)) return F::A8R8G8B8;
      if (masks(0xFF0000, 0xFF00, 0xFF, 0)) return F::X8R8G8B8;
      if (masks(0xFF, 0xFF00, 0xFF0000, 0xFF000000)) return F::A8B8G8R8;
      if (masks(0xFF, 0xFF00, 0xFF0000, 0)) return F::X8B8G8R8;
      break;
    case 24:
      if (masks(0xFF0000, 0xFF00, 0xFF, 0)) return F::R8G8B8;
      break;
    case 16:
      if (masks(0xF800, 0x07E0, 0x001F, 0)) return F::R5G6B5;
      if (masks(0x7C00, 0x03E0, 0x001F, 0x8000)) return F::A1R5G5B5;
      if (masks(0x7C00, 0x03E0, 0x001F, 0)) return F::X1R5G5B5;
      if (masks(0x0F00, 0x00F0, 0x000F, 0xF000)) return F::A4R4G4B4;
      if (masks(0x0F00, 0x00F0, 0x000F, 0)) return F::X4R4G4B4;
      break;
  }
  return F::Unknown;
}

bool IsBlockCompressed(PixelFormat f) {
  return f == PixelFormat::DXT1 || f == PixelFormat::DXT2 || f == PixelFormat::DXT3 ||
         f == PixelFormat::DXT4 || f == PixelFormat::DXT5;
}

// Format held in memory for a file format: blocks expand to A8R8G8B8, and the
// byte-swapped and 24-bit layouts become their 32-bit A8R8G8B8 / X8R8G8B8 forms.
PixelFormat HeldFormat(PixelFormat f) {
  if (IsBlockCompressed(f) || f == PixelFormat::A8B8G8R8) return PixelFormat::A8R8G8B8;
  if (f == PixelFormat::X8B8G8R8 || f == PixelFormat::R8G8B8) return PixelFormat::X8R8G8B8;
  return f;
}

// Bytes a level takes in the file, with no row padding. Blocks cover 4x4 pixels and partial blocks
// round up: a 10x6 DXT5 level is 3x2 blocks of 16 bytes, 96 bytes; a DXT1 block is 8 bytes.
size_t FileLevelSize(PixelFormat f, UINT w, UINT h) {
  if (IsBlockCompressed(f)) {
    size_t blocks = size_t{(w + 3) / 4} * ((h + 3) / 4);
    return blocks * (f == PixelFormat::DXT1 ? 8 : 16);
  }
  return size_t{w} * h * BytesPerPixel(f);
}

// The four colours of a DXT colour block as B, G, R, A.
void BlockPalette(const BYTE* b, bool dxt1, BYTE pal[4][4]) {
  // The two endpoint colours are little-endian 5:6:5 words.
  WORD c0 = static_cast<WORD>(b[0] | b[1] << 8), c1 = static_cast<WORD>(b[2] | b[3] << 8);
  auto expand = [](WORD c, BYTE* out) {
    // Each field is widened to 0..255 by scaling: red 31 gives 255, and green 32 gives 32*255/63 =
    // 129.
    out[2] = static_cast<BYTE>(((c >> 11) & 31) * 255 / 31);
    out[1] = static_cast<BYTE>(((c >> 5) & 63) * 255 / 63);
    out[0] = static_cast<BYTE>((c & 31) * 255 / 31);
    out[3] = 255;
  };
  expand(c0, pal[0]);
  expand(c1, pal[1]);
  for (int i = 0; i < 3; ++i) {
    // DXT1 with c0 <= c1 uses three-colour mode: entry 2 is the midpoint and entry 3 is
    // transparent black. Otherwise, and always for DXT2-5, entries 2 and 3 lie a third and two
    // thirds of the way along: for red endpoints 255 and 0 they are (510+1)/3 = 170 and (255+1)/3
    // = 85.
    if (c0 > c1 || !dxt1) {
      pal[2][i] = static_cast<BYTE>((2 * pal[0][i] + pal[1][i] + 1) / 3);
      pal[3][i] = static_cast<BYTE>((pal[0][i] + 2 * pal[1][i] + 1) / 3);
    } else {
      pal[2][i] = static_cast<BYTE>((pal[0][i] + pal[1][i]) / 2);
      pal[3][i] = 0;
    }
  }
  pal[2][3] = 255;
  // Only entry 3 in three-colour mode has alpha 0.
  pal[3][3] = (c0 > c1 || !dxt1) ? 255 : 0;
}

// Writes B, G, R, A bytes into a level held as A8R8G8B8. Blocks are read row of blocks by row,
// left to right, and src moves on one block each step, so it must hold FileLevelSize bytes for
// this level.
void DecodeBlocks(PixelFormat f, const BYTE* src, ImageLevel& level) {
  const bool dxt1 = f == PixelFormat::DXT1;
  const bool explicitAlpha = f == PixelFormat::DXT2 || f == PixelFormat::DXT3;
  const size_t blockBytes = dxt1 ? 8 : 16;
  for (UINT by = 0; by < (level.height + 3) / 4; ++by) {
    for (UINT bx = 0; bx < (level.width + 3) / 4; ++bx, src += blockBytes) {
      // In DXT2-5 the 8 alpha bytes come before the 8 colour bytes.
      const BYTE* colour = dxt1 ? src : src + 8;
      BYTE pal[4][4];
      BlockPalette(colour, dxt1, pal);
      BYTE alphas[16];
      if (explicitAlpha) {
        // Explicit alpha (DXT2/3): 4 bits a pixel, low nibble first, multiplied by 17 so 15
        // becomes 255.
        for (int i = 0; i < 16; ++i) alphas[i] = static_cast<BYTE>(((src[i / 2] >> (4 * (i & 1))) & 15) * 17);
      } else if (!dxt1) {
        // Interpolated alpha (DXT4/5): two endpoint bytes, then 48 bits of 3-bit indices. With a0
        // > a1 there are six in-between steps, e.g. a0 200 and a1 60 give entry 2 = (6*200+60)/7 =
        // 180; otherwise four steps, with 0 and 255 in entries 6 and 7.
        BYTE a[8] = {src[0], src[1]};
        if (a[0] > a[1]) {
          for (int i = 1; i < 7; ++i) a[i + 1] = static_cast<BYTE>(((7 - i) * a[0] + i * a[1]) / 7);
        } else {
          for (int i = 1; i < 5; ++i) a[i + 1] = static_cast<BYTE>(((5 - i) * a[0] + i * a[1]) / 5);
          a[6] = 0;
          a[7] = 255;
        }
        UINT64 bitsA = 0;
        for (int i = 0; i < 6; ++i) bitsA |= UINT64{src[2 + i]} << (8 * i);
        for (int i = 0; i < 16; ++i) alphas[i] = a[(bitsA >> (3 * i)) & 7];
      }
      // Colour indices are 2 bits a pixel, pixel 0 in the lowest bits, rows of four pixels top to
      // bottom.
      DWORD indices = DWORD{colour[4]} | DWORD{colour[5]} << 8 | DWORD{colour[6]} << 16 |
                      DWORD{colour[7]} << 24;
      for (UINT py = 0; py < 4; ++py) {
        UINT y = by * 4 + py;
        // Edge blocks of levels whose sides are not multiples of 4 cover pixels outside the level;
        // those are skipped.
        if (y >= level.height) break;
        for (UINT px = 0; px < 4; ++px) {
          UINT x = bx * 4 + px;
          if (x >= level.width) break;
          UINT i = py * 4 + px;
          BYTE* d = level.Row(y) + size_t{x} * 4;
          std::memcpy(d, pal[(indices >> (2 * i)) & 3], 4);
          // DXT1 keeps the palette's own alpha, so its transparent entry gives alpha 0.
          if (!dxt1) d[3] = alphas[i];
        }
      }
    }
  }
}

// Copies an uncompressed level whose file rows are packed width * file bytes per pixel apart,
// converting it to the layout HeldFormat chose.
void CopyLevel(PixelFormat fileFormat, const BYTE* src, ImageLevel& level) {
  const UINT srcBpp = BytesPerPixel(fileFormat);
  for (UINT y = 0; y < level.height; ++y) {
    BYTE* d = level.Row(y);
    const BYTE* s = src + size_t{y} * level.width * srcBpp;
    switch (fileFormat) {
      // 24-bit B, G, R pixels gain an opaque fourth byte to become X8R8G8B8.
      case PixelFormat::R8G8B8:
        for (UINT x = 0; x < level.width; ++x, s += 3, d += 4) {
          d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d[3] = 0xFF;
        }
        break;
      case PixelFormat::A8B8G8R8:
      case PixelFormat::X8B8G8R8:
        // Red and blue swap places to give B, G, R, A order; the X form gets an opaque alpha byte.
        for (UINT x = 0; x < level.width; ++x, s += 4, d += 4) {
          d[0] = s[2]; d[1] = s[1]; d[2] = s[0];
          d[3] = fileFormat == PixelFormat::A8B8G8R8 ? s[3] : 0xFF;
        }
        break;
      default:
        // Other formats are held as stored, so the level's pitch equals the file's row size.
        std::memcpy(d, s, level.pitch);
    }
  }
}

}  // namespace

// Only the first four bytes are checked, read little-endian.
bool LooksLikeDds(const BYTE* data, size_t size) {
  return size >= 4 && (DWORD{data[0]} | DWORD{data[1]} << 8 | DWORD{data[2]} << 16 |
                       DWORD{data[3]} << 24) == dds::kMagic;
}

// Checks run in order: header length, header and block sizes, cube or volume flags, pixel format,
// picture size, then that every level's bytes are present. Only after all of them are levels
// allocated and out written; any failure sets why and returns D3DXERR_INVALIDDATA.
HRESULT DecodeDds(const BYTE* data, size_t size, Image& out, std::string& why) {
  ByteReader r(data, size);
  DWORD magic, headerSize, flags, height, width, pitch, depth, mipCount, caps, caps2;
  FilePixelFormat pf{};
  DWORD pfSize;
  // The reserved words and the last three words after caps2 are skipped; data shorter than the
  // full header fails here.
  if (!r.U32(magic) || !r.U32(headerSize) || !r.U32(flags) || !r.U32(height) || !r.U32(width) ||
      !r.U32(pitch) || !r.U32(depth) || !r.U32(mipCount) || !r.Skip(11 * 4) || !r.U32(pfSize) ||
      !r.U32(pf.flags) || !r.U32(pf.fourCC) || !r.U32(pf.bits) || !r.U32(pf.red) ||
      !r.U32(pf.green) || !r.U32(pf.blue) || !r.U32(pf.alpha) || !r.U32(caps) ||
      !r.U32(caps2) || !r.Skip(3 * 4)) {
    why = "DDS header cut short";
    return D3DXERR_INVALIDDATA;
  }
  if (headerSize != dds::kHeaderSize || pfSize != dds::kPixelFormatSize) {
    why = "DDS header sizes invalid";
    return D3DXERR_INVALIDDATA;
  }
  if (caps2 & (dds::kCaps2CubeMap | dds::kCaps2Volume)) {
    why = "DDS cube and volume textures not supported";
    return D3DXERR_INVALIDDATA;
  }
  const PixelFormat fileFormat = Identify(pf);
  if (fileFormat == PixelFormat::Unknown) {
    why = "DDS pixel format not supported";
    return D3DXERR_INVALIDDATA;
  }
  if (!SizeAllowed(width, height)) {
    why = "DDS size invalid";
    return D3DXERR_INVALIDDATA;
  }
  // fullChain counts levels down to 1x1: for 256x64 it reaches 9 (256 down to 1). The file's mip
  // count is capped to it, and a missing flag or a zero count means one level.
  UINT fullChain = 1;
  while ((width >> fullChain) || (height >> fullChain)) ++fullChain;
  UINT levels = (flags & dds::kMipMapCount) && mipCount > 0 ? std::min<UINT>(mipCount, fullChain) : 1;
  // Check the whole chain is present before allocating anything.
  size_t needed = 0;
  // Each side halves and stops at 1, so a 256x64 chain ends with 4x1, 2x1 and 1x1.
  for (UINT i = 0; i < levels; ++i)
    needed += FileLevelSize(fileFormat, std::max(1u, width >> i), std::max(1u, height >> i));
  if (r.Remaining() < needed) {
    why = "DDS pixel data cut short";
    return D3DXERR_INVALIDDATA;
  }
  const PixelFormat held = HeldFormat(fileFormat);
  for (UINT i = 0; i < levels; ++i) {
    UINT w = std::max(1u, width >> i), h = std::max(1u, height >> i);
    // The total checked above covers every Take in this loop.
    const BYTE* src = r.Take(FileLevelSize(fileFormat, w, h));
    ImageLevel level = MakeLevel(held, w, h);
    if (IsBlockCompressed(fileFormat)) {
      DecodeBlocks(fileFormat, src, level);
    } else {
      CopyLevel(fileFormat, src, level);
    }
    out.levels.push_back(std::move(level));
  }
  // The record holds the converted format, while sourceFormat keeps the file's, so a DXT1 file can
  // be told apart from an A8R8G8B8 one.
  out.format = held;
  out.sourceFormat = fileFormat;
  out.fileFormat = D3DXIFF_DDS;
  return S_OK;
}

}  // namespace sw::image
