// .x meshes from a module resource, a block of memory or a file, turned into a MeshEntry:
// cloned to position-normal-texture vertices (FVF 0x112), given normals, optimised, and
// copied into our own managed buffers with a bounding sphere. The D3DX mesh objects do
// not outlive the load.
#pragma once

#include <string>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9mesh.h"
#include "render/MeshEntry.h"

// The loaded vertex format: position, normal, one texture coordinate set (32 bytes).
inline constexpr DWORD kMeshFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
inline constexpr UINT kMeshVertexSize = 32;

// Each fills entry and returns S_OK, or returns the failure and leaves entry as it was
// (no resource, no bytes, or data D3DX cannot read).
HRESULT LoadResourceMesh(HMODULE module, int resourceId, UINT vertexSize, MeshEntry& entry);
HRESULT LoadMeshFromMemory(const void* bytes, UINT size, UINT vertexSize, MeshEntry& entry);
HRESULT LoadMeshFromFile(const std::u16string& path, UINT vertexSize, MeshEntry& entry);

// A managed 16-bit index buffer holding the mesh's faceCount x 3 indices.
HRESULT CopyIndexData(IDirect3DIndexBuffer9** indexBuffer, ID3DXMesh* mesh);
// A managed vertex buffer of vertexCount x vertexSize bytes without FVF, each vertex
// taking the first vertexSize bytes of the mesh's vertex (zero-filled beyond its own).
HRESULT CopyVertexData(IDirect3DVertexBuffer9** vertexBuffer, ID3DXMesh* mesh, UINT vertexSize);
