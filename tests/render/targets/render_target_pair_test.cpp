// The render-target pair on a real device: passes read what the pass before drew, the
// picture stays upright through any number of passes, redirection comes back to the
// back buffer, and nothing leaks or breaks without targets.
#include "platform/d3dx9/d3dx9tex.h"
#include "render/RenderTargetPair.h"
#include "render/TexturedQuad.h"
#include "tests/render/render_fixture.h"

namespace {

using render_test::Refs;
using render_test::Rgb;

// Left third red, the rest blue, with a green top row: no mirror or turn maps it onto
// itself.
DWORD Picture(UINT x, UINT y) {
  if (y == 0) return 0xFF00FF00;
  return x < 21 ? 0xFFFF0000 : 0xFF0000FF;
}

class TargetPairTest : public render_test::DeviceFixture<64, 32> {
 protected:
  // Draws texture over the whole current render target, then a white marker at column
  // `marker` (rows 10..20).
  void Pass(IDirect3DTexture9* texture, int marker) {
    TexturedQuad q;
    q.SetTextureAndQuad(texture, ScreenQuad::Rect(0, 0, kW, kH));
    q.Bind();
    dev_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    if (marker >= 0) {
      TexturedQuad m;
      m.SetTextureAndQuad(white_, ScreenQuad::Rect(marker, 10, marker + 1, 20));
      m.Bind();
      dev_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    }
    dev_->SetTexture(0, nullptr);
  }
  IDirect3DSurface9* RenderTarget() {
    IDirect3DSurface9* s = nullptr;
    dev_->GetRenderTarget(0, &s);
    s->Release();
    return s;
  }
  IDirect3DSurface9* BackBuffer() {
    IDirect3DSurface9* s = nullptr;
    dev_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &s);
    s->Release();
    return s;
  }
  IDirect3DSurface9* Level0(IDirect3DTexture9* t) {
    IDirect3DSurface9* s = nullptr;
    t->GetSurfaceLevel(0, &s);
    s->Release();
    return s;
  }
  void SetUp() override {
    DeviceFixture::SetUp();
    if (!dev_) return;
    white_ = MakeTexture(1, 1, [](UINT, UINT) { return 0xFFFFFFFFu; });
    picture_ = MakeTexture(kW, kH, Picture);
  }
  void TearDown() override {
    if (white_) white_->Release();
    if (picture_) picture_->Release();
    DeviceFixture::TearDown();
  }
  IDirect3DTexture9* white_ = nullptr;
  IDirect3DTexture9* picture_ = nullptr;
};

TEST_F(TargetPairTest, EachPassReadsThePreviousOneAndThePictureStaysUpright) {
  RenderTargetPair pair;
  pair.Create(kW, kH);
  ASSERT_NE(pair.targets[0], nullptr);
  ASSERT_NE(pair.targets[1], nullptr);
  EXPECT_EQ(pair.current, pair.targets[0]);

  // Something other than black in the second target, to see the flip clear it.
  pair.SaveTarget(pair.targets[1]);
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1, 0);
  pair.RestoreTarget();

  pair.SaveTarget(pair.current);
  EXPECT_EQ(RenderTarget(), Level0(pair.targets[0]));
  IDirect3DSurface9* depth = nullptr;
  EXPECT_NE(dev_->GetDepthStencilSurface(&depth), D3D_OK);
  EXPECT_EQ(depth, nullptr);
  Pass(picture_, -1);

  IDirect3DTexture9* expectedRead[3] = {pair.targets[0], pair.targets[1], pair.targets[0]};
  for (int n = 0; n < 3; ++n) {
    IDirect3DTexture9* previous = pair.Flip();
    EXPECT_EQ(previous, expectedRead[n]);
    EXPECT_EQ(pair.current, pair.targets[(n + 1) % 2]);
    EXPECT_EQ(pair.index, (n + 1) % 2);
    EXPECT_EQ(RenderTarget(), Level0(pair.current));
    auto cleared = ReadTexture(pair.current);
    EXPECT_EQ(cleared[5 * kW + 5], 0xFF000000u) << "flip clears to opaque black";
    Pass(previous, 40 + 5 * n);
  }
  pair.RestoreTarget();
  EXPECT_EQ(RenderTarget(), BackBuffer());
  IDirect3DSurface9* restoredDepth = nullptr;
  ASSERT_EQ(dev_->GetDepthStencilSurface(&restoredDepth), D3D_OK);
  restoredDepth->Release();

  auto px = ReadTexture(pair.current);
  int wrong = 0;
  for (UINT y = 0; y < kH; ++y)
    for (UINT x = 0; x < kW; ++x) {
      DWORD want = Picture(x, y);
      if ((x == 40 || x == 45 || x == 50) && y >= 10 && y < 20) want = 0xFFFFFFFF;
      wrong += Rgb(px[y * kW + x]) != Rgb(want);
    }
  EXPECT_EQ(wrong, 0) << "three passes, each over the one before, marks at 40, 45, 50";
}

