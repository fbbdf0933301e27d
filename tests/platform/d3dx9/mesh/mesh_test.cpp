/*
 * Tests mesh loading, cloning, normal computation, optimisation and bounding spheres against a
 * MemoryDevice that records each buffer it creates and counts the live ones. Each MeshTest makes a
 * fresh device in SetUp. TearDown requires both live counters to be zero and the device's last
 * Release to return 0, so a test must drop every mesh and buffer reference before it ends.
 * MakeMesh builds small meshes by writing positions, indices and attributes through locks, and
 * Indices and Xs read them back the same way. Later tests load from real files, including a
 * non-ASCII path and special files, and check the vertex sizes of FVF codes.
 */
#include "platform/d3dx9/d3dx9mesh.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32/text.h"
#include "tests/platform/d3dx9/mesh/memory_device.h"
#include "tests/platform/d3dx9/xfile/xfile_fixtures.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_dir.h"

namespace {

using meshtest::MemoryDevice;

// Vertex layout of the cloned cube as read back through a lock. The static_assert ties it to the
// 32 bytes per vertex that the clone reports.
struct PNT {
  float x, y, z, nx, ny, nz, u, v;
};
static_assert(sizeof(PNT) == 32);

class MeshTest : public ::testing::Test {
 protected:
  // The device is reference counted and is never deleted directly; TearDown drops it with Release.
  void SetUp() override { device_ = new MemoryDevice; }
  void TearDown() override {
    // Every mesh and buffer of a test is gone by its end.
    EXPECT_EQ(device_->liveVertexBuffers, 0);
    EXPECT_EQ(device_->liveIndexBuffers, 0);
    // A result of 0 means nothing still holds a reference to the device when the test ends.
    EXPECT_EQ(device_->Release(), 0u);
  }

  // Loads the cube fixture into system memory. Adjacency is optional, and both out holders are
  // cleared before the call fills them. The loader's HRESULT is returned so callers can assert on
  // it.
  HRESULT LoadCube(ComPtr<ID3DXMesh>& mesh, ComPtr<ID3DXBuffer>* adjacency = nullptr) {
    const std::string text = xfixtures::kCubeText;
    return D3DXLoadMeshFromXInMemory(text.data(), static_cast<DWORD>(text.size()), D3DXMESH_SYSTEMMEM, device_,
                                     adjacency ? adjacency->ReleaseAndGetAddressOf() : nullptr, nullptr, nullptr,
                                     nullptr, mesh.ReleaseAndGetAddressOf());
  }

  // A mesh of the given positions, triangles and attributes in FVF XYZ.
  ComPtr<ID3DXMesh> MakeMesh(const std::vector<D3DXVECTOR3>& positions, const std::vector<WORD>& indices,
                             const std::vector<DWORD>& attributes, DWORD fvf = D3DFVF_XYZ) {
    ComPtr<ID3DXMesh> mesh;
    // The face count is indices.size() / 3, so the indices must form whole triangles: 12 indices
    // make 4 faces.
    EXPECT_EQ(D3DXCreateMeshFVF(static_cast<DWORD>(indices.size() / 3), static_cast<DWORD>(positions.size()),
                                D3DXMESH_SYSTEMMEM, fvf, device_, mesh.ReleaseAndGetAddressOf()),
              S_OK);
    // The stride comes from the mesh, because with a format such as D3DFVF_XYZ | D3DFVF_NORMAL
    // each vertex is longer than a position. Only the first 12 bytes (the position) are written.
    const UINT stride = mesh->GetNumBytesPerVertex();
    BYTE* v = nullptr;
    EXPECT_EQ(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v)), S_OK);
    for (size_t i = 0; i < positions.size(); ++i) std::memcpy(v + i * stride, &positions[i], 12);
    mesh->UnlockVertexBuffer();
    WORD* ix = nullptr;
    EXPECT_EQ(mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&ix)), S_OK);
    // The indices are written as WORDs, which holds because the mesh is created without
    // D3DXMESH_32BIT. The attributes must supply one value per face.
    std::copy(indices.begin(), indices.end(), ix);
    mesh->UnlockIndexBuffer();
    DWORD* a = nullptr;
    EXPECT_EQ(mesh->LockAttributeBuffer(0, &a), S_OK);
    std::copy(attributes.begin(), attributes.end(), a);
    mesh->UnlockAttributeBuffer();
    return mesh;
  }

  static std::vector<WORD> Indices(ID3DXMesh* mesh) {
    WORD* ix = nullptr;
    EXPECT_EQ(mesh->LockIndexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&ix)), S_OK);
    // Three 16-bit indices per face.
    std::vector<WORD> out(ix, ix + 3 * mesh->GetNumFaces());
    mesh->UnlockIndexBuffer();
    return out;
  }
  static std::vector<float> Xs(ID3DXMesh* mesh) {
    BYTE* v = nullptr;
    EXPECT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&v)), S_OK);
    std::vector<float> out;
    for (DWORD i = 0; i < mesh->GetNumVertices(); ++i) {
      float x;
      // The first float of each vertex is its x. It is copied out with memcpy at the mesh's own
      // stride.
      std::memcpy(&x, v + i * mesh->GetNumBytesPerVertex(), 4);
      out.push_back(x);
    }
    mesh->UnlockVertexBuffer();
    return out;
  }

  MemoryDevice* device_ = nullptr;
};

