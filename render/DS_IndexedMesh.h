// A vertex-buffer mesh with a 16-bit index buffer drawn as a triangle list.
#pragma once

#include "render/DS_SimpleMesh.h"

template <class V>
class DS_IndexedMesh : public DS_SimpleMesh<V> {
 public:
  DS_IndexedMesh() = default;
  DS_IndexedMesh(const DS_IndexedMesh& o)
      : DS_SimpleMesh<V>(o), indexBuffer(o.indexBuffer), triangleCount(o.triangleCount),
        lockedIndices(o.lockedIndices) {
    if (indexBuffer) indexBuffer->AddRef();
  }
  DS_IndexedMesh& operator=(const DS_IndexedMesh& o) {
    if (this == &o) return *this;
    DS_SimpleMesh<V>::operator=(o);
    if (o.indexBuffer) o.indexBuffer->AddRef();
    if (indexBuffer) indexBuffer->Release();
    indexBuffer = o.indexBuffer;
    triangleCount = o.triangleCount;
    lockedIndices = o.lockedIndices;
    return *this;
  }
  ~DS_IndexedMesh() { ReleaseIndexBuffer(); }

  // Write-only managed buffers for vertexCount vertices and indexCount / 3 whole
  // triangles (a remainder of the index count is dropped).
  HRESULT CreateBuffers(UINT vertexCount, UINT indexCount) {
    HRESULT hr = this->CreateVertexBuffer(vertexCount, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED);
    this->primitiveType = D3DPT_TRIANGLELIST;
    this->primitiveCount = 0;
    triangleCount = indexCount / 3;
    ReleaseIndexBuffer();
    if (!CurrentDevice) return E_FAIL;
    if (triangleCount == 0) return E_INVALIDARG;
    HRESULT ih = CurrentDevice->CreateIndexBuffer(triangleCount * 3 * sizeof(WORD),
                                                  D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                                  D3DPOOL_MANAGED, &indexBuffer, nullptr);
    return FAILED(hr) ? hr : ih;
  }

  // Locks the whole index buffer; null when there is none.
  WORD* LockIndices() {
    void* p = nullptr;
    if (!indexBuffer || FAILED(indexBuffer->Lock(0, 0, &p, 0))) p = nullptr;
    lockedIndices = static_cast<WORD*>(p);
    return lockedIndices;
  }
  void UnlockIndices() {
    if (lockedIndices && indexBuffer) indexBuffer->Unlock();
    lockedIndices = nullptr;
  }

  // Binds indices and vertices; the caller draws.
  void Bind() const {
    if (!CurrentDevice) return;
    CurrentDevice->SetIndices(indexBuffer);
    this->BindVertices();
  }

  IDirect3DIndexBuffer9* indexBuffer = nullptr;
  UINT triangleCount = 0;
  WORD* lockedIndices = nullptr;

 protected:
  void ReleaseIndexBuffer() {
    if (lockedIndices && indexBuffer) indexBuffer->Unlock();
    lockedIndices = nullptr;
    if (indexBuffer) indexBuffer->Release();
    indexBuffer = nullptr;
  }
};
