// The light's view: ViewMetrics, the view-size stack, the scene targets, handing the
// picture drawn so far to the objects that need it, and the picture taken through the
// resource manager and reloaded when its link changes.
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "document/DS_DocResManager.h"
#include "render/DS_ABObj.h"
#include "tests/slides/light/light_fixture.h"

namespace lighttest {
namespace {

DWORD Bands(UINT x, UINT) {
  static constexpr DWORD kBand[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  return kBand[x / 16];
}

TEST_F(LightTest, ViewSizeWritesTheViewRecord) {
  SetPicture(64, 24, Bands);
  // While loading, the view is 1 x 1: the scale is the back buffer's size.
  light_->SetViewSize(1, 1);
  EXPECT_FLOAT_EQ(metrics_.scaleX, 64.0f);
  EXPECT_FLOAT_EQ(metrics_.scaleY, 48.0f);
  EXPECT_EQ(metrics_.viewWidth, 64);
  EXPECT_EQ(metrics_.viewHeight, 24);

  // A 32 x 24 view of the back buffer: scale 2, the picture's quad fitted and centred,
  // in back-buffer pixels.
  light_->SetViewSize(32, 24);
  EXPECT_FLOAT_EQ(metrics_.scaleX, 2.0f);
  EXPECT_FLOAT_EQ(metrics_.scaleY, 2.0f);
  EXPECT_NEAR(metrics_.viewQuad.corners[1].x, 0.0f, 1e-3f);
  EXPECT_NEAR(metrics_.viewQuad.corners[1].y, 12.0f, 1e-3f);
  EXPECT_NEAR(metrics_.viewQuad.corners[2].x, 64.0f, 1e-3f);
  EXPECT_NEAR(metrics_.viewQuad.corners[2].y, 36.0f, 1e-3f);
  EXPECT_EQ(light_->viewWidth, 32);
  EXPECT_EQ(light_->viewHeight, 24);

  // A view of no size (a layout change before any view was set) keeps every value finite.
  DS_2D_Light fresh;
  fresh.SetLayoutMode(kPicFill);
  EXPECT_TRUE(std::isfinite(metrics_.scaleX) && std::isfinite(metrics_.scaleY));
  EXPECT_EQ(fresh.placementMode, kPicFill);
  EXPECT_EQ(mapping_.mode, kPicFill);
}

TEST_F(LightTest, PushAndPopRestoreTheViewAndPlacement) {
  SetPicture(64, 24, Bands);
  Start(kPicFit);
  const std::array<D3DXMATRIX, 4> before = {mapping_.pictureMatrix, mapping_.zoomScale, mapping_.view, mapping_.projection};
  const ViewMetrics metricsBefore = metrics_;

  RenderTargetPair pair;
  pair.Create(32, 16);
  light_->PushViewSize(pair, kPicStretch);
  EXPECT_EQ(light_->viewWidth, 32);
  EXPECT_EQ(light_->viewHeight, 16);
  EXPECT_EQ(mapping_.mode, kPicStretch);
  EXPECT_EQ(metrics_.scaleX, metricsBefore.scaleX);
  EXPECT_EQ(metrics_.viewWidth, metricsBefore.viewWidth);

  // Drawn into the pair, the picture is stretched over the pair's own size.
  pair.SaveTarget(pair.current);
  dev_->BeginScene();
  light_->RenderBackground(false);
  dev_->EndScene();
  pair.RestoreTarget();
  const auto inPair = ReadTexture(pair.current);
  EXPECT_TRUE(Near(Rgb(At(inPair, 4, 8)), 0xFF0000, 3)) << std::hex << At(inPair, 4, 8);
  EXPECT_TRUE(Near(Rgb(At(inPair, 28, 1)), 0xFFFFFF, 3)) << std::hex << At(inPair, 28, 1);

  light_->PopViewSize();
  EXPECT_EQ(light_->viewWidth, 64);
  EXPECT_EQ(light_->viewHeight, 48);
  EXPECT_EQ(mapping_.mode, kPicFit);
  const std::array<D3DXMATRIX, 4> after = {mapping_.pictureMatrix, mapping_.zoomScale, mapping_.view, mapping_.projection};
  for (int m = 0; m < 4; ++m)
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after[m].m[i / 4][i % 4], before[m].m[i / 4][i % 4]) << m;
  EXPECT_TRUE(light_->viewSizeStack.empty());

  // A pop without a push keeps the view.
  light_->PopViewSize();
  EXPECT_EQ(light_->viewWidth, 64);
  EXPECT_EQ(mapping_.mode, kPicFit);
}

TEST_F(LightTest, SceneTargetTakesTheDrawingAndEndsOnABlackBackBuffer) {
  SetPicture(64, 24, Bands);
  Start(kPicFit);
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF00FF, 1.0f, 0);
  dev_->BeginScene();
  light_->BeginSceneTarget();
  EXPECT_EQ(mapping_.mode, kPicOffscreen);
  light_->RenderBackground(false);
  RenderTargetPair& pair = light_->EndSceneTarget(true);
  dev_->EndScene();
  EXPECT_EQ(&pair, &light_->sceneTargets);
  EXPECT_EQ(mapping_.mode, kPicFit);

