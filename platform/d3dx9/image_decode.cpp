// Picks the decoder for a file by its signature and shares the record helpers.
#include <new>

#include "platform/d3dx9/image_decoders.h"

namespace sw::image {

// Bytes in one pixel of an uncompressed format; 0 for block-compressed and unknown formats.
UINT BytesPerPixel(PixelFormat f) {
  switch (f) {
    case PixelFormat::A8:
    case PixelFormat::L8:
      return 1;
    case PixelFormat::R5G6B5:
    case PixelFormat::X1R5G5B5:
    case PixelFormat::A1R5G5B5:
    case PixelFormat::A4R4G4B4:
    case PixelFormat::X4R4G4B4:
    case PixelFormat::V8U8:
      return 2;
    case PixelFormat::R8G8B8:
      return 3;
    case PixelFormat::A8R8G8B8:
    case PixelFormat::X8R8G8B8:
    case PixelFormat::A8B8G8R8:
    case PixelFormat::X8B8G8R8:
    case PixelFormat::V16U16:
      return 4;
    default:
      return 0;
  }
}

bool IsSigned(PixelFormat f) { return f == PixelFormat::V8U8 || f == PixelFormat::V16U16; }

// DXT1 is listed too, since its blocks can hold transparent pixels.
bool HasAlpha(PixelFormat f) {
  switch (f) {
    case PixelFormat::A8R8G8B8:
    case PixelFormat::A1R5G5B5:
    case PixelFormat::A4R4G4B4:
    case PixelFormat::A8:
    case PixelFormat::A8B8G8R8:
    case PixelFormat::DXT1:
    case PixelFormat::DXT2:
    case PixelFormat::DXT3:
    case PixelFormat::DXT4:
    case PixelFormat::DXT5:
      return true;
    default:
      return false;
  }
}

// Pitch is exactly w times the pixel size, with no padding, and pixels start zeroed.
ImageLevel MakeLevel(PixelFormat f, UINT w, UINT h) {
  ImageLevel l;
  l.width = w;
  l.height = h;
  l.pitch = w * BytesPerPixel(f);
  l.pixels.assign(size_t{l.pitch} * h, 0);
  return l;
}

// Signatures are tried in the order DDS, PNG, JPEG, BMP, with TGA last. An allocation failure in
// any decoder becomes E_OUTOFMEMORY. out and why may be null; on failure out is reset to an empty
// record and why gets the reason, and on success why is cleared.
HRESULT DecodeImage(const void* data, size_t size, Image* out, std::string* why) {
  std::string reason;
  HRESULT hr = D3DXERR_INVALIDDATA;
  Image img;
  const BYTE* p = static_cast<const BYTE*>(data);
  try {
    if (!p || size == 0) {
      reason = "no picture data";
    } else if (LooksLikeDds(p, size)) {
      hr = DecodeDds(p, size, img, reason);
    } else if (LooksLikePng(p, size)) {
      hr = DecodePng(p, size, img, reason);
    } else if (LooksLikeJpeg(p, size)) {
      hr = DecodeJpeg(p, size, img, reason);
    } else if (LooksLikeBmp(p, size)) {
      hr = DecodeBmp(p, size, img, reason);
    } else {
      // TGA has no signature; its header checks reject anything else.
      hr = DecodeTga(p, size, img, reason);
      // The TGA reason is wrapped, since the data may not be TGA at all.
      if (FAILED(hr)) reason = "unrecognised picture format (" + reason + ")";
    }
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
    reason = "out of memory";
  }
  // A decoder that reports success but gives no levels is still treated as invalid data.
  if (SUCCEEDED(hr) && img.levels.empty()) {
    hr = D3DXERR_INVALIDDATA;
    reason = "picture has no pixels";
  }
  if (out) *out = SUCCEEDED(hr) ? std::move(img) : Image{};
  if (why) *why = SUCCEEDED(hr) ? std::string() : reason;
  return hr;
}

}  // namespace sw::image
