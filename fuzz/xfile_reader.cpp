// Feeds arbitrary bytes to the .x reader: it must answer with a mesh or a failure code,
// never crash, hang or allocate without bound. A mesh that reads then goes the loader's
// road through D3DX (clone to position-normal-texture, normals, optimisation, bounding
// sphere) on a device that keeps its buffers in memory.
#include <cstddef>
#include <cstdint>

#include "platform/d3dx9/d3dx9mesh.h"
#include "platform/d3dx9/xfile_reader.h"
#include "tests/platform/d3dx9/mesh/memory_device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sw::xfile::MeshData parsed;
  if (sw::xfile::ReadXFile(data, size, parsed) != S_OK) return 0;
  // A mesh that reads back is whole: every index names a vertex.
  for (DWORD i : parsed.indices)
    if (i >= parsed.positions.size()) __builtin_trap();
  if (parsed.attributes.size() * 3 != parsed.indices.size()) __builtin_trap();

  ComPtr<meshtest::MemoryDevice> device(new meshtest::MemoryDevice);
  {
    ComPtr<ID3DXMesh> mesh, clone;
    ComPtr<ID3DXBuffer> adjacency;
    if (D3DXLoadMeshFromXInMemory(data, static_cast<DWORD>(size), D3DXMESH_SYSTEMMEM, device.Get(),
                                  adjacency.ReleaseAndGetAddressOf(), nullptr, nullptr, nullptr,
                                  mesh.ReleaseAndGetAddressOf()) != S_OK)
      __builtin_trap();  // what the reader accepts, the loader must too
    if (mesh->CloneMeshFVF(D3DXMESH_SYSTEMMEM, 0x112, device.Get(), clone.ReleaseAndGetAddressOf()) != S_OK ||
        D3DXComputeNormals(clone.Get(), nullptr) != S_OK ||
        clone->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                               static_cast<const DWORD*>(adjacency->GetBufferPointer()), nullptr, nullptr,
                               nullptr) != S_OK)
      __builtin_trap();
    void* vertices = nullptr;
    if (clone->LockVertexBuffer(D3DLOCK_READONLY, &vertices) != S_OK) __builtin_trap();
    D3DXVECTOR3 centre;
    float radius = 0;
    D3DXComputeBoundingSphere(static_cast<const D3DXVECTOR3*>(vertices), clone->GetNumVertices(), 32, &centre,
                              &radius);
    clone->UnlockVertexBuffer();
  }
  if (device->liveVertexBuffers != 0 || device->liveIndexBuffers != 0) __builtin_trap();
  return 0;
}