  // The target holds the picture stretched over it (no bars in the off-screen mode).
  const auto drawn = ReadTexture(pair.GetCurrent());
  EXPECT_TRUE(Near(Rgb(At(drawn, 8, 2)), 0xFF0000, 3)) << std::hex << At(drawn, 8, 2);
  EXPECT_TRUE(Near(Rgb(At(drawn, 56, 45)), 0xFFFFFF, 3)) << std::hex << At(drawn, 56, 45);
  // The back buffer is the render target again, cleared to opaque black.
  const auto back = Read();
  EXPECT_EQ(back[0] & 0xFFFFFF, 0u);
  EXPECT_EQ(At(back, 40, 30) & 0xFFFFFF, 0u);
  IDirect3DSurface9* target = nullptr;
  IDirect3DSurface9* backBuffer = nullptr;
  dev_->GetRenderTarget(0, &target);
  dev_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
  EXPECT_EQ(target, backBuffer);
  target->Release();
  backBuffer->Release();
}

// A render object that records what it was handed and runs a drawing step.
class Probe : public DS_ABObj {
 public:
  Probe(bool needs, std::function<void(DS_2D_Light&)> draw) : DS_ABObj(nullptr), needs_(needs), draw_(std::move(draw)) {}
  void Render(DS_2D_Light& light) override {
    seen = *light.GetSceneTexture();
    IDirect3DSurface9* target = nullptr;
    CurrentDevice->GetRenderTarget(0, &target);
    IDirect3DSurface9* back = nullptr;
    CurrentDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    toBackBuffer = target == back;
    target->Release();
    back->Release();
    if (draw_) draw_(light);
  }
  void RenderHandles(DS_2D_Light&, int) override {}
  void Update(float) override {}
  void Activate() override {}
  bool NeedsSceneTexture() override { return needs_; }

  IDirect3DTexture9* seen = nullptr;
  bool toBackBuffer = false;

 private:
  bool needs_;
  std::function<void(DS_2D_Light&)> draw_;
};

TEST_F(LightTest, ObjectsThatNeedThePictureGetWhatWasDrawnBeforeThem) {
  SetSolidPicture(0xFFFF0000);
  Start();
  ColourQuad green, blue;
  green.Set(0xFF00FF00, ScreenQuad::Rect(0, 0, 64, 48));
  blue.Set(0xFF0000FF, ScreenQuad::Rect(0, 0, 8, 8));
  std::vector<DWORD> firstSaw, secondSaw;
  // Drawn from the last to the first: `first` (needs), `second` (needs), `plain`.
  Probe first(true, [&](DS_2D_Light& l) {
    firstSaw = ReadTexture(*l.GetSceneTexture());
    l.RenderScreenQuads(green);
  });
  Probe second(true, [&](DS_2D_Light& l) { secondSaw = ReadTexture(*l.GetSceneTexture()); });
  Probe plain(false, [&](DS_2D_Light& l) { l.RenderScreenQuads(blue); });
  std::vector<DS_ABObj*> objects = {&plain, &second, &first};

  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF00FF, 1.0f, 0);
  dev_->BeginScene();
  light_->BeginSceneTarget();
  light_->RenderBackground(false);
  light_->RenderObjects(objects, 2);
  dev_->EndScene();

