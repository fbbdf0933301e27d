/*
 * Loads .x meshes through D3DX and reduces them to a MeshEntry. The three loaders differ only in
 * the D3DX call that reads the data. LoadWith runs that call; BuildEntry then clones the mesh,
 * recomputes normals, optimises it, copies its indices and vertices into new managed buffers and
 * measures a bounding sphere. The entry is written only after both copies succeed, and the D3DX
 * objects are released by their ComPtr holders on return.
 */
#include "render/ResourceMeshes.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/com.h"
#include "render/CurrentDevice.h"
#include "render/ResourceTextures.h"

namespace {

// These flags drop unused vertices, sort faces by attribute and reorder them for the vertex cache.
constexpr DWORD kOptimiseFlags = D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE;

// Everything after the .x data is in a mesh: the common tail of the three loaders.
HRESULT BuildEntry(ID3DXMesh* loaded, ID3DXBuffer* adjacency, UINT vertexSize, MeshEntry& entry) {
  ComPtr<ID3DXMesh> clone;
  // The clone is made in system memory in the 32-byte position, normal and texture layout,
  // whatever layout the file used.
  HRESULT hr = loaded->CloneMeshFVF(D3DXMESH_SYSTEMMEM, kMeshFvf, CurrentDevice, clone.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  if (!clone) return E_FAIL;
  // Normals are recomputed from the geometry, replacing any that the file carried.
  D3DXComputeNormals(clone.Get(), nullptr);
  clone->OptimizeInplace(kOptimiseFlags,
                         adjacency ? static_cast<const DWORD*>(adjacency->GetBufferPointer()) : nullptr,
                         nullptr, nullptr, nullptr);

  ComPtr<IDirect3DIndexBuffer9> indices;
  ComPtr<IDirect3DVertexBuffer9> vertices;
  hr = CopyIndexData(indices.ReleaseAndGetAddressOf(), clone.Get());
  if (FAILED(hr)) return hr;
  hr = CopyVertexData(vertices.ReleaseAndGetAddressOf(), clone.Get(), vertexSize);
  if (FAILED(hr)) return hr;

  D3DXVECTOR3 centre(0, 0, 0);
  float radius = 0;
  void* positions = nullptr;
  // Positions are the first 12 bytes of each 32-byte clone vertex, so kMeshVertexSize is the
  // stride. If the lock fails, the sphere stays at the origin with radius 0.
  if (SUCCEEDED(clone->LockVertexBuffer(D3DLOCK_READONLY, &positions)) && positions) {
    D3DXComputeBoundingSphere(static_cast<const D3DXVECTOR3*>(positions), clone->GetNumVertices(),
                              kMeshVertexSize, &centre, &radius);
    clone->UnlockVertexBuffer();
  }

  // The counts come from the clone after optimisation has compacted it.
  entry.vertexCount = clone->GetNumVertices();
  entry.faceCount = clone->GetNumFaces();
  entry.indexBuffer = std::move(indices);
  entry.vertexBuffer = std::move(vertices);
  entry.radius = radius;
  entry.centre[0] = centre.x;
  entry.centre[1] = centre.y;
  entry.centre[2] = centre.z;
  return S_OK;
}

template <class Load>
HRESULT LoadWith(Load load, UINT vertexSize, MeshEntry& entry) {
  // Materials and effects are requested but not used; their holders release them when the function
  // returns.
  ComPtr<ID3DXBuffer> adjacency, materials, effects;
  ComPtr<ID3DXMesh> mesh;
  DWORD materialCount = 0;
  HRESULT hr = load(adjacency.ReleaseAndGetAddressOf(), materials.ReleaseAndGetAddressOf(),
                    effects.ReleaseAndGetAddressOf(), &materialCount, mesh.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  if (!mesh) return E_FAIL;
  return BuildEntry(mesh.Get(), adjacency.Get(), vertexSize, entry);
}

}  // namespace

HRESULT LoadMeshFromMemory(const void* bytes, UINT size, UINT vertexSize, MeshEntry& entry) {
  if (!bytes || size == 0) return E_FAIL;
  // The lambda captures bytes and size by reference, and it is called before LoadMeshFromMemory
  // returns.
  return LoadWith(
      [&](ID3DXBuffer** adjacency, ID3DXBuffer** materials, ID3DXBuffer** effects, DWORD* count,
          ID3DXMesh** mesh) {
        return D3DXLoadMeshFromXInMemory(bytes, size, D3DXMESH_SYSTEMMEM, CurrentDevice, adjacency,
                                         materials, effects, count, mesh);
      },
      vertexSize, entry);
}

HRESULT LoadMeshFromFile(const std::u16string& path, UINT vertexSize, MeshEntry& entry) {
  return LoadWith(
      [&](ID3DXBuffer** adjacency, ID3DXBuffer** materials, ID3DXBuffer** effects, DWORD* count,
          ID3DXMesh** mesh) {
        return D3DXLoadMeshFromXW(path.c_str(), D3DXMESH_SYSTEMMEM, CurrentDevice, adjacency,
                                  materials, effects, count, mesh);
      },
      vertexSize, entry);
}

HRESULT LoadResourceMesh(HMODULE module, int resourceId, UINT vertexSize, MeshEntry& entry) {
  const void* bytes = nullptr;
  DWORD size = 0;
  // The mesh must be stored as a resource of type DDS, because that is the type LockDdsResource
  // looks up.
  if (!LockDdsResource(module, resourceId, &bytes, &size)) return E_FAIL;
  return LoadMeshFromMemory(bytes, size, vertexSize, entry);
}

HRESULT CopyIndexData(IDirect3DIndexBuffer9** indexBuffer, ID3DXMesh* mesh) {
  if (!indexBuffer || !mesh || !CurrentDevice) return E_FAIL;
  // Each face has three 16-bit indices, or 6 bytes, so 100 faces need 600 bytes.
  const UINT bytes = mesh->GetNumFaces() * 6;
  if (bytes == 0) return E_FAIL;
  HRESULT hr = CurrentDevice->CreateIndexBuffer(bytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                                D3DPOOL_MANAGED, indexBuffer, nullptr);
  if (FAILED(hr)) return hr;
  if (!*indexBuffer) return E_FAIL;
  void* from = nullptr;
  void* to = nullptr;
  hr = mesh->LockIndexBuffer(0, &from);
  if (SUCCEEDED(hr) && from) {
    if (SUCCEEDED((*indexBuffer)->Lock(0, 0, &to, 0)) && to) {
      std::memcpy(to, from, bytes);
      (*indexBuffer)->Unlock();
    }
    mesh->UnlockIndexBuffer();
  }
  return S_OK;
}

HRESULT CopyVertexData(IDirect3DVertexBuffer9** vertexBuffer, ID3DXMesh* mesh, UINT vertexSize) {
  if (!vertexBuffer || !mesh || !CurrentDevice || vertexSize == 0) return E_FAIL;
  const UINT count = mesh->GetNumVertices();
  const UINT stride = mesh->GetNumBytesPerVertex();
  if (count == 0 || stride == 0) return E_FAIL;
  // The buffer is count x vertexSize bytes and has no FVF, so the layout is left to whoever draws
  // it.
  HRESULT hr = CurrentDevice->CreateVertexBuffer(count * vertexSize, D3DUSAGE_WRITEONLY, 0,
                                                 D3DPOOL_MANAGED, vertexBuffer, nullptr);
  if (FAILED(hr)) return hr;
  if (!*vertexBuffer) return E_FAIL;
  void* from = nullptr;
  void* to = nullptr;
  hr = mesh->LockVertexBuffer(D3DLOCK_READONLY, &from);
  if (SUCCEEDED(hr) && from) {
    if (SUCCEEDED((*vertexBuffer)->Lock(0, 0, &to, 0)) && to) {
      // Vertex by vertex: the source's own stride may differ from the size asked for.
      const UINT each = std::min(stride, vertexSize);
      auto* out = static_cast<std::uint8_t*>(to);
      const auto* in = static_cast<const std::uint8_t*>(from);
      // The buffer is zeroed first, so any bytes past the source stride are defined.
      std::memset(out, 0, static_cast<std::size_t>(count) * vertexSize);
      for (UINT i = 0; i < count; ++i)
        std::memcpy(out + static_cast<std::size_t>(i) * vertexSize, in + static_cast<std::size_t>(i) * stride, each);
      (*vertexBuffer)->Unlock();
    }
    mesh->UnlockVertexBuffer();
  }
  return S_OK;
}
