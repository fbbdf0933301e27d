// The scissor rectangle: its defaults, what it refuses, and the pixels it lets draws and
// Clear reach on the back buffer and on a render-target texture.
#include "tests/platform/d3d9/d3d9_fixture.h"

namespace sw::d3d9::testing {
namespace {

// Compares the four edges one by one, so that each check below can test a whole rectangle in one
// EXPECT_TRUE.
bool Equal(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The base fixture's device, with stage 0 set up so that a quad comes out in exactly its vertex
// colour.
class ScissorTest : public UnlitDeviceTest {
 protected:
  void SetUp() override {
    UnlitDeviceTest::SetUp();
    // The base SetUp left no device, so there is nothing to configure.
    if (!dev_) return;
    // Colour and alpha both take the diffuse colour only. That makes a drawn quad's pixels exactly
    // kInk, which is what Wrong compares against.
    dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  }
  // Starts from -1 on every edge, so a Get that writes nothing fails any comparison with a real
  // rectangle.
  RECT Scissor() {
    RECT r{-1, -1, -1, -1};
    EXPECT_EQ(dev_->GetScissorRect(&r), D3D_OK);
    return r;
  }
  // Pixels of px (w wide, h high) that are `inside` within r and `outside` elsewhere.
  static int Wrong(const std::vector<DWORD>& px, UINT w, UINT h, const RECT& r, DWORD inside,
                   DWORD outside) {
    // Compares each pixel with its expected colour, with alpha forced to 0xFF first, so a target
    // that keeps no alpha still matches. The rectangle is half-open: for r = {10, 5, 30, 20},
    // pixel (29, 19) is inside and (30, 19) is outside.
    int wrong = 0;
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x) {
        const bool in = static_cast<LONG>(x) >= r.left && static_cast<LONG>(x) < r.right &&
                        static_cast<LONG>(y) >= r.top && static_cast<LONG>(y) < r.bottom;
        wrong += (px[y * w + x] | 0xFF000000u) != (in ? inside : outside);
      }
    return wrong;
  }
};

TEST_F(ScissorTest, TheRectangleIsTheWholeTargetUntilSetAndCannotLeaveIt) {
  // Starts at 7, so a Get that leaves it unwritten cannot pass the FALSE check.
  DWORD enabled = 7;
  ASSERT_EQ(dev_->GetRenderState(D3DRS_SCISSORTESTENABLE, &enabled), D3D_OK);
  EXPECT_EQ(enabled, static_cast<DWORD>(FALSE));
  EXPECT_TRUE(Equal(Scissor(), RECT{0, 0, kW, kH}));
  D3DCAPS9 caps{};
  ASSERT_EQ(dev_->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_NE(caps.RasterCaps & D3DPRASTERCAPS_SCISSORTEST, 0u);

  // A valid rectangle is set first, so each refused Set below can be seen to leave it in place.
  const RECT kept{3, 4, 20, 30};
  ASSERT_EQ(dev_->SetScissorRect(&kept), D3D_OK);
  const struct {
    const char* name;
    RECT rect;
  } refused[] = {
      {"left of the target", {-1, 0, 10, 10}},
      {"above the target", {0, -1, 10, 10}},
      {"past the right edge", {0, 0, kW + 1, 10}},
      {"past the bottom edge", {0, 0, 10, kH + 1}},
      {"right before left", {10, 0, 9, 10}},
      {"bottom above top", {0, 10, 10, 9}},
  };
  // Each bad rectangle must fail with D3DERR_INVALIDCALL and leave the stored rectangle as `kept`.
  for (const auto& c : refused) {
    EXPECT_EQ(dev_->SetScissorRect(&c.rect), D3DERR_INVALIDCALL) << c.name;
    EXPECT_TRUE(Equal(Scissor(), kept)) << c.name;
  }
  EXPECT_EQ(dev_->SetScissorRect(nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(dev_->GetScissorRect(nullptr), D3DERR_INVALIDCALL);
  // A zero-area rectangle with left == right is accepted.
  const RECT empty{5, 5, 5, 5};
  EXPECT_EQ(dev_->SetScissorRect(&empty), D3D_OK);

  // A new render target makes it that target's whole area; so does Reset.
  IDirect3DTexture9* tex = nullptr;
  IDirect3DSurface9* target = nullptr;
  MakeTarget(32, 16, &tex, &target);
  // Binding the 32x16 target replaces `empty` with that target's whole area.
  ASSERT_EQ(dev_->SetRenderTarget(0, target), D3D_OK);
  EXPECT_TRUE(Equal(Scissor(), RECT{0, 0, 32, 16}));
  const RECT wide{0, 0, 40, 16};
  // A width of 40 fits the back buffer but not the bound 32-wide target, so bounds are checked
  // against the current target.
  EXPECT_EQ(dev_->SetScissorRect(&wide), D3DERR_INVALIDCALL);
  IDirect3DSurface9* back = nullptr;
  // The reference from GetBackBuffer is released once the surface is bound. Binding the back
  // buffer again brings back its full kW x kH rectangle.
  dev_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  ASSERT_EQ(dev_->SetRenderTarget(0, back), D3D_OK);
  back->Release();
  EXPECT_TRUE(Equal(Scissor(), RECT{0, 0, kW, kH}));
  target->Release();
  tex->Release();
  // A non-default rectangle and an enabled test, so Reset can be seen to put both back to their
  // defaults.
  ASSERT_EQ(dev_->SetScissorRect(&kept), D3D_OK);
  dev_->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  // Reset takes a non-const pointer, so a copy is passed and the fixture's pp_ stays as it was.
  D3DPRESENT_PARAMETERS pp = pp_;
  ASSERT_EQ(dev_->Reset(&pp), D3D_OK);
  EXPECT_TRUE(Equal(Scissor(), RECT{0, 0, kW, kH}));
  ASSERT_EQ(dev_->GetRenderState(D3DRS_SCISSORTESTENABLE, &enabled), D3D_OK);
  EXPECT_EQ(enabled, static_cast<DWORD>(FALSE));
}

TEST_F(ScissorTest, DrawsAndClearsReachOnlyTheRectangleWhileTheTestIsOn) {
  IDirect3DTexture9* tex = nullptr;
  IDirect3DSurface9* texture = nullptr;
  MakeTarget(40, 24, &tex, &texture);
  IDirect3DSurface9* back = nullptr;
  dev_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  // Both colours are opaque, so Wrong's forced alpha compares them exactly.
  constexpr DWORD kGround = 0xFF102030, kInk = 0xFFE04010;
  const struct {
    const char* name;
    IDirect3DSurface9* target;
    UINT w, h;
    RECT rect;
    bool enabled;
    bool clear;  // Clear (else a quad over the whole target)
  } cases[] = {
      {"back buffer, draw", back, kW, kH, {10, 5, 30, 20}, true, false},
      {"back buffer, clear", back, kW, kH, {10, 5, 30, 20}, true, true},
      {"back buffer, a rectangle on the corner", back, kW, kH, {50, 40, kW, kH}, true, false},
      {"back buffer, test off", back, kW, kH, {10, 5, 30, 20}, false, false},
      {"back buffer, clear with the test off", back, kW, kH, {10, 5, 30, 20}, false, true},
      {"back buffer, empty rectangle", back, kW, kH, {12, 12, 12, 30}, true, false},
      {"texture, draw", texture, 40, 24, {3, 2, 17, 9}, true, false},
      {"texture, clear", texture, 40, 24, {0, 15, 40, 24}, true, true},
  };
  // Each case binds its target, lays kGround over all of it with the test off, then sets the
  // case's rectangle and switch and puts down kInk.
  for (const auto& c : cases) {
    ASSERT_EQ(dev_->SetRenderTarget(0, c.target), D3D_OK) << c.name;
    // The test is switched off before the ground clear. Otherwise the previous case's rectangle
    // would limit that clear and leave its ink behind.
    dev_->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET, kGround, 1.0f, 0);
    // The rectangle is set after SetRenderTarget, because binding a target resets it to the whole
    // target.
    ASSERT_EQ(dev_->SetScissorRect(&c.rect), D3D_OK) << c.name;
    dev_->SetRenderState(D3DRS_SCISSORTESTENABLE, c.enabled ? TRUE : FALSE);
    if (c.clear)
      EXPECT_EQ(dev_->Clear(0, nullptr, D3DCLEAR_TARGET, kInk, 1.0f, 0), D3D_OK) << c.name;
    else
      DrawQuad(0, 0, static_cast<float>(c.w), static_cast<float>(c.h), kInk);
    // With the test on, ink belongs only inside the rectangle. For the empty rectangle {12, 12,
    // 12, 30}, no pixel is inside, so every pixel must stay kGround. With the test off, the whole
    // target gets ink.
    const RECT reached = c.enabled ? c.rect : RECT{0, 0, static_cast<LONG>(c.w), static_cast<LONG>(c.h)};
    EXPECT_EQ(Wrong(Read(c.target), c.w, c.h, reached, kInk, kGround), 0) << c.name;
  }
  // The back buffer is bound again before the texture is released, so the texture's surface is no
  // longer the render target.
  dev_->SetRenderTarget(0, back);
  back->Release();
  texture->Release();
  tex->Release();
}

}  // namespace
}  // namespace sw::d3d9::testing
