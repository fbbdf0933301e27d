/*
 * Maps Direct3D texture formats to OpenGL storage through one fixed table and derives the byte
 * layout of a level from it. FindGlFormat scans the table and hides the S3TC block formats when
 * the current context lacks that extension. RowPitch and RowCount then size a level in texels for
 * plain formats and in 4x4 blocks for compressed ones. IsDepthFormat lists the depth formats the
 * layer accepts; none of them has a table entry, so depth surfaces never come through
 * FindGlFormat.
 */
#include "platform/d3d9/gl_formats.h"

namespace sw::d3d9 {

namespace {



// Columns: Direct3D format, GL internal format, upload format and type, swizzle, bytes per texel
// (per block when compressed), compressed flag, render-target flag. Only the three 32-bit formats
// are marked usable as render targets.
const GlFormat kFormats[] = {
    {D3DFMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, 4, false, true},
    {D3DFMT_X8R8G8B8, GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, 4, false, true},
    // Stored as four bytes per texel like X8R8G8B8. Formats without alpha keep none in
    // GL either, so that blending reads a destination alpha of one.
    {D3DFMT_R8G8B8, GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, 4, false, true},
    {D3DFMT_R5G6B5, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, 2, false, false},
    {D3DFMT_A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, 2, false, false},
    {D3DFMT_X1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, 2, false, false},
    {D3DFMT_A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, 2, false, false},
    {D3DFMT_X4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, 2, false, false},
    {D3DFMT_A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}, 1, false, false},
    {D3DFMT_L8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}, 1, false, false},
    {D3DFMT_A8L8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_GREEN}, 2, false, false},
    {D3DFMT_V8U8, GL_RG8_SNORM, GL_RG, GL_BYTE, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}, 2, false, false},
    {D3DFMT_V16U16, GL_RG16_SNORM, GL_RG, GL_SHORT, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}, 4, false, false},
    {D3DFMT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, 8, true, false},
    {D3DFMT_DXT2, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, 16, true, false},
    {D3DFMT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, 16, true, false},
    {D3DFMT_DXT4, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, 16, true, false},
    {D3DFMT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, 16, true, false},
};

}  // namespace

const GlFormat* FindGlFormat(D3DFORMAT format) {

  // Linear search; a format that is not listed gives null, and callers report it as not available.
  for (const GlFormat& f : kFormats)
    if (f.format == format) {
      // The extension query reads the current GL context, so a context must be current before this
      // is called.
      if (f.compressed && !epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc"))
        return nullptr;
      return &f;
    }
  return nullptr;
}

UINT RowPitch(const GlFormat& f, UINT width) {
  // Compressed rows are rows of 4x4 blocks, rounded up. Example: DXT1 at width 10 gives (13 / 4) =
  // 3 blocks of 8 bytes, so 24 bytes.
  if (f.compressed) return ((width + 3) / 4) * f.bytesPerPixel;
  return width * f.bytesPerPixel;
}

UINT RowCount(const GlFormat& f, UINT height) {
  // Example: a compressed level of height 10 has 3 block rows; a plain one has 10 rows.
  return f.compressed ? (height + 3) / 4 : height;
}

bool IsDepthFormat(D3DFORMAT format) {
  return format == D3DFMT_D16 || format == D3DFMT_D24X8 || format == D3DFMT_D24S8 ||
         format == D3DFMT_D32 || format == D3DFMT_D16_LOCKABLE;
}

}  // namespace sw::d3d9
