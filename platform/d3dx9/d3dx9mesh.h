// D3DX meshes: ID3DXMesh (vertex and index buffers made through the device, one
// attribute per face), loading from .x data, cloning to another vertex format, in-place
// optimisation, normals and bounding spheres.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9buffer.h"
#include "platform/d3dx9/d3dx9math.h"

// Mesh creation options.
constexpr DWORD D3DXMESH_32BIT = 0x001;
constexpr DWORD D3DXMESH_DONOTCLIP = 0x002;
constexpr DWORD D3DXMESH_POINTS = 0x004;
constexpr DWORD D3DXMESH_RTPATCHES = 0x008;
constexpr DWORD D3DXMESH_NPATCHES = 0x4000;
constexpr DWORD D3DXMESH_VB_SYSTEMMEM = 0x010;
constexpr DWORD D3DXMESH_VB_MANAGED = 0x020;
constexpr DWORD D3DXMESH_VB_WRITEONLY = 0x040;
constexpr DWORD D3DXMESH_VB_DYNAMIC = 0x080;
constexpr DWORD D3DXMESH_VB_SOFTWAREPROCESSING = 0x8000;
constexpr DWORD D3DXMESH_IB_SYSTEMMEM = 0x100;
constexpr DWORD D3DXMESH_IB_MANAGED = 0x200;
constexpr DWORD D3DXMESH_IB_WRITEONLY = 0x400;
constexpr DWORD D3DXMESH_IB_DYNAMIC = 0x800;
constexpr DWORD D3DXMESH_IB_SOFTWAREPROCESSING = 0x10000;
constexpr DWORD D3DXMESH_VB_SHARE = 0x1000;
constexpr DWORD D3DXMESH_USEHWONLY = 0x2000;
constexpr DWORD D3DXMESH_SYSTEMMEM = 0x110;
constexpr DWORD D3DXMESH_MANAGED = 0x220;
constexpr DWORD D3DXMESH_WRITEONLY = 0x440;
constexpr DWORD D3DXMESH_DYNAMIC = 0x880;
constexpr DWORD D3DXMESH_SOFTWAREPROCESSING = 0x18000;

// OptimizeInplace flags.
constexpr DWORD D3DXMESHOPT_DEVICEINDEPENDENT = 0x00400000;
constexpr DWORD D3DXMESHOPT_COMPACT = 0x01000000;
constexpr DWORD D3DXMESHOPT_ATTRSORT = 0x02000000;
constexpr DWORD D3DXMESHOPT_VERTEXCACHE = 0x04000000;
constexpr DWORD D3DXMESHOPT_STRIPREORDER = 0x08000000;
constexpr DWORD D3DXMESHOPT_IGNOREVERTS = 0x10000000;
constexpr DWORD D3DXMESHOPT_DONOTSPLIT = 0x20000000;

struct D3DXMATERIAL {
  D3DMATERIAL9 MatD3D;
  LPSTR pTextureFilename;  // null when the material has no texture
};
using LPD3DXMATERIAL = D3DXMATERIAL*;

enum D3DXEFFECTDEFAULTTYPE : DWORD {
  D3DXEDT_STRING = 1,
  D3DXEDT_FLOATS = 2,
  D3DXEDT_DWORD = 3,
};

struct D3DXEFFECTDEFAULT {
  LPSTR pParamName;
  D3DXEFFECTDEFAULTTYPE Type;
  DWORD NumBytes;
  LPVOID pValue;
};

struct D3DXEFFECTINSTANCE {
  LPSTR pEffectFilename;
  DWORD NumDefaults;
  D3DXEFFECTDEFAULT* pDefaults;
};

// Faces [FaceStart, FaceStart + FaceCount) use attribute AttribId and the vertices
// [VertexStart, VertexStart + VertexCount).
struct D3DXATTRIBUTERANGE {
  DWORD AttribId;
  DWORD FaceStart;
  DWORD FaceCount;
  DWORD VertexStart;
  DWORD VertexCount;
};

