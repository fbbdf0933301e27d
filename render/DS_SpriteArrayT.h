// An array of quad sprites: sprite i owns vertices 4i..4i+3 (bottom-left, top-left,
// bottom-right, top-right) and the six indices 4i, 4i+1, 4i+2, 4i+2, 4i+1, 4i+3.
#pragma once

#include <concepts>
#include <cstdint>

#include "render/DS_IndexedMesh.h"

// 16-bit indices address at most 65536 vertices.
inline constexpr UINT kMaxSprites = 16384;

template <class V>
class DS_SpriteArrayT : public DS_IndexedMesh<V> {
 public:
  // Buffers for n sprites with the index pattern written once. Pre-transformed sprites
  // also start at the origin with rhw 1, colour 0 and the unit texture rectangle. More
  // sprites than 16-bit indices can address create nothing.
  HRESULT CreateSprites(UINT n) {
    if (n > kMaxSprites) {
      this->CreateBuffers(0, 0);
      return E_INVALIDARG;
    }
    HRESULT hr = this->CreateBuffers(4 * n, 6 * n);
    if (WORD* idx = this->LockIndices()) {
      for (UINT i = 0; i < n; ++i) {
        const WORD b = static_cast<WORD>(4 * i);
        WORD* q = idx + 6 * i;
        q[0] = b;
        q[1] = b + 1;
        q[2] = b + 2;
        q[3] = b + 2;
        q[4] = b + 1;
        q[5] = b + 3;
      }
      this->UnlockIndices();
    }
    if constexpr (std::same_as<V, DX_V::PRCT>) {
      if (V* v = this->Lock()) {
        for (UINT k = 0; k < 4 * n; ++k) v[k] = V{0, 0, 0, 1, 0, 0, 0};
        for (UINT i = 0; i < n; ++i) SetSpriteUV(i, 0, 1, 0, 1);
        this->Unlock();
      }
    }
    return hr;
  }

  // Texture coordinates of sprite i into the locked vertices: vertex 0 (left, bottom),
  // 1 (left, top), 2 (right, bottom), 3 (right, top). Nothing without a lock.
  void SetSpriteUV(UINT i, float left, float right, float top, float bottom) {
    V* v = this->locked;
    if (!v || 4 * static_cast<uint64_t>(i) + 3 >= this->vertexCount) return;
    v += 4 * i;
    v[0].u = left;  v[0].v = bottom;
    v[1].u = left;  v[1].v = top;
    v[2].u = right; v[2].v = bottom;
    v[3].u = right; v[3].v = top;
  }
};
