// How each Direct3D texture format is stored in OpenGL: internal format, upload format
// and type, and the swizzle that makes sampling return what Direct3D returns.
#pragma once

#include <epoxy/gl.h>

#include "platform/d3d9/d3d9types.h"

namespace sw::d3d9 {

struct GlFormat {
  D3DFORMAT format;
  GLenum internalFormat;
  GLenum uploadFormat;
  GLenum uploadType;
  GLint swizzle[4];
  UINT bytesPerPixel;  // bytes per 4x4 block for compressed formats
  bool compressed;
  bool renderTarget;   // usable as a render-target texture
};

// The storage of a texture format, or null for formats the layer does not sample.
const GlFormat* FindGlFormat(D3DFORMAT format);

// Bytes per row of a level of the given width.
UINT RowPitch(const GlFormat& f, UINT width);
// Rows of memory of a level of the given height (block rows for compressed formats).
UINT RowCount(const GlFormat& f, UINT height);

bool IsDepthFormat(D3DFORMAT format);

}  // namespace sw::d3d9