TEST_F(MeshTest, LoadsTheCubeWithMaterialsAndAdjacency) {
  const std::string text = xfixtures::kCubeText;
  ComPtr<ID3DXMesh> mesh;
  ComPtr<ID3DXBuffer> adjacency, materials, instances;
  // Starts at 99 so the test can tell that the loader wrote the material count.
  DWORD count = 99;
  ASSERT_EQ(D3DXLoadMeshFromXInMemory(text.data(), static_cast<DWORD>(text.size()), D3DXMESH_SYSTEMMEM, device_,
                                      adjacency.ReleaseAndGetAddressOf(), materials.ReleaseAndGetAddressOf(),
                                      instances.ReleaseAndGetAddressOf(), &count, mesh.ReleaseAndGetAddressOf()),
            S_OK);
  EXPECT_EQ(mesh->GetNumVertices(), 8u);
  EXPECT_EQ(mesh->GetNumFaces(), 12u);
  EXPECT_EQ(mesh->GetFVF(), DWORD{D3DFVF_XYZ | D3DFVF_TEX1});
  // 12 bytes of position plus 8 bytes for one pair of texture coordinates.
  EXPECT_EQ(mesh->GetNumBytesPerVertex(), 20u);
  // Both buffers come from the device, in system memory, with 16-bit indices.
  ASSERT_EQ(device_->vertexBuffers.size(), 1u);
  EXPECT_EQ(device_->vertexBuffers[0].pool, D3DPOOL_SYSTEMMEM);
  // 8 vertices × 20 bytes = 160.
  EXPECT_EQ(device_->vertexBuffers[0].length, 8u * 20);
  ASSERT_EQ(device_->indexBuffers.size(), 1u);
  EXPECT_EQ(device_->indexBuffers[0].pool, D3DPOOL_SYSTEMMEM);
  EXPECT_EQ(device_->indexBuffers[0].fvfOrFormat, DWORD{D3DFMT_INDEX16});
  // 12 faces × 3 indices × 2 bytes = 72.
  EXPECT_EQ(device_->indexBuffers[0].length, 12u * 6);
  // The first quad, fanned.
  const std::vector<WORD> ix = Indices(mesh.Get());
  // The first quad is split into two triangles that share vertex 0.
  EXPECT_EQ(std::vector<WORD>(ix.begin(), ix.begin() + 6), (std::vector<WORD>{0, 1, 2, 0, 2, 3}));

  ASSERT_EQ(count, 2u);
  ASSERT_TRUE(materials);
  const auto* m = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
  EXPECT_EQ(m[0].MatD3D.Diffuse.r, 1.0f);
  EXPECT_EQ(m[0].MatD3D.Power, 10.0f);
  EXPECT_EQ(m[0].pTextureFilename, nullptr);
  ASSERT_NE(m[1].pTextureFilename, nullptr);
  EXPECT_STREQ(m[1].pTextureFilename, "blue.png");
  ASSERT_TRUE(instances);
  // One effect instance per material, so two.
  EXPECT_EQ(instances->GetBufferSize(), 2 * sizeof(D3DXEFFECTINSTANCE));

  // A closed cube: every edge has a neighbour, and neighbours name each other.
  ASSERT_EQ(adjacency->GetBufferSize(), 12u * 3 * sizeof(DWORD));
  // Every edge must have a neighbour below 12, which rules out an open edge, and that neighbour
  // must list f among its own three entries.
  const auto* adj = static_cast<const DWORD*>(adjacency->GetBufferPointer());
  for (DWORD f = 0; f < 12; ++f)
    for (int k = 0; k < 3; ++k) {
      const DWORD n = adj[3 * f + k];
      ASSERT_LT(n, 12u) << f;
      EXPECT_TRUE(adj[3 * n] == f || adj[3 * n + 1] == f || adj[3 * n + 2] == f) << f << " " << n;
    }
}