TEST_F(TargetPairTest, CreatingAgainKeepsWhichTargetIsCurrent) {
  RenderTargetPair pair;
  pair.Create(kW, kH);
  pair.Flip();
  pair.Create(32, 16);
  EXPECT_EQ(pair.index, 1);
  EXPECT_EQ(pair.current, pair.targets[1]);
  D3DSURFACE_DESC d{};
  pair.current->GetLevelDesc(0, &d);
  EXPECT_EQ(d.Width, 32u);
  EXPECT_EQ(d.Height, 16u);
  EXPECT_EQ(d.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
  EXPECT_EQ(d.Pool, D3DPOOL_DEFAULT);
  EXPECT_EQ(d.Format, D3DFMT_A8R8G8B8);
  dev_->SetRenderTarget(0, BackBuffer());
}

TEST_F(TargetPairTest, CreateFromTextureStartsWithACopyOfThePicture) {
  RenderTargetPair empty;
  empty.CreateFromTexture(nullptr, kW, kH);
  EXPECT_NE(empty.targets[0], nullptr);
  EXPECT_NE(empty.targets[1], nullptr);

  RenderTargetPair pair;
  pair.CreateFromTexture(picture_, kW, kH);
  auto px = ReadTexture(pair.current);
  int wrong = 0;
  for (UINT y = 0; y < kH; ++y)
    for (UINT x = 0; x < kW; ++x) wrong += Rgb(px[y * kW + x]) != Rgb(Picture(x, y));
  EXPECT_EQ(wrong, 0);
}

TEST_F(TargetPairTest, RepeatedFlipsAndRedirectionsHoldNoExtraReferences) {
  RenderTargetPair pair;
  pair.Create(kW, kH);
  IDirect3DSurface9* back = BackBuffer();
  const ULONG t0 = Refs(pair.targets[0]), t1 = Refs(pair.targets[1]), bb = Refs(back);
  for (int i = 0; i < 100; ++i) {
    pair.SaveTarget(pair.current);
    pair.Flip();
    pair.RestoreTarget();
  }
  // 100 flips: targets[0] is current again, as before.
  EXPECT_EQ(pair.current, pair.targets[0]);
  EXPECT_EQ(Refs(pair.targets[0]), t0);
  EXPECT_EQ(Refs(pair.targets[1]), t1);
  EXPECT_EQ(Refs(back), bb);
  EXPECT_EQ(pair.savedTarget, nullptr);
  EXPECT_EQ(pair.savedDepth, nullptr);
}

TEST_F(TargetPairTest, PairWithoutTargetsLeavesTheDeviceAlone) {
  // Dark back buffer, to see that nothing clears or redirects it.
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1, 0);
  RenderTargetPair never;
  EXPECT_EQ(never.Flip(), nullptr);
  never.RestoreTarget();  // nothing saved
  never.SaveTarget(nullptr);
  never.RestoreTarget();

  RenderTargetPair released;  // as after a device reset
  released.Create(kW, kH);
  released.ReleaseTargets();
  EXPECT_EQ(released.Flip(), nullptr);
  EXPECT_EQ(released.current, nullptr);
  released.Create(0, 0);  // a failed creation
  EXPECT_EQ(released.Flip(), nullptr);

  EXPECT_EQ(RenderTarget(), BackBuffer());
  auto px = Read();
  EXPECT_EQ(Rgb(px[0]), 0x123456u);
}

TEST_F(TargetPairTest, TakingTargetsMovesThemClearedAndKeepsEachIndex) {
  RenderTargetPair from;
  from.Create(kW, kH);
  IDirect3DTexture9* const t0 = from.targets[0];
  IDirect3DTexture9* const t1 = from.targets[1];
  const ULONG r0 = Refs(t0), r1 = Refs(t1);
  // Both targets drawn into, as a slide leaves them.
  from.SaveTarget(from.current);
  Pass(picture_, -1);
  from.Flip();
  Pass(picture_, -1);
  from.RestoreTarget();

  RenderTargetPair to;
  to.Create(8, 8);
  to.Flip();
  dev_->SetRenderTarget(0, BackBuffer());
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1, 0);
  to.TakeTargets(from);
  EXPECT_EQ(from.targets[0], nullptr);
  EXPECT_EQ(from.targets[1], nullptr);
  EXPECT_EQ(from.current, nullptr);
  EXPECT_EQ(to.targets[0], t0);
  EXPECT_EQ(to.targets[1], t1);
  EXPECT_EQ(to.index, 1);
  EXPECT_EQ(to.current, t1);
  EXPECT_EQ(to.width, static_cast<UINT>(kW));
  EXPECT_EQ(to.height, static_cast<UINT>(kH));
  EXPECT_TRUE(to.HasTargets(kW, kH));
  EXPECT_FALSE(to.HasTargets(kW, kH + 1));
  EXPECT_FALSE(from.HasTargets(kW, kH));
  // The extra reference of the current target moved from t0 (from's) to t1 (to's).
  EXPECT_EQ(Refs(t0), r0 - 1);
  EXPECT_EQ(Refs(t1), r1 + 1);
  for (IDirect3DTexture9* t : {t0, t1}) {
    int drawn = 0;
    for (DWORD p : ReadTexture(t)) drawn += p != 0;
    EXPECT_EQ(drawn, 0) << "a target taken over starts transparent black";
  }
  // The device draws where it did, into the back buffer it had.
  EXPECT_EQ(RenderTarget(), BackBuffer());
  EXPECT_EQ(Rgb(Read()[0]), 0x123456u);
  to.TakeTargets(to);
  EXPECT_EQ(to.targets[0], t0);
}

}  // namespace
