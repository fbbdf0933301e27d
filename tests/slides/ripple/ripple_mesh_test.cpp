// The water surface's mesh on a real device: the spiral strip, the vertex pass, device
// loss and real pixels of a calm and a disturbed surface.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <set>
#include <vector>

#include "platform/d3dx9/d3dx9math.h"
#include "platform/win32/crt.h"
#include "slides/RippleSurface.h"
#include "tests/render/render_fixture.h"

namespace {

class RippleMeshTest : public render_test::DeviceFixture<64, 48> {
 protected:
  void MakeGrid(UINT columns, UINT rows, float width = 1.0f, float height = 1.0f) {
    const float rowFactor = (static_cast<float>(rows) + 0.5f) / static_cast<float>(columns) * width / height;
    ASSERT_EQ(surface_.Resize(width, height, rowFactor, static_cast<float>(columns) / 128.0f), D3D_OK);
    ASSERT_EQ(surface_.GetColumns(), columns);
    ASSERT_EQ(surface_.GetRows(), rows);
  }
  std::vector<WORD> Indices() {
    void* p = nullptr;
    EXPECT_EQ(surface_.GetIndexBuffer()->Lock(0, 0, &p, 0), D3D_OK);
    const WORD* w = static_cast<const WORD*>(p);
    std::vector<WORD> out(w, w + surface_.GetIndexCount());
    surface_.GetIndexBuffer()->Unlock();
    return out;
  }
  std::vector<RippleVertex> Vertices() {
    void* p = nullptr;
    EXPECT_EQ(surface_.GetVertexBuffer()->Lock(0, 0, &p, 0), D3D_OK);
    const RippleVertex* v = static_cast<const RippleVertex*>(p);
    std::vector<RippleVertex> out(v, v + surface_.GetVertexCount());
    surface_.GetVertexBuffer()->Unlock();
    return out;
  }
  RippleCell& Cell(UINT r, UINT c) { return surface_.Cells()[r * surface_.GetColumns() + c]; }

  void TearDown() override {
    surface_.ReleaseBuffers();
    DeviceFixture::TearDown();
  }