TEST_F(MeshTest, LoadedFormatCarriesNormalsColoursAndCoordinates) {
  const std::string text = R"(xof 0303txt 0032
Mesh {
  3; 0;0;0;, 1;0;0;, 0;1;0;;
  1; 3; 0,2,1;;
  MeshNormals { 1; 0;0;-1;; 1; 3; 0,0,0;; }
  MeshVertexColors { 1; 1; 1.0;0.0;0.0;1.0;; }
  MeshTextureCoords { 3; 0;0;, 1;0;, 0;1;; }
}
)";
  ComPtr<ID3DXMesh> mesh;
  ComPtr<ID3DXBuffer> materials;
  // 7 is a marker value: the test expects the loader to overwrite it with 0.
  DWORD count = 7;
  ASSERT_EQ(D3DXLoadMeshFromXInMemory(text.data(), static_cast<DWORD>(text.size()), D3DXMESH_SYSTEMMEM, device_,
                                      nullptr, materials.ReleaseAndGetAddressOf(), nullptr, &count,
                                      mesh.ReleaseAndGetAddressOf()),
            S_OK);
  // Each optional section in the text adds its own component to the vertex format.
  EXPECT_EQ(mesh->GetFVF(), DWORD{D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1});
  EXPECT_EQ(count, 0u);  // no material list
  EXPECT_FALSE(materials);
  // Matches the component order of that format: 36 bytes per vertex.
  struct V {
    float x, y, z, nx, ny, nz;
    DWORD colour;
    float u, v;
  };
  V* v = nullptr;
  ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&v)), S_OK);
  EXPECT_EQ(v[1].x, 1.0f);
  // There is only one normal, and the face's normal indices 0,0,0 give it to all three corners.
  EXPECT_EQ(v[1].nz, -1.0f);
  // The colour section lists only vertex 1, with (1, 0, 0, 1); packed as ARGB that becomes
  // 0xFFFF0000.
  EXPECT_EQ(v[1].colour, 0xFFFF0000u);
  EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);  // unlisted: white
  EXPECT_EQ(v[1].u, 1.0f);
  EXPECT_EQ(v[2].v, 1.0f);
  mesh->UnlockVertexBuffer();
}

