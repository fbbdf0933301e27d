// The rows where a texture shows, and the target rows a textured draw reaches with them.
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/d3dx9/d3dx9math.h"
#include "render/TextureRows.h"
#include "tests/render/render_fixture.h"

namespace {

// An infinite edge means the span is open on that side.
constexpr float kInf = std::numeric_limits<float>::infinity();

class TextureRowsTest : public render_test::DeviceFixture<64, 64> {};

TEST_F(TextureRowsTest, TheSpanHoldsTheShowingRowsWidenedForFiltering) {
  struct Case {
    const char* name;
    D3DFORMAT format;
    int first, last;  // rows of 8 with alpha above zero (first > last: none)
    std::optional<TextureRowSpan> want;
  };
  // Showing rows 2 to 4 cover v 2/8 to 5/8, and one more row on each side gives 1/8 to 6/8. A band
  // starting at row 0 is open above (-kInf), and one ending at row 7 is open below. {kInf, -kInf}
  // means no row shows.
  const Case cases[] = {
      {"a band inside", D3DFMT_A8R8G8B8, 2, 4, TextureRowSpan{1.0f / 8, 6.0f / 8}},
      {"from the top edge", D3DFMT_A8R8G8B8, 0, 3, TextureRowSpan{-kInf, 5.0f / 8}},
      {"to the bottom edge", D3DFMT_A8, 5, 7, TextureRowSpan{4.0f / 8, kInf}},
      {"nothing shows", D3DFMT_A8R8G8B8, 1, 0, TextureRowSpan{kInf, -kInf}},
      {"alpha not read", D3DFMT_X8R8G8B8, 2, 4, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(dev_->CreateTexture(8, 8, 1, 0, c.format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    // A8 keeps alpha in byte 0 and the four-byte formats in byte 3.
    const UINT bytes = c.format == D3DFMT_A8 ? 1 : 4, alpha = c.format == D3DFMT_A8 ? 0 : 3;
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        BYTE* texel = static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * bytes;
        for (UINT b = 0; b < bytes; ++b) texel[b] = 0x80;
        // One texel of the row shows.
        texel[alpha] = (y >= c.first && y <= c.last && x == 5) ? 1 : 0;
      }
    t->UnlockRect(0);
    // For X8R8G8B8 no alpha can be read, so the result is nullopt rather than an empty span.
    const std::optional<TextureRowSpan> got = VisibleRowSpan(t);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      // Exact comparison, including the infinite edges.
      EXPECT_EQ(got->top, c.want->top);
      EXPECT_EQ(got->bottom, c.want->bottom);
    }
    t->Release();
  }
}

TEST_F(TextureRowsTest, TheRectangleHoldsTheRowsTheSpanReachesOrNothingIsKnown) {
  // The engine's picture quad in clip space over the whole 64 x 64 viewport: v 0 on top.
  DS_SimpleMesh<DX_V::PT> quad;
  ASSERT_EQ(quad.CreateQuad(), D3D_OK);
  // Clip y -1 is the bottom row with v 1, so v 0 is at the top.
  const DX_V::PT corners[4] = {{-1, -1, 0.5f, 0, 1}, {-1, 1, 0.5f, 0, 0}, {1, -1, 0.5f, 1, 1}, {1, 1, 0.5f, 1, 0}};
  void* p = nullptr;
  ASSERT_EQ(quad.vertexBuffer->Lock(0, 0, &p, 0), D3D_OK);
  std::memcpy(p, corners, sizeof corners);
  quad.vertexBuffer->Unlock();
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  D3DXMATRIX turned, halved, perspective = identity;
  D3DXMatrixRotationZ(&turned, static_cast<float>(std::acos(-1.0) / 2));
  D3DXMatrixScaling(&halved, 1.0f, 0.5f, 1.0f);
  perspective._34 = 1.0f;  // w = z + 1 ...
  D3DXMATRIX tilted = identity;
  tilted._23 = 0.25f;  // ... with z following y
  struct Case {
    const char* name;
    D3DXMATRIX world, projection;
    TextureRowSpan span;
    bool known;
    RECT want;
  };
  // In the plain case, v 0.25 and 0.5 land on rows 16 and 32, and two extra rows on each side give
  // top 14 and an exclusive bottom 35. Halving the height puts the quad on rows 16 to 48, and v 0
  // to 0.5 again covers 16 to 32. {0, 0, 64, 0} has no rows.
  const Case cases[] = {
      // Rows 16 to 32 (pixel centres), two more on each side.
      {"plain", identity, identity, {0.25f, 0.5f}, true, {0, 14, 64, 35}},
      {"from the top", identity, identity, {-kInf, 0.25f}, true, {0, 0, 64, 19}},
      {"halved height", halved, identity, {0.0f, 0.5f}, true, {0, 14, 64, 35}},
      {"nothing", identity, identity, {kInf, -kInf}, true, {0, 0, 64, 0}},
      // v runs along the columns: every row has some.
      {"turned a quarter", turned, identity, {0.25f, 0.5f}, true, {0, 0, 64, 64}},
      {"perspective", tilted, perspective, {0.25f, 0.5f}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dev_->SetTransform(D3DTS_WORLD, &c.world);
    dev_->SetTransform(D3DTS_VIEW, &identity);
    dev_->SetTransform(D3DTS_PROJECTION, &c.projection);
    // Seeded with -7 so that a rectangle which is never written does not match.
    RECT r{-7, -7, -7, -7};
    // Under perspective, w varies across the quad, so the function reports that nothing is known
    // and the rectangle is not checked.
    ASSERT_EQ(TargetRectOfRowSpan(dev_, quad, c.span, &r), c.known);
    if (!c.known) continue;
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.right, c.want.right);
    EXPECT_EQ(r.bottom, c.want.bottom);
  }
  // Puts the transforms back for the tests that follow.
  dev_->SetTransform(D3DTS_WORLD, &identity);
  dev_->SetTransform(D3DTS_PROJECTION, &identity);
}

}  // namespace
