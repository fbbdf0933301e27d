// The mesh pipeline: .x data from memory, a file or a module resource becomes our own
// managed buffers of position-normal-texture vertices with a bounding sphere.
#include <cmath>

#include "cube_x.h"
#include "platform/d3dx9/d3dx9mesh.h"
#include "platform/win32/text.h"
#include "render/ResourceMeshes.h"
#include "resource_fixture.h"

namespace {

using namespace restest;

struct Pnt {
  float x, y, z, nx, ny, nz, u, v;
};

class ResourceMeshes : public ResourceDeviceTest {
 protected:
  void ReleaseDeviceObjects() override { entry_ = MeshEntry(); }

  std::vector<Pnt> Vertices() {
    std::vector<Pnt> out(entry_.vertexCount);
    void* p = nullptr;
    if (SUCCEEDED(entry_.vertexBuffer->Lock(0, 0, &p, D3DLOCK_READONLY)) && p) {
      std::memcpy(out.data(), p, out.size() * sizeof(Pnt));
      entry_.vertexBuffer->Unlock();
    }
    return out;
  }

  // Counts, buffer sizes, outward unit normals and the bounding sphere of the cube
  // centred at c.
  void ExpectCube(const float c[3]) {
    EXPECT_EQ(entry_.vertexCount, 8u);
    EXPECT_EQ(entry_.faceCount, 12u);
    ASSERT_TRUE(entry_.vertexBuffer);
    ASSERT_TRUE(entry_.indexBuffer);
    D3DVERTEXBUFFER_DESC vd{};
    entry_.vertexBuffer->GetDesc(&vd);
    EXPECT_EQ(vd.Size, entry_.vertexCount * 32);
    EXPECT_EQ(vd.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(vd.FVF, 0u);
    D3DINDEXBUFFER_DESC id{};
    entry_.indexBuffer->GetDesc(&id);
    EXPECT_EQ(id.Size, entry_.faceCount * 6);
    EXPECT_EQ(id.Format, D3DFMT_INDEX16);
    for (const Pnt& p : Vertices()) {
      const float ox = p.x - c[0], oy = p.y - c[1], oz = p.z - c[2];
      EXPECT_NEAR(std::sqrt(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz), 1.0f, 1e-4f);
      // The corner's normal points away from the centre, along its diagonal.
      EXPECT_NEAR((p.nx * ox + p.ny * oy + p.nz * oz) / std::sqrt(3.0f), 1.0f, 1e-3f);
    }
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(entry_.centre[i], c[i], 1e-5f);
    EXPECT_NEAR(entry_.radius, std::sqrt(3.0f), 1e-5f);
  }

  MeshEntry entry_;
};

TEST_F(ResourceMeshes, CubeFromMemoryFileAndModule) {
  const float c[3] = {1, 2, 3};
  const std::string x = CubeX(c[0], c[1], c[2]);
  ASSERT_EQ(LoadMeshFromMemory(x.data(), static_cast<UINT>(x.size()), 32, entry_), S_OK);
  ExpectCube(c);

  TempDir dir;
  WriteBytes(dir / "cube.x", x);
  entry_ = MeshEntry();
  ASSERT_EQ(LoadMeshFromFile(Utf8ToUtf16(dir / "cube.x"), 32, entry_), S_OK);
  ExpectCube(c);

  ModuleDir modules;
  modules.Write("meshes", {Dds(68, Bytes(x.begin(), x.end()))});
  entry_ = MeshEntry();
  ASSERT_EQ(LoadResourceMesh(LoadLibraryW(u"meshes.dll"), 68, 32, entry_), S_OK);
  ExpectCube(c);
}

TEST_F(ResourceMeshes, UnreadableDataFailsAndLeavesTheEntryAsItWas) {
  const std::string x = CubeX(0, 0, 0);
  ASSERT_EQ(LoadMeshFromMemory(x.data(), static_cast<UINT>(x.size()), 32, entry_), S_OK);
  IDirect3DVertexBuffer9* before = entry_.vertexBuffer.Get();
  const std::string junk = "xof 0303txt 0032\nMesh { 3; 1.0; broken";
  EXPECT_TRUE(FAILED(LoadMeshFromMemory(junk.data(), static_cast<UINT>(junk.size()), 32, entry_)));
  EXPECT_TRUE(FAILED(LoadMeshFromMemory(nullptr, 0, 32, entry_)));
  EXPECT_TRUE(FAILED(LoadMeshFromFile(u"/nonexistent/cube.x", 32, entry_)));
  EXPECT_TRUE(FAILED(LoadResourceMesh(nullptr, 4242, 32, entry_)));
  EXPECT_EQ(entry_.vertexBuffer.Get(), before);
  EXPECT_EQ(entry_.vertexCount, 8u);
}

TEST_F(ResourceMeshes, VertexCopyKeepsTheSourceStride) {
  // A position-only mesh (12-byte vertices) copied into 32-byte vertices: each position
  // lands at the start of its vertex and the rest is zero.
  ComPtr<ID3DXMesh> mesh;
  ASSERT_EQ(D3DXCreateMeshFVF(1, 3, D3DXMESH_SYSTEMMEM, D3DFVF_XYZ, dev_, mesh.ReleaseAndGetAddressOf()), S_OK);
  float* pos = nullptr;
  ASSERT_EQ(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&pos)), S_OK);
  for (int i = 0; i < 9; ++i) pos[i] = float(i + 1);
  mesh->UnlockVertexBuffer();
  ASSERT_EQ(CopyVertexData(entry_.vertexBuffer.ReleaseAndGetAddressOf(), mesh.Get(), 32), S_OK);
  entry_.vertexCount = 3;
  const std::vector<Pnt> v = Vertices();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(v[i].x, float(3 * i + 1));
    EXPECT_EQ(v[i].z, float(3 * i + 3));
    EXPECT_EQ(v[i].nx, 0.0f);
    EXPECT_EQ(v[i].v, 0.0f);
  }
}

}  // namespace