// The loader's road: clone to position-normal-texture, normals, optimise, bounding sphere.
TEST_F(MeshTest, CloneNormalsOptimiseAndSphereOfTheCube) {
  ComPtr<ID3DXMesh> mesh, clone;
  ComPtr<ID3DXBuffer> adjacency;
  ASSERT_EQ(LoadCube(mesh, &adjacency), S_OK);
  // The clone has the same 12 faces, so the adjacency returned by the load is passed to its
  // OptimizeInplace.
  ASSERT_EQ(mesh->CloneMeshFVF(D3DXMESH_SYSTEMMEM, 0x112, device_, clone.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(D3DXComputeNormals(clone.Get(), nullptr), S_OK);
  ASSERT_EQ(clone->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                                   static_cast<const DWORD*>(adjacency->GetBufferPointer()), nullptr, nullptr,
                                   nullptr),
            S_OK);
  EXPECT_EQ(clone->GetNumVertices(), 8u);
  EXPECT_EQ(clone->GetNumFaces(), 12u);
  EXPECT_EQ(clone->GetNumBytesPerVertex(), 32u);
  // The source mesh is untouched.
  EXPECT_EQ(mesh->GetFVF(), 0x102u);

  PNT* v = nullptr;
  ASSERT_EQ(clone->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&v)), S_OK);
  // The corners are at (±1, ±1, ±1), so scaling a position by 1/√3 gives the unit outward normal:
  // (1, 1, -1) becomes about (0.577, 0.577, -0.577).
  const float k = 1.0f / std::sqrt(3.0f);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    // Corner normals point straight out of the cube; the texture coordinates came along.
    EXPECT_NEAR(v[i].nx, v[i].x * k, 1e-5);
    EXPECT_NEAR(v[i].ny, v[i].y * k, 1e-5);
    EXPECT_NEAR(v[i].nz, v[i].z * k, 1e-5);
    EXPECT_EQ(v[i].u, xfixtures::kCubeUV[i][0]);
    EXPECT_EQ(v[i].v, xfixtures::kCubeUV[i][1]);
  }
  // Starts at (9, 9, 9) so the test can see that the centre was overwritten.
  D3DXVECTOR3 centre(9, 9, 9);
  float radius = 0;
  // Reads the positions straight from the locked buffer. The stride of 32 skips the normal and the
  // texture pair, and the call comes before the unlock because v is valid only while the buffer is
  // locked.
  ASSERT_EQ(D3DXComputeBoundingSphere(reinterpret_cast<const D3DXVECTOR3*>(v), 8, 32, &centre, &radius), S_OK);
  clone->UnlockVertexBuffer();
  EXPECT_EQ(centre, D3DXVECTOR3(0, 0, 0));
  // The farthest corner is √(1 + 1 + 1) from the origin.
  EXPECT_FLOAT_EQ(radius, std::sqrt(3.0f));
}

TEST_F(MeshTest, CloneCopiesSharedComponentsAndZeroesTheRest) {
  ComPtr<ID3DXMesh> mesh, clone;
  ASSERT_EQ(LoadCube(mesh), S_OK);
  // 12 + 12 + 4 + 8 bytes.
  const DWORD fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 36 bytes
  // D3DXMESH_32BIT asks for 32-bit indices, hence the INDEX32 record, and D3DXMESH_MANAGED gives
  // the managed pool.
  ASSERT_EQ(mesh->CloneMeshFVF(D3DXMESH_MANAGED | D3DXMESH_32BIT, fvf, device_, clone.ReleaseAndGetAddressOf()),
            S_OK);
  EXPECT_EQ(clone->GetNumBytesPerVertex(), 36u);
  // back() is the clone's buffer, because it was created last.
  EXPECT_EQ(device_->vertexBuffers.back().pool, D3DPOOL_MANAGED);
  EXPECT_EQ(device_->indexBuffers.back().fvfOrFormat, DWORD{D3DFMT_INDEX32});
  struct V {
    float x, y, z, nx, ny, nz;
    DWORD colour;
    float u, v;
  };
  V* v = nullptr;
  ASSERT_EQ(clone->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&v)), S_OK);
  EXPECT_EQ(v[2].x, 1.0f);
  EXPECT_EQ(v[2].y, 1.0f);
  // The cube has no normals or colours, so those components are zero in the clone.
  EXPECT_EQ(v[2].nx, 0.0f);
  EXPECT_EQ(v[2].colour, 0u);
  EXPECT_EQ(v[3].u, 1.0f);
  EXPECT_EQ(v[3].v, 1.0f);
  clone->UnlockVertexBuffer();
  DWORD* ix = nullptr;
  ASSERT_EQ(clone->LockIndexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&ix)), S_OK);
  // The same fan as in the source, now stored as DWORDs.
  EXPECT_EQ(std::vector<DWORD>(ix, ix + 6), (std::vector<DWORD>{0, 1, 2, 0, 2, 3}));
  clone->UnlockIndexBuffer();
}

