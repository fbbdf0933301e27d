// Conversions of Direct3D values to OpenGL: matrices and colours, blend, compare and
// address modes, primitive types, and the vertex layout an FVF code describes.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace sw::d3d9 {

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b);
// What takes a normal to the space m takes points to: the inverse transpose of m's upper
// 3 x 3, row-major like m (its own 3 x 3 when that has no inverse). A matrix that scales
// unevenly tilts normals the other way than points; one that scales evenly shortens them
// by the factor by which it lengthens points.
void NormalMatrix(const D3DMATRIX& m, float out[9]);
// 0xAARRGGBB to r, g, b, a in [0, 1].
void ColorToFloats(D3DCOLOR c, float out[4]);
// A blend factor; alphaSide gives the factor's alpha-channel counterpart.
GLenum GlBlend(DWORD b, bool alphaSide);
GLenum GlBlendOp(DWORD op);
GLenum GlCompare(DWORD f);
GLint GlAddress(DWORD a);

// Vertex layout of an FVF code.
struct FvfLayout {
  UINT positionSize = 0;  // floats
  bool rhw = false;
  int normal = -1, diffuse = -1, specular = -1;
  int tex[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int texSize[8] = {};
  UINT texCount = 0;
  UINT stride = 0;
};

FvfLayout LayoutOf(DWORD fvf);
// Vertices (or indices) a draw of prims primitives reads; 0 for an unknown type.
uint64_t VertexCount(D3DPRIMITIVETYPE type, uint64_t prims);
GLenum GlMode(D3DPRIMITIVETYPE type);

}  // namespace sw::d3d9
