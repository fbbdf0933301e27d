// PNG pictures through libpng's memory reader; always decoded to A8R8G8B8.
#include <png.h>

#include "platform/d3dx9/image_decoders.h"

namespace sw::image {

bool LooksLikePng(const BYTE* data, size_t size) {
  return size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

HRESULT DecodePng(const BYTE* data, size_t size, Image& out, std::string& why) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size)) {
    why = std::string("PNG header: ") + png.message;
    png_image_free(&png);
    return D3DXERR_INVALIDDATA;
  }
  if (!SizeAllowed(png.width, png.height)) {
    why = "PNG size " + std::to_string(png.width) + "x" + std::to_string(png.height) +
          " is too large";
    png_image_free(&png);
    return D3DXERR_INVALIDDATA;
  }
  // Deflate expands at most about 1032:1, and every row holds at least a filter byte
  // and one bit per pixel: a size the data cannot hold is refused before allocating.
  UINT64 leastRaw = UINT64{png.height} * (1 + (UINT64{png.width} + 7) / 8);
  if (leastRaw > UINT64{size} * 1100) {
    why = "PNG data too short for its size";
    png_image_free(&png);
    return D3DXERR_INVALIDDATA;
  }
  png.format = PNG_FORMAT_BGRA;
  ImageLevel level = MakeLevel(PixelFormat::A8R8G8B8, png.width, png.height);
  if (!png_image_finish_read(&png, nullptr, level.pixels.data(),
                             static_cast<png_int_32>(level.pitch), nullptr)) {
    why = std::string("PNG data: ") + png.message;
    png_image_free(&png);
    return D3DXERR_INVALIDDATA;
  }
  out.format = out.sourceFormat = PixelFormat::A8R8G8B8;
  out.fileFormat = D3DXIFF_PNG;
  out.levels.push_back(std::move(level));
  return S_OK;
}

}  // namespace sw::image