  RippleSurface surface_;
};

TEST_F(RippleMeshTest, SpiralStripOrderOnFourByFour) {
  MakeGrid(4, 4);
  const std::vector<WORD> expected = {
      0, 4, 1, 5, 2, 6, 3, 7,         // top band, left to right
      7, 6, 11, 10, 15, 14,           // right band, downwards
      14, 10, 13, 9, 12, 8,           // bottom band, right to left
      8, 9, 4, 5,                     // left band, upwards
      5, 9, 6, 10, 10, 9, 9, 5};      // the inner ring
  EXPECT_EQ(Indices(), expected);
}

// Every grid quad is covered by two strip triangles and no index leaves the grid.
TEST_F(RippleMeshTest, StripCoversEveryQuad) {
  const UINT sizes[][2] = {{2, 2}, {4, 2}, {2, 4}, {6, 4}, {8, 14}, {128, 96}};
  for (const auto& size : sizes) {
    const UINT C = size[0], R = size[1];
    MakeGrid(C, R);
    SCOPED_TRACE(testing::Message() << C << " x " << R);
    const std::vector<WORD> idx = Indices();
    ASSERT_EQ(idx.size(), 2u * C * R);
    std::set<std::vector<WORD>> triangles;
    for (size_t i = 0; i + 2 < idx.size(); ++i) {
      ASSERT_LT(idx[i + 2], C * R);
      std::vector<WORD> t = {idx[i], idx[i + 1], idx[i + 2]};
      std::sort(t.begin(), t.end());
      if (t[0] != t[1] && t[1] != t[2]) triangles.insert(t);
    }
    for (UINT r = 0; r + 1 < R; ++r)
      for (UINT c = 0; c + 1 < C; ++c) {
        const WORD q[4] = {WORD(r * C + c), WORD(r * C + c + 1), WORD((r + 1) * C + c),
                           WORD((r + 1) * C + c + 1)};
        int inside = 0;
        for (int skip = 0; skip < 4; ++skip) {  // the four triangles on the quad's corners
          std::vector<WORD> t;
          for (int k = 0; k < 4; ++k)
            if (k != skip) t.push_back(q[k]);
          inside += static_cast<int>(triangles.count(t));
        }
        ASSERT_GE(inside, 2) << "quad " << r << "," << c;
      }
  }
}

TEST_F(RippleMeshTest, CalmVerticesSpanTheExtent) {
  MakeGrid(4, 4, 30.0f, 30.0f);
  surface_.refractionDepth = 0.0f;
  ASSERT_EQ(surface_.UpdateVertices(D3DXVECTOR3(0, 10, 0)), D3D_OK);
  const std::vector<RippleVertex> v = Vertices();
  for (UINT r = 0; r < 4; ++r)
    for (UINT c = 0; c < 4; ++c) {
      const RippleVertex& x = v[r * 4 + c];
      EXPECT_FLOAT_EQ(x.x, -15.0f + 10.0f * c);
      EXPECT_FLOAT_EQ(x.z, -15.0f + 10.0f * r);
      EXPECT_EQ(x.y, 0.0f);
      EXPECT_EQ(x.nx, 0.0f);
      EXPECT_EQ(x.ny, 1.0f);
      EXPECT_NEAR(x.u, c / 3.0f, 1e-6f);
      EXPECT_NEAR(x.v, r / 3.0f, 1e-6f);
    }
  // Eye 10 above the middle: a corner is seen at cos 10 / sqrt(550) -> step 109, alpha
  // 146^3 >> 16 = 47; an inner vertex at cos 10 / sqrt(150) -> step 208, alpha 1.
  EXPECT_EQ(v[0].colour, 0x2F000000u);
  EXPECT_EQ(v[5].colour, 0x01000000u);

  // Seen from below, the water faces away: grazing alpha 253.
  ASSERT_EQ(surface_.UpdateVertices(D3DXVECTOR3(0, -10, 0)), D3D_OK);
  for (const RippleVertex& x : Vertices()) EXPECT_EQ(x.colour, 0xFD000000u);
}

TEST_F(RippleMeshTest, RefractionIsSymmetricAndNormalsFollowTheSlope) {
  MakeGrid(8, 6, 40.0f, 30.0f);
  ASSERT_EQ(surface_.UpdateVertices(D3DXVECTOR3(0, 120, 0)), D3D_OK);
  std::vector<RippleVertex> v = Vertices();
  for (UINT r = 0; r < 6; ++r)
    for (UINT c = 0; c < 8; ++c) {
      EXPECT_NEAR(v[r * 8 + c].u + v[r * 8 + 7 - c].u, 1.0f, 1e-5f);
      EXPECT_NEAR(v[r * 8 + c].v + v[(5 - r) * 8 + c].v, 1.0f, 1e-5f);
      EXPECT_TRUE(std::isfinite(v[r * 8 + c].u) && std::isfinite(v[r * 8 + c].v));
    }
  // The eye ray bends towards the normal and so lands further out than straight down.
  EXPECT_GT(v[7].u, v[7].x / 40.0f * (1.0f - 0.2f * 0.05f) + 0.5f);

  // Heights rising 0.1 per column: inside, tx = 3 x (h(c-1) - h(c+1)) = -0.6.
  for (UINT r = 0; r < 6; ++r)
    for (UINT c = 0; c < 8; ++c) Cell(r, c).height = 0.1f * c;
  ASSERT_EQ(surface_.UpdateVertices(D3DXVECTOR3(0, 120, 0)), D3D_OK);
  v = Vertices();
  const float len = std::sqrt(0.36f + 1.0f);
  EXPECT_NEAR(v[2 * 8 + 3].nx, -0.6f / len, 1e-6f);
  EXPECT_NEAR(v[2 * 8 + 3].ny, 1.0f / len, 1e-6f);
  EXPECT_NEAR(v[2 * 8 + 3].nz, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(v[2 * 8 + 3].y, 0.3f);
  // Neighbours wrap around: left of column 0 is column 7 (0.7), so tx = 3 x (0.7 - 0.1).
  const float wrap = std::sqrt(1.8f * 1.8f + 1.0f);
  EXPECT_NEAR(v[2 * 8 + 0].nx, 1.8f / wrap, 1e-5f);
  EXPECT_NEAR(v[2 * 8 + 0].ny, 1.0f / wrap, 1e-5f);
}

// Far out on a wide surface the refracted rays pass the sphere below by; the vertices
// still get finite texture coordinates.
TEST_F(RippleMeshTest, RaysMissingTheSphereStayFinite) {
  MakeGrid(16, 4, 200.0f, 30.0f);
  ASSERT_EQ(surface_.UpdateVertices(D3DXVECTOR3(0, 120, 0)), D3D_OK);
  for (const RippleVertex& x : Vertices()) {
    EXPECT_TRUE(std::isfinite(x.u)) << x.x;
    EXPECT_TRUE(std::isfinite(x.v)) << x.x;
  }
}

TEST_F(RippleMeshTest, DeviceLossReleasesAndRemakesTheBuffers) {
  MakeGrid(16, 12);
  IDirect3DVertexBuffer9* vb = surface_.GetVertexBuffer();
  ASSERT_NE(vb, nullptr);
  D3DVERTEXBUFFER_DESC vd{};
  vb->GetDesc(&vd);
  EXPECT_EQ(vd.Pool, D3DPOOL_DEFAULT);
  EXPECT_EQ(vd.Usage, DWORD{D3DUSAGE_DYNAMIC});
  EXPECT_EQ(vd.FVF, 0x152u);
  EXPECT_EQ(vd.Size, 36u * 16 * 12);
  D3DINDEXBUFFER_DESC id{};
  surface_.GetIndexBuffer()->GetDesc(&id);
  EXPECT_EQ(id.Pool, D3DPOOL_DEFAULT);
  EXPECT_EQ(id.Format, D3DFMT_INDEX16);
  EXPECT_EQ(id.Size, 2u * 2 * 16 * 12);
  const std::vector<WORD> before = Indices();
  Cell(5, 5).height = 0.25f;

  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = kW;
  pp.BackBufferHeight = kH;
  FillWindowed(pp);
  EXPECT_NE(dev_->Reset(&pp), D3D_OK) << "default-pool buffers still alive";
  surface_.ReleaseBuffers();
  EXPECT_EQ(surface_.GetVertexBuffer(), nullptr);
  EXPECT_EQ(surface_.Step(D3DXVECTOR3(0, 120, 0)), D3DERR_INVALIDCALL);
  EXPECT_EQ(surface_.Draw(), D3DERR_INVALIDCALL);
  ASSERT_EQ(dev_->Reset(&pp), D3D_OK);

  const float height = Cell(5, 5).height;
  ASSERT_EQ(surface_.CreateBuffers(), D3D_OK);
  EXPECT_EQ(Indices(), before);
  EXPECT_EQ(Cell(5, 5).height, height) << "the cells survive";
  EXPECT_EQ(surface_.Step(D3DXVECTOR3(0, 120, 0)), D3D_OK);
  // A second call makes nothing new.
  IDirect3DVertexBuffer9* again = surface_.GetVertexBuffer();
  EXPECT_EQ(surface_.CreateBuffers(), D3D_OK);
  EXPECT_EQ(surface_.GetVertexBuffer(), again);
}

// The surface seen from above through an orthographic camera, textured with a picture
// of eight upright stripes, red and blue in turn from the left.
class RippleDrawTest : public RippleMeshTest {
 protected:
  std::vector<DWORD> DrawFrame() {
    D3DXMATRIX view, projection, world;
    const D3DXVECTOR3 eye(0, 120, 0), at(0, 0, 0), up(0, 0, 1);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixOrthoOffCenterLH(&projection, -20, 20, -15, 15, 1, 1000);
    D3DXMatrixIdentity(&world);
    dev_->SetTransform(D3DTS_WORLD, &world);
    dev_->SetTransform(D3DTS_VIEW, &view);
    dev_->SetTransform(D3DTS_PROJECTION, &projection);
    dev_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    dev_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
    dev_->SetTexture(0, texture_);
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    dev_->BeginScene();
    EXPECT_EQ(surface_.Draw(), D3D_OK);
    dev_->EndScene();
    dev_->SetTexture(0, nullptr);
    return Read();
  }
  void SetUp() override {
    RippleMeshTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    texture_ = MakeTexture(64, 64, [](UINT x, UINT) { return (x / 8) % 2 ? 0xFF0000FFu : 0xFFFF0000u; });
    ASSERT_EQ(surface_.Resize(40.0f, 30.0f, 1.0f, 0.25f), D3D_OK);  // 32 x 24 cells
  }
  void TearDown() override {
    if (texture_) texture_->Release();
    RippleMeshTest::TearDown();
  }
  IDirect3DTexture9* texture_ = nullptr;
};

TEST_F(RippleDrawTest, CalmWaterShowsThePictureAndDropsDisturbIt) {
  ASSERT_EQ(surface_.Step(D3DXVECTOR3(0, 120, 0)), D3D_OK);
  const std::vector<DWORD> calm = DrawFrame();
  // The surface fills the view: no clear colour left; red at the left, blue at the right.
  for (UINT y = 2; y < kH - 2; y += 4) {
    EXPECT_TRUE(render_test::Near(render_test::Rgb(At(calm, 4, y)), 0xFF0000, 8)) << std::hex << At(calm, 4, y);
    EXPECT_TRUE(render_test::Near(render_test::Rgb(At(calm, kW - 5, y)), 0x0000FF, 8)) << std::hex << At(calm, kW - 5, y);
  }
  int green = 0;
  for (DWORD p : calm) green += render_test::Rgb(p) == 0x00FF00;
  EXPECT_EQ(green, 0);

  // The stripes bend where the water moves.
  surface_.dropStrength = 3.0f;
  ResetRandForTesting();
  for (int i = 0; i < 6; ++i) {
    surface_.AddRandomDrop();
    ASSERT_EQ(surface_.Step(D3DXVECTOR3(0, 120, 0)), D3D_OK);
  }
  const std::vector<DWORD> disturbed = DrawFrame();
  int changed = 0;
  for (size_t i = 0; i < calm.size(); ++i) changed += !render_test::Near(calm[i], disturbed[i], 16);
  EXPECT_GT(changed, 100);
  green = 0;
  for (DWORD p : disturbed) green += render_test::Rgb(p) == 0x00FF00;
  EXPECT_LT(green, static_cast<int>(calm.size()) / 50) << "the surface still covers the view";
}

}  // namespace
