// Plain records and enums shared by the Direct3D 9 interfaces and D3DX: vectors,
// matrices (row-major, row vectors: p' = p x M) and colours.
#pragma once

#include "platform/win32/windows.h"

// 0xAARRGGBB; in memory the bytes are B, G, R, A.
using D3DCOLOR = DWORD;
#define D3DCOLOR_ARGB(a, r, g, b)                                                  \
  (static_cast<D3DCOLOR>((((a) & 0xFF) << 24) | (((r) & 0xFF) << 16) |            \
                         (((g) & 0xFF) << 8) | ((b) & 0xFF)))
#define D3DCOLOR_XRGB(r, g, b) D3DCOLOR_ARGB(0xFF, r, g, b)

struct D3DVECTOR {
  float x, y, z;
};

struct D3DCOLORVALUE {
  float r, g, b, a;
};

struct D3DMATRIX {
  union {
    struct {
      float _11, _12, _13, _14;
      float _21, _22, _23, _24;
      float _31, _32, _33, _34;
      float _41, _42, _43, _44;
    };
    float m[4][4];
  };
};

struct D3DRECT {
  LONG x1, y1, x2, y2;
};