TEST_F(MeshTest, OptimiseCompactsAndSortsByAttribute) {
  // Vertex 2 is used by no face; faces carry attributes 1, 0, 1, 0.
  auto mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}},
                       {0, 1, 3, 1, 3, 4, 3, 4, 0, 4, 0, 1}, {1, 0, 1, 0});
  // Receives the old face index for each new face.
  DWORD faceRemap[4] = {};
  ComPtr<ID3DXBuffer> vertexRemap;
  // Three entries per face for the 4 faces.
  DWORD adjacency[12];
  ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE, nullptr,
                                  adjacency, faceRemap, vertexRemap.ReleaseAndGetAddressOf()),
            S_OK);
  // The unused vertex 2 is dropped: 5 vertices become 4.
  EXPECT_EQ(mesh->GetNumVertices(), 4u);
  EXPECT_EQ(Xs(mesh.Get()), (std::vector<float>{0, 1, 3, 4}));
  // Faces of attribute 0 first, each group in its old order; indices renumbered.
  EXPECT_EQ((std::vector<DWORD>(faceRemap, faceRemap + 4)), (std::vector<DWORD>{1, 3, 0, 2}));
  // Traced with the vertex remap (new 0,1,2,3 = old 0,1,3,4): old face 1 (1,3,4) becomes (1,2,3),
  // old face 3 (4,0,1) becomes (3,0,1), old face 0 (0,1,3) becomes (0,1,2), and old face 2 (3,4,0)
  // becomes (2,3,0).
  EXPECT_EQ(Indices(mesh.Get()), (std::vector<WORD>{1, 2, 3, 3, 0, 1, 0, 1, 2, 2, 3, 0}));
  ASSERT_TRUE(vertexRemap);
  const auto* remap = static_cast<const DWORD*>(vertexRemap->GetBufferPointer());
  // Each entry is the old index of the new vertex at that position.
  EXPECT_EQ((std::vector<DWORD>(remap, remap + 4)), (std::vector<DWORD>{0, 1, 3, 4}));
  DWORD* attributes = nullptr;
  ASSERT_EQ(mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes), S_OK);
  EXPECT_EQ((std::vector<DWORD>(attributes, attributes + 4)), (std::vector<DWORD>{0, 0, 1, 1}));
  mesh->UnlockAttributeBuffer();
  DWORD size = 0;
  // With a null table the call only reports the number of attribute ranges.
  ASSERT_EQ(mesh->GetAttributeTable(nullptr, &size), S_OK);
  ASSERT_EQ(size, 2u);
  D3DXATTRIBUTERANGE table[2];
  ASSERT_EQ(mesh->GetAttributeTable(table, &size), S_OK);
  EXPECT_EQ(table[0].AttribId, 0u);
  EXPECT_EQ(table[0].FaceStart, 0u);
  EXPECT_EQ(table[0].FaceCount, 2u);
  EXPECT_EQ(table[1].AttribId, 1u);
  EXPECT_EQ(table[1].FaceStart, 2u);
  EXPECT_EQ(table[1].VertexStart, 0u);
  // Both attribute-1 faces together touch all four remaining vertices.
  EXPECT_EQ(table[1].VertexCount, 4u);
  // The returned adjacency describes the new faces: faces 0 (1,2,3) and 1 (3,0,1) share
  // the edge 3-1.
  EXPECT_EQ(adjacency[3 * 0 + 2], 1u);
  EXPECT_EQ(adjacency[3 * 1 + 2], 0u);
}

