// A frame with one vertex buffer of one of the engine's vertex records, drawn as one
// primitive run. Buffers are created through CurrentDevice; a failed creation leaves
// the buffer null and every later lock gives no pointer.
#pragma once

#include <concepts>
#include <limits>

#include "render/CurrentDevice.h"
#include "render/DS_Frame.h"
#include "render/QuadAlpha.h"
#include "render/ScreenQuad.h"
#include "render/Vertices.h"

template <class V>
class DS_SimpleMesh : public DS_Frame {
 public:
  DS_SimpleMesh() = default;
  DS_SimpleMesh(const DS_SimpleMesh& o)
      : DS_Frame(o), vertexBuffer(o.vertexBuffer), locked(o.locked), vertexCount(o.vertexCount),
        primitiveType(o.primitiveType), primitiveCount(o.primitiveCount) {
    if (vertexBuffer) vertexBuffer->AddRef();
  }
  DS_SimpleMesh& operator=(const DS_SimpleMesh& o) {
    if (this == &o) return *this;
    DS_Frame::operator=(o);
    if (o.vertexBuffer) o.vertexBuffer->AddRef();
    if (vertexBuffer) vertexBuffer->Release();
    vertexBuffer = o.vertexBuffer;
    locked = o.locked;
    vertexCount = o.vertexCount;
    primitiveType = o.primitiveType;
    primitiveCount = o.primitiveCount;
    return *this;
  }
  ~DS_SimpleMesh() { ReleaseVertexBuffer(); }

  // A new buffer of count vertices (the old one released). The count is stored even
  // when the creation fails; a byte size that does not fit 32 bits creates nothing.
  HRESULT CreateVertexBuffer(UINT count, DWORD usage, D3DPOOL pool) {
    vertexCount = count;
    ReleaseVertexBuffer();
    if (!CurrentDevice) return E_FAIL;
    if (count == 0 || count > std::numeric_limits<UINT>::max() / sizeof(V)) return E_INVALIDARG;
    return CurrentDevice->CreateVertexBuffer(count * static_cast<UINT>(sizeof(V)), usage, V::FVF,
                                             pool, &vertexBuffer, nullptr);
  }

  // A write-only managed buffer of four vertices drawn as a two-triangle strip.
  HRESULT CreateQuad() {
    HRESULT hr = CreateVertexBuffer(4, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED);
    vertexCount = 4;
    locked = nullptr;
    primitiveType = D3DPT_TRIANGLESTRIP;
    primitiveCount = 2;
    return hr;
  }

  // Locks the whole buffer; null (and nothing locked) when there is no buffer.
  V* Lock() {
    void* p = nullptr;
    if (!vertexBuffer || FAILED(vertexBuffer->Lock(0, 0, &p, 0))) p = nullptr;
    locked = static_cast<V*>(p);
    return locked;
  }
  void Unlock() {
    if (locked && vertexBuffer) vertexBuffer->Unlock();
    locked = nullptr;
  }

  // Binds the buffer to stream 0 with the record's format; the caller draws.
  void BindVertices() const {
    if (!CurrentDevice) return;
    CurrentDevice->SetVertexShader(nullptr);
    CurrentDevice->SetFVF(V::FVF);
    CurrentDevice->SetStreamSource(0, vertexBuffer, 0, sizeof(V));
  }

  // Untransformed coloured quads (position and colour records) ----------------------

  // A quad buffer with the corners at z 0 and the colour at every corner.
  void SetQuad(D3DCOLOR colour, const ScreenQuad& quad)
    requires std::same_as<V, DX_V::PC>
  {
    CreateQuad();
    if (V* v = Lock()) {
      for (int k = 0; k < 4; ++k) {
        v[k].x = quad.corners[k].x;
        v[k].y = quad.corners[k].y;
        v[k].z = 0;
        v[k].colour = colour;
      }
      Unlock();
    }
  }
  // Red, green and blue of every vertex from colour; alphas kept.
  void SetRGB(D3DCOLOR colour)
    requires std::same_as<V, DX_V::PC>
  {
    if (V* v = Lock()) {
      for (UINT k = 0; k < vertexCount; ++k) v[k].colour = (v[k].colour & 0xFF000000) | (colour & 0x00FFFFFF);
      Unlock();
    }
  }
  // Alphas of bottom-left a, bottom-right b, top-left c, top-right d (fractions of 255).
  void SetAlphas(float a, float b, float c, float d)
    requires std::same_as<V, DX_V::PC> || std::same_as<V, DX_V::PRC>
  {
    if (vertexCount < 4) return;
    if (V* v = Lock()) {
      v[0].colour = WithAlpha(v[0].colour, AlphaByte(a * 255.0f));
      v[2].colour = WithAlpha(v[2].colour, AlphaByte(b * 255.0f));
      v[1].colour = WithAlpha(v[1].colour, AlphaByte(c * 255.0f));
      v[3].colour = WithAlpha(v[3].colour, AlphaByte(d * 255.0f));
      Unlock();
    }
  }
  // Positions from the quad at z 0; colours kept.
  void CopyQuadPositions(const ScreenQuad& quad)
    requires std::same_as<V, DX_V::PC>
  {
    if (vertexCount < 4) return;
    if (V* v = Lock()) {
      for (int k = 0; k < 4; ++k) {
        v[k].x = quad.corners[k].x;
        v[k].y = quad.corners[k].y;
        v[k].z = 0;
      }
      Unlock();
    }
  }

  IDirect3DVertexBuffer9* vertexBuffer = nullptr;
  V* locked = nullptr;
  UINT vertexCount = 0;
  D3DPRIMITIVETYPE primitiveType = D3DPT_TRIANGLESTRIP;
  UINT primitiveCount = 0;

 protected:
  void ReleaseVertexBuffer() {
    if (locked && vertexBuffer) vertexBuffer->Unlock();
    locked = nullptr;
    if (vertexBuffer) vertexBuffer->Release();
    vertexBuffer = nullptr;
  }
};
