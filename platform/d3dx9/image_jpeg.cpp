// JPEG pictures through libjpeg; decoded to X8R8G8B8. Errors unwind through setjmp so a
// damaged file never ends the process; a file cut short is refused.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/d3dx9/image_decoders.h"

namespace sw::image {

namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  bool truncated = false;
  char message[JMSG_LENGTH_MAX] = {};
};

void OnError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  cinfo->err->format_message(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level) {
  // Level -1 is a warning about the data; trace messages (level >= 0) are dropped.
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->truncated = true;
  }
}

}  // namespace

bool LooksLikeJpeg(const BYTE* data, size_t size) {
  return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

namespace {

// The two stages below keep only plain data alive across setjmp, so a jump back from
// libjpeg finds nothing half-changed.
bool ReadHeader(jpeg_decompress_struct* cinfo, ErrorManager* err, const BYTE* data, size_t size) {
  if (setjmp(err->jump)) return false;
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(cinfo, TRUE);
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
  return true;
}

bool ReadScanlines(jpeg_decompress_struct* cinfo, ErrorManager* err, BYTE* pixels, UINT pitch) {
  if (setjmp(err->jump)) return false;
  jpeg_start_decompress(cinfo);
  while (cinfo->output_scanline < cinfo->output_height && !err->truncated) {
    JSAMPROW row = pixels + size_t{cinfo->output_scanline} * pitch;
    jpeg_read_scanlines(cinfo, &row, 1);
  }
  if (err->truncated) return false;
  jpeg_finish_decompress(cinfo);
  return true;
}

}  // namespace

HRESULT DecodeJpeg(const BYTE* data, size_t size, Image& out, std::string& why) {
  jpeg_decompress_struct cinfo{};
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  if (!ReadHeader(&cinfo, &err, data, size)) {
    why = std::string("JPEG header: ") + err.message;
    jpeg_destroy_decompress(&cinfo);
    return D3DXERR_INVALIDDATA;
  }
  if (!SizeAllowed(cinfo.image_width, cinfo.image_height)) {
    why = "JPEG size " + std::to_string(cinfo.image_width) + "x" +
          std::to_string(cinfo.image_height) + " is too large";
    jpeg_destroy_decompress(&cinfo);
    return D3DXERR_INVALIDDATA;
  }
  const bool cmyk = cinfo.out_color_space == JCS_CMYK;
  // Neither colour space scales the picture, so the output size is the image size.
  ImageLevel level = MakeLevel(PixelFormat::X8R8G8B8, cinfo.image_width, cinfo.image_height);
  if (!ReadScanlines(&cinfo, &err, level.pixels.data(), level.pitch)) {
    why = err.truncated ? std::string("JPEG data ends early")
                        : std::string("JPEG data: ") + err.message;
    jpeg_destroy_decompress(&cinfo);
    return D3DXERR_INVALIDDATA;
  }
  jpeg_destroy_decompress(&cinfo);
  for (UINT y = 0; y < level.height; ++y) {
    BYTE* p = level.Row(y);
    for (UINT x = 0; x < level.width; ++x, p += 4) {
      if (cmyk) {
        // Adobe writers store inverted CMYK: the stored values are already 255 - ink.
        unsigned k = p[3];
        BYTE r = static_cast<BYTE>(p[0] * k / 255), g = static_cast<BYTE>(p[1] * k / 255),
             b = static_cast<BYTE>(p[2] * k / 255);
        p[0] = b;
        p[1] = g;
        p[2] = r;
      }
      p[3] = 0xFF;
    }
  }
  out.format = out.sourceFormat = PixelFormat::X8R8G8B8;
  out.fileFormat = D3DXIFF_JPG;
  out.levels.push_back(std::move(level));
  return S_OK;
}

}  // namespace sw::image