TEST_F(MeshTest, OptimiseWithoutCompactOrSortKeepsEverything) {
  auto mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 1, 3, 3, 1, 0}, {1, 0});
  // Without COMPACT the unused vertex 2 stays, and without ATTRSORT the faces keep their order.
  ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_VERTEXCACHE, nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(mesh->GetNumVertices(), 4u);
  EXPECT_EQ(Indices(mesh.Get()), (std::vector<WORD>{0, 1, 3, 3, 1, 0}));
  // A locked mesh is not rearranged.
  void* p = nullptr;
  ASSERT_EQ(mesh->LockVertexBuffer(0, &p), S_OK);
  EXPECT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_COMPACT, nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  mesh->UnlockVertexBuffer();
  // The first Unlock succeeded, so a second one fails.
  EXPECT_EQ(mesh->UnlockVertexBuffer(), D3DERR_INVALIDCALL);  // not locked any more
}

TEST_F(MeshTest, NormalsFollowTheClockwiseWinding) {
  // Seen from -z the triangle (0,0,0) (0,1,0) (1,0,0) turns clockwise: it faces -z.
  // Vertex 3 is used by no face and gets a zero normal.
  auto mesh = MakeMesh({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {5, 5, 5}}, {0, 1, 2}, {0}, D3DFVF_XYZ | D3DFVF_NORMAL);
  ASSERT_EQ(D3DXComputeNormals(mesh.Get(), nullptr), S_OK);
  float* v = nullptr;
  ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&v)), S_OK);
  for (int i = 0; i < 3; ++i) {
    // With XYZ | NORMAL each vertex is 6 floats: 0–2 are the position and 3–5 are the normal.
    EXPECT_EQ(v[i * 6 + 3], 0.0f);
    EXPECT_EQ(v[i * 6 + 4], 0.0f);
    EXPECT_EQ(v[i * 6 + 5], -1.0f);
  }
  // Only the z part of the unused vertex's normal is checked.
  EXPECT_EQ(v[3 * 6 + 5], 0.0f);
  mesh->UnlockVertexBuffer();
  // No normal in the format: nothing to compute into.
  auto bare = MakeMesh({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 1, 2}, {0});
  // Format without a normal is rejected, and so is a null mesh.
  EXPECT_EQ(D3DXComputeNormals(bare.Get(), nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXComputeNormals(nullptr, nullptr), D3DERR_INVALIDCALL);
}

TEST(BoundingSphere, CentreIsTheMeanAndRadiusTheFarthestPoint) {
  struct Case {
    std::vector<float> points;  // x, y, z, pad per point (stride 16)
    D3DXVECTOR3 centre;
    float radius;
  };
  const Case cases[] = {
      // The mean, not the middle of the box: two points at the origin, one at x = 3.
      {{0, 0, 0, 7, 0, 0, 0, 7, 3, 0, 0, 7}, {1, 0, 0}, 2},
      {{1, 2, 3, 0}, {1, 2, 3}, 0},
      {{-1, 0, 0, 0, 1, 0, 0, 0, 0, 4, 0, 0, 0, -4, 0, 0}, {0, 0, 0}, 4},
  };
  for (const Case& c : cases) {
    D3DXVECTOR3 centre;
    // Starts at -1 so the test can see that the radius was written.
    float radius = -1;
    ASSERT_EQ(D3DXComputeBoundingSphere(reinterpret_cast<const D3DXVECTOR3*>(c.points.data()),
                                        static_cast<DWORD>(c.points.size() / 4), 16, &centre, &radius),
              S_OK);
    EXPECT_EQ(centre, c.centre);
    EXPECT_FLOAT_EQ(radius, c.radius);
  }
  D3DXVECTOR3 centre;
  float radius;
  // Zero points with a null array succeed and give radius 0. Null points with a nonzero count are
  // rejected, and so is a null centre.
  EXPECT_EQ(D3DXComputeBoundingSphere(nullptr, 0, 12, &centre, &radius), S_OK);
  EXPECT_EQ(radius, 0.0f);
  EXPECT_EQ(D3DXComputeBoundingSphere(nullptr, 3, 12, &centre, &radius), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXComputeBoundingSphere(&centre, 1, 12, nullptr, &radius), D3DERR_INVALIDCALL);
}