struct ID3DXMesh : IUnknown {
  // {4020E5C2-1403-4929-883F-E2E849FAC195}
  static constexpr IID iid = {0x4020E5C2, 0x1403, 0x4929, {0x88, 0x3F, 0xE2, 0xE8, 0x49, 0xFA, 0xC1, 0x95}};
  virtual DWORD GetNumFaces() = 0;
  virtual DWORD GetNumVertices() = 0;
  virtual DWORD GetFVF() = 0;
  virtual DWORD GetNumBytesPerVertex() = 0;
  virtual DWORD GetOptions() = 0;
  virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
  // A copy in another vertex format: components both formats have are copied, the others
  // are zero. Indices and attributes are copied.
  virtual HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9* device,
                               ID3DXMesh** clone) = 0;
  // One more reference on the mesh's own buffers.
  virtual HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** buffer) = 0;
  virtual HRESULT GetIndexBuffer(IDirect3DIndexBuffer9** buffer) = 0;
  virtual HRESULT LockVertexBuffer(DWORD flags, LPVOID* data) = 0;
  virtual HRESULT UnlockVertexBuffer() = 0;
  virtual HRESULT LockIndexBuffer(DWORD flags, LPVOID* data) = 0;
  virtual HRESULT UnlockIndexBuffer() = 0;
  virtual HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) = 0;
  virtual HRESULT UnlockAttributeBuffer() = 0;
  // The ranges made by the last attribute sort (none before one).
  virtual HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) = 0;
  // Three faces per face (the neighbour across each edge, 0xFFFFFFFF for none); edges
  // match by vertex index. epsilon is accepted for the shape of the call and not used.
  virtual HRESULT GenerateAdjacency(FLOAT epsilon, DWORD* adjacency) = 0;
  // COMPACT drops vertices no face uses (keeping the others in order), ATTRSORT orders
  // the faces by attribute (stable) and builds the attribute table; VERTEXCACHE and the
  // other flags keep the face order. faceRemap (numFaces entries) receives each new
  // face's old index; vertexRemap a buffer of each new vertex's old index.
  virtual HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut,
                                  DWORD* faceRemap, ID3DXBuffer** vertexRemap) = 0;
};
using LPD3DXMESH = ID3DXMesh*;

// Size in bytes of a vertex of the given FVF (0 for no FVF).
UINT D3DXGetFVFVertexSize(DWORD fvf);

HRESULT D3DXCreateMeshFVF(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf,
                          IDirect3DDevice9* device, ID3DXMesh** mesh);

// Loads every mesh of a .x file merged into one (see xfile_reader.h). The mesh's format
// is position, then a normal, a diffuse colour and one texture coordinate set as far as
// the file has them. adjacency: three DWORDs per face; materials: numMaterials
// D3DXMATERIALs (with their texture names in the same buffer; null and 0 when the file
// has none); effectInstances: one empty D3DXEFFECTINSTANCE per material. Every out
// parameter but mesh is optional. Damaged data -> E_FAIL; no device or mesh pointer ->
// D3DERR_INVALIDCALL; the outputs are then null.
HRESULT D3DXLoadMeshFromXInMemory(LPCVOID memory, DWORD size, DWORD options,
                                  IDirect3DDevice9* device, ID3DXBuffer** adjacency,
                                  ID3DXBuffer** materials, ID3DXBuffer** effectInstances,
                                  DWORD* numMaterials, ID3DXMesh** mesh);
// The same for a file; the UTF-16 path names a file by its POSIX path.
HRESULT D3DXLoadMeshFromXW(LPCWSTR filename, DWORD options, IDirect3DDevice9* device,
                           ID3DXBuffer** adjacency, ID3DXBuffer** materials,
                           ID3DXBuffer** effectInstances, DWORD* numMaterials,
                           ID3DXMesh** mesh);

// Unit vertex normals, each the normalised sum of the normals of the faces that use the
// vertex weighted by the face's angle at it (faces wound clockwise face the viewer).
// The mesh needs D3DFVF_NORMAL; adjacency is not needed and may be null.
HRESULT D3DXComputeNormals(ID3DXMesh* mesh, const DWORD* adjacency);

// centre = mean of the positions, radius = largest distance from it.
HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* firstPosition, DWORD numVertices,
                                  DWORD stride, D3DXVECTOR3* center, FLOAT* radius);
