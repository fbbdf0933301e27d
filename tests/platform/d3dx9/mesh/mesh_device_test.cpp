// The loaded cube on the real device: its buffers draw, and its computed normals face out.
#include "platform/d3dx9/d3dx9mesh.h"
#include "tests/platform/d3d9/d3d9_fixture.h"
#include "tests/platform/d3dx9/xfile/xfile_fixtures.h"

namespace {

using sw::d3d9::testing::DeviceTest;

class MeshOnDeviceTest : public DeviceTest {
 protected:
  // Loads the cube as the engine does (system memory, then a position-normal-texture
  // clone with normals), here cloned into the managed pool so that it can be drawn.
  void Load() {
    const std::string text = xfixtures::kCubeText;
    ComPtr<ID3DXMesh> loaded;
    ComPtr<ID3DXBuffer> adjacency;
    ASSERT_EQ(D3DXLoadMeshFromXInMemory(text.data(), static_cast<DWORD>(text.size()), D3DXMESH_SYSTEMMEM, dev_,
                                        adjacency.ReleaseAndGetAddressOf(), nullptr, nullptr, nullptr,
                                        loaded.ReleaseAndGetAddressOf()),
              S_OK);
    ASSERT_EQ(loaded->CloneMeshFVF(D3DXMESH_MANAGED, 0x112, dev_, mesh_.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(D3DXComputeNormals(mesh_.Get(), nullptr), S_OK);
    ASSERT_EQ(mesh_->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                                     static_cast<const DWORD*>(adjacency->GetBufferPointer()), nullptr, nullptr,
                                     nullptr),
              S_OK);
  }

  // Draws the cube seen from (0, 0, -5) and returns the pixels.
  std::vector<DWORD> Draw(bool lit) {
    D3DXMATRIX world, view, projection;
    D3DXMatrixIdentity(&world);
    const D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, float(kW) / kH, 1, 100);
    dev_->SetTransform(D3DTS_WORLD, &world);
    dev_->SetTransform(D3DTS_VIEW, &view);
    dev_->SetTransform(D3DTS_PROJECTION, &projection);
    dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    dev_->SetRenderState(D3DRS_LIGHTING, lit ? TRUE : FALSE);
    if (lit) {
      D3DMATERIAL9 material{};
      material.Diffuse = {1, 1, 1, 1};
      dev_->SetMaterial(&material);
      D3DLIGHT9 light{};
      light.Type = D3DLIGHT_DIRECTIONAL;
      light.Diffuse = {1, 1, 1, 1};
      light.Direction = {0, 0, 1};  // along the view
      dev_->SetLight(0, &light);
      dev_->LightEnable(0, TRUE);
    }
    ComPtr<IDirect3DVertexBuffer9> vb;
    ComPtr<IDirect3DIndexBuffer9> ib;
    EXPECT_EQ(mesh_->GetVertexBuffer(vb.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(mesh_->GetIndexBuffer(ib.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(dev_->BeginScene(), D3D_OK);
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    dev_->SetFVF(0x112);
    dev_->SetStreamSource(0, vb.Get(), 0, 32);
    dev_->SetIndices(ib.Get());
    EXPECT_EQ(dev_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, mesh_->GetNumVertices(), 0, mesh_->GetNumFaces()),
              D3D_OK);
    dev_->SetStreamSource(0, nullptr, 0, 0);
    dev_->SetIndices(nullptr);
    dev_->EndScene();
    return Read();
  }

  void TearDown() override {
    mesh_.Reset();
    DeviceTest::TearDown();
  }

  ComPtr<ID3DXMesh> mesh_;
};

TEST_F(MeshOnDeviceTest, CubeDrawsFromItsOwnBuffers) {
  Load();
  const auto px = Draw(false);
  // The front face covers the middle of the view; the corners stay clear.
  EXPECT_THAT(At(px, kW / 2, kH / 2), sw::d3d9::testing::ColorNear(0xFFFFFFFFu, 2));
  EXPECT_THAT(At(px, 1, 1), sw::d3d9::testing::ColorNear(0xFF000000u, 2));
}

TEST_F(MeshOnDeviceTest, ComputedNormalsFaceOutwards) {
  Load();
  // The front corners' normals are (+-1, +-1, -1) / sqrt(3): a light along the view gives
  // them 1 / sqrt(3) of full brightness. Inward normals would leave the face black.
  const auto px = Draw(true);
  EXPECT_THAT(At(px, kW / 2, kH / 2), sw::d3d9::testing::ColorNear(0xFF939393u, 4));
}

}  // namespace
