/*
 * Computes the byte layout of a flexible-vertex-format vertex by walking its components in their
 * fixed order (position, normal, point size, diffuse, specular, then each texture set) and adding
 * each one's size to a running offset, which ends as the stride; D3DXGetFVFVertexSize returns just
 * that stride.
 */
#include "platform/d3dx9/d3dx9mesh_fvf.h"

#include "platform/d3dx9/d3dx9mesh.h"

namespace sw::d3dx {

FvfLayout LayoutOf(DWORD fvf) {
  FvfLayout l;
  UINT at = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: at = 12; break;
    case D3DFVF_XYZRHW: at = 16; break;
    case D3DFVF_XYZW: at = 16; break;
    case 0x006: at = 16; break;  // XYZB1 .. XYZB5: 1 to 5 blend weights
    case 0x008: at = 20; break;
    case 0x00A: at = 24; break;
    case 0x00C: at = 28; break;
    case 0x00E: at = 32; break;
    default: return FvfLayout{};
  }
  l.positionBytes = at;
  if (fvf & D3DFVF_NORMAL) { l.normal = at; at += 12; }
  if (fvf & D3DFVF_PSIZE) { l.pointSize = at; at += 4; }
  if (fvf & D3DFVF_DIFFUSE) { l.diffuse = at; at += 4; }
  if (fvf & D3DFVF_SPECULAR) { l.specular = at; at += 4; }
  l.texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (l.texCount > 8) return FvfLayout{};
  for (UINT i = 0; i < l.texCount; ++i) {
    // Two bits per set from bit 16: 0 two floats, 1 three, 2 four, 3 one.
    static constexpr UINT kFloats[4] = {2, 3, 4, 1};
    l.texOffset[i] = at;
    // Example: set 1 with bits 18-19 equal to 1 takes 3 floats, so the offset advances 12 bytes.
    l.texFloats[i] = kFloats[(fvf >> (16 + 2 * i)) & 3];
    at += 4 * l.texFloats[i];
  }
  l.stride = at;
  return l;
}

}  // namespace sw::d3dx

UINT D3DXGetFVFVertexSize(DWORD fvf) { return sw::d3dx::LayoutOf(fvf).stride; }
