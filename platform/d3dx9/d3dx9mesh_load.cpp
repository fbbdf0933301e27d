// Loading .x meshes from memory or from a file into an ID3DXMesh with its adjacency,
// materials and effect instances.
#include <cstring>
#include <vector>

#include "platform/d3dx9/d3dx9mesh.h"
#include "platform/d3dx9/d3dx9mesh_fvf.h"
#include "platform/d3dx9/xfile_reader.h"
#include "platform/win32/file.h"
#include "platform/win32/text.h"

namespace {

using sw::xfile::MeshData;

// Largest .x file read from disk.
constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;

// Builds a colour from three floats and an explicit alpha.
D3DCOLORVALUE Colour(const float* rgb, float a) { return {rgb[0], rgb[1], rgb[2], a}; }

// numMaterials D3DXMATERIALs followed by their texture names, which they point at.
HRESULT MakeMaterials(const MeshData& data, ID3DXBuffer** out) {
  // Example: two materials, one with texture name "a.png", need 2 * sizeof(D3DXMATERIAL) + 6
  // bytes; empty names take no space.
  size_t bytes = data.materials.size() * sizeof(D3DXMATERIAL);
  for (const auto& m : data.materials)
    if (!m.textureFilename.empty()) bytes += m.textureFilename.size() + 1;
  // The size is passed on as a DWORD, so totals past the signed 32-bit range are refused.
  if (bytes > 0x7FFFFFFF) return E_OUTOFMEMORY;
  ComPtr<ID3DXBuffer> buffer;
  HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(bytes), buffer.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  BYTE* base = static_cast<BYTE*>(buffer->GetBufferPointer());
  auto* records = reinterpret_cast<D3DXMATERIAL*>(base);
  // Names are packed in record order after the last record, each with its terminating NUL.
  char* names = reinterpret_cast<char*>(base + data.materials.size() * sizeof(D3DXMATERIAL));
  for (size_t i = 0; i < data.materials.size(); ++i) {
    const auto& m = data.materials[i];
    D3DXMATERIAL& r = records[i];
    r.MatD3D.Diffuse = {m.diffuse[0], m.diffuse[1], m.diffuse[2], m.diffuse[3]};
    // Ambient is fixed at opaque black; specular and emissive get alpha 1, while diffuse keeps the
    // file's alpha.
    r.MatD3D.Ambient = {0, 0, 0, 1};
    r.MatD3D.Specular = Colour(m.specular, 1);
    r.MatD3D.Emissive = Colour(m.emissive, 1);
    r.MatD3D.Power = m.power;
    r.pTextureFilename = nullptr;
    if (!m.textureFilename.empty()) {
      std::memcpy(names, m.textureFilename.c_str(), m.textureFilename.size() + 1);
      r.pTextureFilename = names;
      names += m.textureFilename.size() + 1;
    }
  }
  *out = buffer.Detach();
  return S_OK;
}

// Writes the vertices, indices and face attributes of data into a mesh whose FVF was chosen from
// the same data, so each optional component is copied only when its array is non-empty, which is
// exactly when the layout has an offset for it.
HRESULT FillMesh(const MeshData& data, ID3DXMesh* mesh) {
  const sw::d3dx::FvfLayout l = sw::d3dx::LayoutOf(mesh->GetFVF());
  void* v = nullptr;
  HRESULT hr = mesh->LockVertexBuffer(0, &v);
  if (FAILED(hr) || !v) return FAILED(hr) ? hr : E_FAIL;
  BYTE* bytes = static_cast<BYTE*>(v);
  for (size_t i = 0; i < data.positions.size(); ++i) {
    BYTE* at = bytes + i * l.stride;
    std::memcpy(at, &data.positions[i], 12);
    if (!data.normals.empty()) std::memcpy(at + l.normal, &data.normals[i], 12);
    if (!data.colours.empty()) std::memcpy(at + l.diffuse, &data.colours[i], 4);
    // Only the first texture set is written, as two floats, matching D3DFVF_TEX1 with its default
    // coordinate format.
    if (!data.texcoords.empty()) std::memcpy(at + l.texOffset[0], &data.texcoords[i], 8);
  }
  mesh->UnlockVertexBuffer();

  void* ix = nullptr;
  hr = mesh->LockIndexBuffer(0, &ix);
  if (FAILED(hr) || !ix) return FAILED(hr) ? hr : E_FAIL;
  const bool wide = mesh->GetOptions() & D3DXMESH_32BIT;
  for (size_t i = 0; i < data.indices.size(); ++i) {
    // Without D3DXMESH_32BIT each index is narrowed to 16 bits.
    if (wide) static_cast<DWORD*>(ix)[i] = data.indices[i];
    else static_cast<WORD*>(ix)[i] = static_cast<WORD>(data.indices[i]);
  }
  mesh->UnlockIndexBuffer();

  DWORD* attributes = nullptr;
  hr = mesh->LockAttributeBuffer(0, &attributes);
  if (FAILED(hr)) return hr;
  std::memcpy(attributes, data.attributes.data(), data.attributes.size() * sizeof(DWORD));
  mesh->UnlockAttributeBuffer();
  return S_OK;
}

}  // namespace

