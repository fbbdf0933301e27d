// The engine's vertex records. Every field is 32 bits; colours are D3DCOLOR
// (A8R8G8B8 in one word). Each record names its flexible vertex format.
#pragma once

#include <cstddef>

#include "platform/d3d9/d3d9.h"

namespace DX_V {

// Position, colour, texture coordinates: particles and sprite batches.
struct PCT {
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
  static constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
};

// Pre-transformed position with rhw, colour, texture coordinates: textured screen quads.
struct PRCT {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
  static constexpr DWORD FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
};

// Pre-transformed position with rhw and colour: flat-colour screen quads.
struct PRC {
  float x, y, z, rhw;
  D3DCOLOR colour;
  static constexpr DWORD FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
};

// Position and texture coordinates: effect meshes and the picture quad.
struct PT {
  float x, y, z;
  float u, v;
  static constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_TEX1;
};

// Position and colour: untransformed coloured quads.
struct PC {
  float x, y, z;
  D3DCOLOR colour;
  static constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;
};

// Position, normal, texture coordinates: every loaded mesh.
struct PNT {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
  static constexpr DWORD FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
};

static_assert(sizeof(PCT) == 24 && PCT::FVF == 0x142);
static_assert(sizeof(PRCT) == 28 && PRCT::FVF == 0x144);
static_assert(sizeof(PRC) == 20 && PRC::FVF == 0x44);
static_assert(sizeof(PT) == 20 && PT::FVF == 0x102);
static_assert(sizeof(PC) == 16 && PC::FVF == 0x42);
static_assert(sizeof(PNT) == 32 && PNT::FVF == 0x112);
static_assert(offsetof(PRCT, colour) == 16 && offsetof(PRCT, u) == 20);
static_assert(offsetof(PCT, colour) == 12 && offsetof(PNT, u) == 24);

}  // namespace DX_V