  // The first reads the background drawn into the targets and draws into the other one.
  ASSERT_FALSE(firstSaw.empty());
  EXPECT_TRUE(Near(Rgb(At(firstSaw, 30, 30)), 0xFF0000, 3)) << std::hex << At(firstSaw, 30, 30);
  EXPECT_FALSE(first.toBackBuffer);
  // The second, the last that needs it, reads the first's result and draws to the back
  // buffer.
  ASSERT_FALSE(secondSaw.empty());
  EXPECT_TRUE(Near(Rgb(At(secondSaw, 30, 30)), 0x00FF00, 3)) << std::hex << At(secondSaw, 30, 30);
  EXPECT_TRUE(second.toBackBuffer);
  // An object that does not need it gets the background picture.
  EXPECT_EQ(plain.seen, light_->imageQuad.textureInfo.texture.Get());
  EXPECT_TRUE(plain.toBackBuffer);
  EXPECT_EQ(*light_->GetSceneTexture(), light_->imageQuad.textureInfo.texture.Get());
  const auto back = Read();
  EXPECT_TRUE(Near(Rgb(At(back, 4, 4)), 0x0000FF, 3));
  EXPECT_TRUE(Near(Rgb(At(back, 30, 30)), 0xFF00FF, 3));
}

// A 32-bit TGA picture of w x h in one colour (0xAARRGGBB).
std::vector<std::uint8_t> SolidTga(int w, int h, std::uint32_t colour) {
  std::vector<std::uint8_t> b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 std::uint8_t(w), std::uint8_t(w >> 8), std::uint8_t(h), std::uint8_t(h >> 8), 32, 0x28};
  for (int i = 0; i < w * h; ++i)
    for (int s = 0; s < 32; s += 8) b.push_back(std::uint8_t(colour >> s));
  return b;
}

DocResource Named(const std::u16string& name, const std::vector<std::uint8_t>& data) {
  DocResource r(name);
  r.SetData(data.size(), data.data());
  return r;
}

TEST_F(LightTest, PictureComesFromTheResourceManagerAndReloadsOnALinkChange) {
  DS_DocResManager* previous = CurrentResourceManager;
  {
    DS_DocResManager manager;
    CurrentResourceManager = &manager;
    const DS_ImageFileLink red = manager.AddImageResource(Named(u"red.tga", SolidTga(32, 16, 0xFFFF0000)));
    const DS_ImageFileLink blue = manager.AddImageResource(Named(u"blue.tga", SolidTga(16, 16, 0xFF0000FF)));
    light_->imageLink.SetKeyRaw(red.GetKey());
    light_->LoadResources();
    EXPECT_EQ(light_->GetImageWidth(), 32u);
    EXPECT_EQ(light_->GetImageHeight(), 16u);
    Start(kPicFit);
    DrawBackground();
    auto px = Read();
    EXPECT_TRUE(Near(Rgb(At(px, 32, 24)), 0xFF0000, 3)) << std::hex << At(px, 32, 24);
    EXPECT_EQ(At(px, 32, 4) & 0xFFFFFF, 0u);  // a bar above the wide picture
    EXPECT_EQ(metrics_.viewWidth, 32);

    // A changed link is announced; the light takes the new picture and places it again.
    light_->imageLink.SetKey(blue.GetKey());
    EXPECT_EQ(light_->GetImageWidth(), 16u);
    EXPECT_EQ(metrics_.viewWidth, 16);
    DrawBackground();
    px = Read();
    EXPECT_TRUE(Near(Rgb(At(px, 32, 4)), 0x0000FF, 3)) << std::hex << At(px, 32, 4);
    EXPECT_EQ(At(px, 4, 24) & 0xFFFFFF, 0u);  // a bar beside the square picture

    light_.reset();
    CurrentResourceManager = previous;
  }
}

TEST_F(LightTest, CameraStartsOnceAndIsReportedRunning) {
  EXPECT_FALSE(light_->IsCameraAnimated());
  light_->camera.toX = 0.5f;
  light_->camera.endTime = 3;
  EXPECT_FALSE(light_->StartCameraAnimation());
  EXPECT_TRUE(light_->IsCameraAnimated());
  EXPECT_EQ(light_->camera.toX, 0.0f);
  EXPECT_EQ(light_->camera.endTime, 0.0f);
  EXPECT_TRUE(light_->StartCameraAnimation());
}

}  // namespace
}  // namespace lighttest
