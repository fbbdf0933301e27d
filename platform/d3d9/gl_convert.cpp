/*
 * Translation helpers with no state of their own, called by the device's draw path to turn
 * Direct3D 9 values into what GL calls take. Multiply and NormalMatrix build the world-view
 * product and its normal matrix for uniforms. ColorToFloats unpacks packed colours for uniforms
 * and fixed GL state. The Gl* switches map Direct3D enumerations to GL enums, with a fixed
 * fallback for values they do not list. LayoutOf and VertexCount give the byte layout of an FVF
 * vertex and the number of vertices or indices a draw reads.
 */
#include "platform/d3d9/gl_convert.h"

#include <algorithm>
#include <cmath>

namespace sw::d3d9 {

// Row-vector product r = a * b: a point taken through r goes through a first, then b, so
// Multiply(world, view) applies world before view.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                  a.m[i][3] * b.m[3][j];
  return r;
}

void NormalMatrix(const D3DMATRIX& m, float out[9]) {
  // Row i of the inverse transpose is the cross product of the two rows after it (in
  // turn) over the determinant.
  float c[9];
  // Row i is built from rows i+1 and i+2 mod 3 (row 2 from rows 0 and 1). c ends as the cofactor
  // matrix, and det is row 0 dotted with its own cofactors.
  for (int i = 0; i < 3; ++i) {
    const float* a = m.m[(i + 1) % 3];
    const float* b = m.m[(i + 2) % 3];
    c[3 * i + 0] = a[1] * b[2] - a[2] * b[1];
    c[3 * i + 1] = a[2] * b[0] - a[0] * b[2];
    c[3 * i + 2] = a[0] * b[1] - a[1] * b[0];
  }
  const float det = m.m[0][0] * c[0] + m.m[0][1] * c[1] + m.m[0][2] * c[2];
  const float inv = 1.0f / det;
  // A zero determinant, or one so small that inv overflows to infinity, falls back to m's plain 3
  // x 3 instead of dividing by it.
  if (det == 0.0f || !std::isfinite(inv)) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) out[3 * i + j] = m.m[i][j];
    return;
  }
  for (int i = 0; i < 9; ++i) out[i] = c[i] * inv;
}

void ColorToFloats(D3DCOLOR c, float out[4]) {
  // Example: 0x80FF0000 gives r 1, g 0, b 0 and a 128/255, about 0.502.
  out[0] = ((c >> 16) & 0xFF) / 255.0f;
  out[1] = ((c >> 8) & 0xFF) / 255.0f;
  out[2] = (c & 0xFF) / 255.0f;
  out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

GLenum GlBlend(DWORD b, bool alphaSide) {
  switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    // On the alpha side each colour factor becomes its alpha factor, so glBlendFuncSeparate gets
    // an alpha enum for its alpha arguments.
    case D3DBLEND_SRCCOLOR: return alphaSide ? GL_SRC_ALPHA : GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return alphaSide ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return alphaSide ? GL_DST_ALPHA : GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return alphaSide ? GL_ONE_MINUS_DST_ALPHA : GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
  }
}

GLenum GlBlendOp(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

GLenum GlCompare(DWORD f) {
  switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

GLint GlAddress(DWORD a) {
  switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    // MIRRORONCE gets the same mode as MIRROR, so coordinates past the first mirrored copy keep
    // mirroring.
    case D3DTADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
  }
}

FvfLayout LayoutOf(DWORD fvf) {
  FvfLayout l;
  UINT off = 0;
  // off ends as the byte size of the position part, where the next element starts.
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: l.positionSize = 3; off = 12; break;
    case D3DFVF_XYZRHW: l.positionSize = 4; l.rhw = true; off = 16; break;
    case D3DFVF_XYZW: l.positionSize = 4; off = 16; break;
    case 0: break;
    default:  // XYZB1..5: blend weights follow the position
      l.positionSize = 3;
      // Each blend weight is one float, and the XYZBn codes step by 2 from XYZRHW: XYZB1 gives 12
      // + 4 = 16 bytes, XYZB5 gives 12 + 20 = 32.
      off = 12 + 4 * (((fvf & D3DFVF_POSITION_MASK) - D3DFVF_XYZRHW) / 2);
      break;
  }
  if (fvf & D3DFVF_NORMAL) { l.normal = static_cast<int>(off); off += 12; }
  // A point size takes its 4 bytes in the vertex but gets no offset of its own, so nothing reads
  // it.
  if (fvf & D3DFVF_PSIZE) off += 4;
  if (fvf & D3DFVF_DIFFUSE) { l.diffuse = static_cast<int>(off); off += 4; }
  if (fvf & D3DFVF_SPECULAR) { l.specular = static_cast<int>(off); off += 4; }
  l.texCount = std::min<UINT>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8);
  for (UINT i = 0; i < l.texCount; ++i) {
    static const int kSizes[4] = {2, 3, 4, 1};
    // Two format bits per set, starting at bit 16: format 0 means 2 floats, 1 three, 2 four and 3
    // one. Example: XYZ | NORMAL | DIFFUSE | TEX1 with 2-float coordinates puts the normal at 12,
    // the diffuse colour at 24 and set 0 at 28, for a stride of 36.
    l.texSize[i] = kSizes[(fvf >> (16 + 2 * i)) & 3];
    l.tex[i] = static_cast<int>(off);
    off += 4 * static_cast<UINT>(l.texSize[i]);
  }
  l.stride = off;
  return l;
}

// The arithmetic is 64-bit, so even a UINT-sized triangle count cannot wrap. Example: a strip of 4
// triangles reads 4 + 2 = 6 vertices.
uint64_t VertexCount(D3DPRIMITIVETYPE type, uint64_t prims) {
  switch (type) {
    case D3DPT_POINTLIST: return prims;
    case D3DPT_LINELIST: return prims * 2;
    case D3DPT_LINESTRIP: return prims + 1;
    case D3DPT_TRIANGLELIST: return prims * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return prims + 2;
    default: return 0;
  }
}

GLenum GlMode(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    // Fans and any unlisted type land here. Draw turns unlisted types away before this, because
    // VertexCount gives them 0.
    default: return GL_TRIANGLE_FAN;
  }
}
}  // namespace sw::d3d9