HRESULT D3DXLoadMeshFromXInMemory(LPCVOID memory, DWORD size, DWORD options, IDirect3DDevice9* device,
                                  ID3DXBuffer** adjacency, ID3DXBuffer** materials,
                                  ID3DXBuffer** effectInstances, DWORD* numMaterials, ID3DXMesh** mesh) {
  // Outputs are cleared first so that every failure below leaves them null or 0.
  if (adjacency) *adjacency = nullptr;
  if (materials) *materials = nullptr;
  if (effectInstances) *effectInstances = nullptr;
  if (numMaterials) *numMaterials = 0;
  if (!mesh) return D3DERR_INVALIDCALL;
  *mesh = nullptr;
  // Null memory is allowed only with size 0, which is then left to ReadXFile to judge.
  if (!device || (!memory && size > 0)) return D3DERR_INVALIDCALL;

  MeshData data;
  HRESULT hr = sw::xfile::ReadXFile(static_cast<const BYTE*>(memory), size, data);
  if (FAILED(hr)) return hr;

  DWORD fvf = D3DFVF_XYZ;
  if (!data.normals.empty()) fvf |= D3DFVF_NORMAL;
  if (!data.colours.empty()) fvf |= D3DFVF_DIFFUSE;
  if (!data.texcoords.empty()) fvf |= D3DFVF_TEX1;
  // Three indices per face; the vertex count is the number of positions.
  const DWORD faces = static_cast<DWORD>(data.indices.size() / 3);
  ComPtr<ID3DXMesh> made;
  hr = D3DXCreateMeshFVF(faces, static_cast<DWORD>(data.positions.size()), options, fvf, device,
                         made.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  hr = FillMesh(data, made.Get());
  if (FAILED(hr)) return hr;

  // All out buffers are made before any output is set, so on a failure the ComPtrs release
  // everything and the caller receives none of it.
  ComPtr<ID3DXBuffer> adjacencyBuffer, materialBuffer, instanceBuffer;
  if (adjacency) {
    // The buffer holds three DWORDs per face, filled by the mesh's own GenerateAdjacency.
    hr = D3DXCreateBuffer(faces * 3 * sizeof(DWORD), adjacencyBuffer.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    hr = made->GenerateAdjacency(0, static_cast<DWORD*>(adjacencyBuffer->GetBufferPointer()));
    if (FAILED(hr)) return hr;
  }
  const DWORD count = static_cast<DWORD>(data.materials.size());
  // With no materials in the file the material and instance outputs stay null and the count 0.
  if (count > 0 && materials) {
    hr = MakeMaterials(data, materialBuffer.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
  }
  if (count > 0 && effectInstances) {
    // One instance per material, naming no effect (the buffer starts zeroed).
    hr = D3DXCreateBuffer(count * sizeof(D3DXEFFECTINSTANCE), instanceBuffer.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
  }
  if (adjacency) *adjacency = adjacencyBuffer.Detach();
  if (materials) *materials = materialBuffer.Detach();
  if (effectInstances) *effectInstances = instanceBuffer.Detach();
  if (numMaterials) *numMaterials = count;
  *mesh = made.Detach();
  return S_OK;
}

HRESULT D3DXLoadMeshFromXW(LPCWSTR filename, DWORD options, IDirect3DDevice9* device, ID3DXBuffer** adjacency,
                           ID3DXBuffer** materials, ID3DXBuffer** effectInstances, DWORD* numMaterials,
                           ID3DXMesh** mesh) {
  if (adjacency) *adjacency = nullptr;
  if (materials) *materials = nullptr;
  if (effectInstances) *effectInstances = nullptr;
  if (numMaterials) *numMaterials = 0;
  if (mesh) *mesh = nullptr;
  // A missing path, mesh pointer or device is refused before any file is read.
  if (!filename || !mesh || !device) return D3DERR_INVALIDCALL;
  std::vector<char> bytes;
  // Any outcome but kRead, such as a missing or too large file, becomes E_FAIL.
  if (ReadRegularFile(filename, kMaxFileBytes, &bytes) != RegularFileRead::kRead) return E_FAIL;
  // The size fits a DWORD because the read is capped at kMaxFileBytes.
  return D3DXLoadMeshFromXInMemory(bytes.data(), static_cast<DWORD>(bytes.size()), options, device, adjacency,
                                   materials, effectInstances, numMaterials, mesh);
}
