// In-memory picture record shared by the picture decoders, the format converter and the
// D3DX texture functions: one or more levels of pixels in a Direct3D memory layout.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/windows.h"

// Failure code of the D3DX picture and mesh functions for damaged or unsupported data.
constexpr HRESULT D3DXERR_INVALIDDATA = MAKE_HRESULT_U32(0x88760B59u);

// File formats, numbered as D3DX numbers them.
enum D3DXIMAGE_FILEFORMAT : DWORD {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
};

namespace sw::image {

// Pixel formats a record can hold; the values are the Direct3D format codes, so a value
// converts to D3DFORMAT by a cast. Byte order in memory is little-endian: A8R8G8B8 is
// B, G, R, A; V8U8 is U, V (signed); V16U16 is U, V as signed 16-bit words.
enum class PixelFormat : DWORD {
  Unknown = 0,
  R8G8B8 = 20,
  A8R8G8B8 = 21,
  X8R8G8B8 = 22,
  R5G6B5 = 23,
  X1R5G5B5 = 24,
  A1R5G5B5 = 25,
  A4R4G4B4 = 26,
  A8 = 28,
  X4R4G4B4 = 30,
  A8B8G8R8 = 32,
  X8B8G8R8 = 33,
  L8 = 50,
  V8U8 = 60,
  V16U16 = 64,
  DXT1 = MAKEFOURCC('D', 'X', 'T', '1'),
  DXT2 = MAKEFOURCC('D', 'X', 'T', '2'),
  DXT3 = MAKEFOURCC('D', 'X', 'T', '3'),
  DXT4 = MAKEFOURCC('D', 'X', 'T', '4'),
  DXT5 = MAKEFOURCC('D', 'X', 'T', '5'),
};

// Bytes per pixel of an uncompressed format; 0 for compressed or unknown formats.
UINT BytesPerPixel(PixelFormat f);
// True for formats whose channels are signed (V8U8, V16U16).
bool IsSigned(PixelFormat f);
bool HasAlpha(PixelFormat f);

// Largest picture the decoders accept: each side and the pixel count are limited
// before anything is allocated.
constexpr UINT kMaxDimension = 16384;
constexpr UINT64 kMaxPixels = UINT64{1} << 26;
inline bool SizeAllowed(UINT64 w, UINT64 h) {
  return w >= 1 && h >= 1 && w <= kMaxDimension && h <= kMaxDimension && w * h <= kMaxPixels;
}

struct ImageLevel {
  UINT width = 0, height = 0;
  UINT pitch = 0;  // bytes per row; rows are stored top row first
  std::vector<BYTE> pixels;

  BYTE* Row(UINT y) { return pixels.data() + size_t{y} * pitch; }
  const BYTE* Row(UINT y) const { return pixels.data() + size_t{y} * pitch; }
};

struct Image {
  PixelFormat format = PixelFormat::Unknown;  // format of the pixels held
  PixelFormat sourceFormat = PixelFormat::Unknown;  // format stored in the file (e.g. DXT1)
  D3DXIMAGE_FILEFORMAT fileFormat = D3DXIFF_BMP;
  std::vector<ImageLevel> levels;  // level 0 first; DDS files may carry a mip chain

  UINT Width() const { return levels.empty() ? 0 : levels[0].width; }
  UINT Height() const { return levels.empty() ? 0 : levels[0].height; }
};

// A level of w x h pixels of format f, tightly packed and zero-filled.
ImageLevel MakeLevel(PixelFormat f, UINT w, UINT h);

// Decodes a PNG, JPEG, BMP, TGA or DDS file held in memory. On failure returns
// D3DXERR_INVALIDDATA (or E_OUTOFMEMORY), leaves `out` empty and puts a reason in `why`.
HRESULT DecodeImage(const void* data, size_t size, Image* out, std::string* why = nullptr);

}  // namespace sw::image