TEST_F(MeshTest, BuffersAreSharedWithTheirOwnReferences) {
  ComPtr<ID3DXMesh> mesh;
  ASSERT_EQ(LoadCube(mesh), S_OK);
  ComPtr<IDirect3DVertexBuffer9> vb;
  ComPtr<IDirect3DIndexBuffer9> ib;
  ASSERT_EQ(mesh->GetVertexBuffer(vb.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(mesh->GetIndexBuffer(ib.ReleaseAndGetAddressOf()), S_OK);
  vb->AddRef();
  // The count returned by Release after an AddRef is the count held before it: 2.
  EXPECT_EQ(vb->Release(), 2u);  // the mesh's and ours
  mesh.Reset();
  // vb is released when the test body ends, before TearDown checks that the counter is back to 0.
  EXPECT_EQ(device_->liveVertexBuffers, 1);  // still held here
  vb->AddRef();
  EXPECT_EQ(vb->Release(), 1u);
}

TEST_F(MeshTest, FailuresLeaveNoMeshAndNoBuffers) {
  const std::string text = xfixtures::kCubeText;
  // The first half of the cube text, which stops in the middle of its structure.
  const std::string damaged = text.substr(0, text.size() / 2);
  struct Case {
    const char* name;
    const std::string* data;
    IDirect3DDevice9* device;
    bool failCreation;
    HRESULT want;
  };
  const Case cases[] = {
      {"damaged data", &damaged, device_, false, E_FAIL},
      {"no device", &text, nullptr, false, D3DERR_INVALIDCALL},
      {"buffers cannot be made", &text, device_, true, E_OUTOFMEMORY},
  };
  for (const Case& c : cases) {
    // For the third case the device's buffer creation fails.
    device_->failCreation = c.failCreation;
    // Each out value is preset to a non-null marker (address 1) or a nonzero count, so the checks
    // below show the loader clears them on failure. The test never uses the markers as objects.
    ID3DXMesh* mesh = reinterpret_cast<ID3DXMesh*>(1);
    ID3DXBuffer* adjacency = reinterpret_cast<ID3DXBuffer*>(1);
    ID3DXBuffer* materials = reinterpret_cast<ID3DXBuffer*>(1);
    DWORD count = 5;
    EXPECT_EQ(D3DXLoadMeshFromXInMemory(c.data->data(), static_cast<DWORD>(c.data->size()), D3DXMESH_SYSTEMMEM,
                                        c.device, &adjacency, &materials, nullptr, &count, &mesh),
              c.want)
        << c.name;
    EXPECT_EQ(mesh, nullptr) << c.name;
    EXPECT_EQ(adjacency, nullptr) << c.name;
    EXPECT_EQ(materials, nullptr) << c.name;
    EXPECT_EQ(count, 0u) << c.name;
  }
  // Turned back off so that the last call and TearDown see normal creation. A null mesh out
  // pointer is then rejected even with valid data.
  device_->failCreation = false;
  EXPECT_EQ(D3DXLoadMeshFromXInMemory(text.data(), static_cast<DWORD>(text.size()), D3DXMESH_SYSTEMMEM, device_,
                                      nullptr, nullptr, nullptr, nullptr, nullptr),
            D3DERR_INVALIDCALL);
}

TEST_F(MeshTest, LoadsFromAFileByItsUtf16Path) {
  // The process id in the directory name keeps runs that happen at the same time apart.
  const auto dir = std::filesystem::temp_directory_path() / ("xmesh-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The UTF-8 bytes for ü go through Utf8ToUtf16, so the load has to handle a non-ASCII wide path.
  const std::string path = (dir / "w\xC3\xBCrfel.x").string();  // "würfel.x"
  std::ofstream(path, std::ios::binary) << xfixtures::kCubeText;
  const std::u16string wide = Utf8ToUtf16(path);
  ComPtr<ID3DXMesh> mesh;
  DWORD count = 0;
  EXPECT_EQ(D3DXLoadMeshFromXW(wide.c_str(), D3DXMESH_SYSTEMMEM, device_, nullptr, nullptr, nullptr, &count,
                               mesh.ReleaseAndGetAddressOf()),
            S_OK);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->GetNumFaces(), 12u);
  EXPECT_EQ(count, 2u);
  mesh.Reset();
  const std::u16string missing = Utf8ToUtf16((dir / "missing.x").string());
  // A path to a file that does not exist gives E_FAIL and leaves no mesh.
  EXPECT_EQ(D3DXLoadMeshFromXW(missing.c_str(), D3DXMESH_SYSTEMMEM, device_, nullptr, nullptr, nullptr, nullptr,
                               mesh.ReleaseAndGetAddressOf()),
            E_FAIL);
  EXPECT_FALSE(mesh);
  std::filesystem::remove_all(dir);
}

TEST_F(MeshTest, OnlyARegularFileAtALinuxPathIsRead) {
  const sw_test::SpecialFiles special;
  for (const auto& entry : special.All()) {
    SCOPED_TRACE(entry.what);
    const std::u16string wide = Utf8ToUtf16(entry.path);
    ComPtr<ID3DXMesh> mesh;
    HRESULT hr = S_OK;
    // Each load runs inside FinishesWithoutWaiting, which must report true. The load must then
    // fail with E_FAIL and leave no mesh.
    EXPECT_TRUE(special.FinishesWithoutWaiting([&] {
      hr = D3DXLoadMeshFromXW(wide.c_str(), D3DXMESH_SYSTEMMEM, device_, nullptr, nullptr, nullptr, nullptr,
                              mesh.ReleaseAndGetAddressOf());
    }));
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_FALSE(mesh);
  }
  // A Windows-style path names no Linux file, even where a file of that very name exists.
  const TempDir dir("xmesh_");
  const auto previous = std::filesystem::current_path();
  // The working directory moves to the temporary directory so the relative names below resolve
  // there. It is restored at the end.
  std::filesystem::current_path(dir.path());
  std::ofstream("cube.x", std::ios::binary) << xfixtures::kCubeText;
  // On Linux this creates a file literally named C:\cube.x in the working directory, so the
  // failing load below shows that the backslash path is not read as that name.
  std::ofstream("C:\\cube.x", std::ios::binary) << xfixtures::kCubeText;
  auto load = [&](const char16_t* path) {
    ComPtr<ID3DXMesh> mesh;
    return D3DXLoadMeshFromXW(path, D3DXMESH_SYSTEMMEM, device_, nullptr, nullptr, nullptr, nullptr,
                              mesh.ReleaseAndGetAddressOf());
  };
  EXPECT_EQ(load(u"cube.x"), S_OK);
  EXPECT_EQ(load(u"C:\\cube.x"), E_FAIL);
  std::filesystem::current_path(previous);
}

TEST(FvfVertexSize, EngineFormats) {
  const struct {
    DWORD fvf;
    UINT bytes;
  } cases[] = {
      {0x112, 32}, {0x142, 24}, {0x144, 28}, {0x44, 20}, {0x102, 20}, {0x42, 16}, {0x202, 28}, {0x152, 36},
      {D3DFVF_XYZ | D3DFVF_TEX1 | (1u << 16), 24},  // one set of three coordinates
      {D3DFVF_XYZ | D3DFVF_TEX2 | (3u << 18), 24},  // a second set of one coordinate
      {0, 0},
  };
  // The format is printed in hex when a size does not match.
  for (const auto& c : cases) EXPECT_EQ(D3DXGetFVFVertexSize(c.fvf), c.bytes) << std::hex << c.fvf;
}

}  // namespace
