// Screen effects on real pixels: each draws the picture drawn so far as its effect file
// says, the mask limits where, an effect that asks for the scene texture sees the objects
// drawn before it, and a missing or broken effect leaves the picture alone.
#include <memory>

#include "objects/screenfx/DS_BackgroundCopy.h"
#include "objects/screenfx/DS_LightFX.h"
#include "objects/screenfx/DS_MoveFX.h"
#include "objects/screenfx/DS_WavesFX.h"
#include "render/ResourceTextures.h"
#include "tests/objects/screenfx/pixel_fixture.h"

namespace fxpixels {
namespace {


class ScreenEffectPixels : public EffectSlideTest {};

TEST_F(ScreenEffectPixels, BackgroundCopyShiftsThePictureWhereTheMaskAllows) {
  struct Case {
    const char* name;
    bool mask;  // a mask that lets the effect through on the lower half only
    std::vector<DWORD> top, bottom;
  };
  const std::vector<DWORD> plain = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  // A shift of a quarter picture: each band shows its right neighbour; the last one shows
  // itself mirrored at the edge.
  const std::vector<DWORD> shifted = {0x00FF00, 0x0000FF, 0xFFFFFF, 0xFFFFFF};
  const Case cases[] = {{"no mask", false, shifted, shifted}, {"lower-half mask", true, plain, shifted}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fx = std::make_unique<DS_BackgroundCopy>();
    fx->rectangle.extraA.SetRaw(16);
    if (c.mask) MaskLowerHalf(*fx);
    MakeSlide(kBands, List(std::move(fx)));
    const auto px = Frame(0.0f);
    EXPECT_EQ(BandRow(px, 6, kW), c.top);
    EXPECT_EQ(BandRow(px, 42, kW), c.bottom);
  }
}

TEST_F(ScreenEffectPixels, LightScalesThePictureByItsMultiplier) {
  struct Case {
    int mode;
    DWORD expected;  // over grey 0x40 at effect time 0
  };
  const Case cases[] = {{0, 0x4D4D4D}, {1, 0x404040}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    auto fx = std::make_unique<DS_LightFX>();
    fx->mode.Set(c.mode);
    MakeSlide([](int, int) { return 0xFF404040u; }, List(std::move(fx)));
    const auto px = Frame(0.0f);
    EXPECT_TRUE(Near(Rgb(At(px, 32, 24)), c.expected, 2)) << std::hex << At(px, 32, 24);
  }
}

TEST_F(ScreenEffectPixels, WavesDisplaceThePictureAcrossTheWaveDirection) {
  // Horizontal stripes: a wave along x displaces them vertically.
  auto stripes = [](int, int y) { return (y / 4) % 2 ? 0xFFFFFFFFu : 0xFF000000u; };
  auto frame = [&](unsigned amplitudeRaw) {
    auto fx = std::make_unique<DS_WavesFX>();
    fx->amplitude.Set(amplitudeRaw);
    MakeSlide(stripes, List(std::move(fx)));
    return Frame(0.0f);
  };
  const auto still = frame(0);
  EXPECT_TRUE(Near(Rgb(At(still, 20, 2)), 0x000000, 8));
  EXPECT_TRUE(Near(Rgb(At(still, 20, 6)), 0xFFFFFF, 8));
  const auto waved = frame(200);
  int moved = 0;
  for (UINT y = 0; y < kH; ++y)
    for (UINT x = 0; x < kW; ++x)
      if (!Near(Rgb(At(waved, x, y)), Rgb(At(still, x, y)), 8)) ++moved;
  EXPECT_GT(moved, static_cast<int>(kW * kH / 10));
}

TEST_F(ScreenEffectPixels, MoveSlidesThePictureAlongItsDirection) {
  auto fx = std::make_unique<DS_MoveFX>();
  fx->amount.Set(1250);   // a quarter picture at full swing
  fx->speed.Set(78540);   // effect time pi / 2 after 0.2 s: sin = 1
  fx->speed.SetScale(0.0001f, 0.0f);
  MakeSlide(kBands, List(std::move(fx)));
  Frame(0.0f);
  const auto px = Frame(0.2f);
  EXPECT_EQ(BandRow(px, 24, kW), (std::vector<DWORD>{0x00FF00, 0x0000FF, 0xFFFFFF, 0xFFFFFF}));
}

TEST_F(ScreenEffectPixels, SceneTextureEffectSeesTheObjectsDrawnBeforeIt) {
  // The light effect (last in the list, drawn first) brightens the picture; the copy
  // after it asks for the picture drawn so far and shifts that.
  const Bands dim{{0xFF800000, 0xFF008000, 0xFF000080, 0xFF808080}};
  auto copy = std::make_unique<DS_BackgroundCopy>();
  copy->rectangle.extraA.SetRaw(16);
  copy->useSceneTexture.Set(1);
  auto light = std::make_unique<DS_LightFX>();
  MakeSlide(dim, List(std::move(copy), std::move(light)));
  const auto px = Frame(0.0f);
  const std::vector<DWORD> expected = {0x009A00, 0x00009A, 0x9A9A9A, 0x9A9A9A};
  const auto row = BandRow(px, 24, kW);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_TRUE(Near(row[i], expected[i], 2)) << i << ": " << std::hex << row[i];
}

TEST_F(ScreenEffectPixels, DeviceResetAfterAnEffectReadThePictureGivesTheSameFrame) {
  // The effect reads the scene target; once drawn it must not keep it past the frame,
  // or the reset is refused for a default-pool object still in use.
  auto copy = std::make_unique<DS_BackgroundCopy>();
  copy->rectangle.extraA.SetRaw(16);
  copy->useSceneTexture.Set(1);
  MakeSlide(kBands, List(std::move(copy)));
  const auto before = Frame(0.0f);
  slide_->OnDeviceLost();
  ASSERT_EQ(ResetWindowed(), D3D_OK);
  slide_->Activate();
  EXPECT_EQ(BandRow(Frame(0.0f), 24, kW), BandRow(before, 24, kW));
}

TEST_F(ScreenEffectPixels, MissingOrBrokenEffectLeavesThePicture) {
  Embed(FileKey{u"broken.fx", 1}, "sweffect 1\nparam float2\n");
  for (const FileKey& key : {FileKey{u"nowhere.dll", 4242}, FileKey{u"broken.fx", 1}}) {
    // Asking for the picture drawn so far must not take it away when nothing draws it back.
    for (int useSceneTexture : {0, 1}) {
      SCOPED_TRACE(useSceneTexture);
      auto fx = std::make_unique<DS_BackgroundCopy>();
      fx->rectangle.extraA.SetRaw(16);
      fx->effectFile.SetKeyRaw(key);
      fx->useSceneTexture.Set(useSceneTexture);
      MakeSlide(kBands, List(std::move(fx)));
      const auto px = Frame(0.0f);
      EXPECT_EQ(BandRow(px, 24, kW), (std::vector<DWORD>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
      EXPECT_FALSE(slide_->objects[0]->NeedsSceneTexture());
    }
  }
}

TEST_F(ScreenEffectPixels, EffectFileWithoutTheSelectedTechniqueLeavesThePicture) {
  // A document's own effect file may lack the technique the object's flag selects: the
  // object neither takes the picture drawn so far nor draws with another technique.
  struct Case {
    const char* missing;
    int useSceneTexture;
  };
  const Case cases[] = {{"MainFX", 1}, {"Main", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    auto fx = std::make_unique<DS_BackgroundCopy>();
    fx->rectangle.extraA.SetRaw(16);
    fx->effectFile.SetKeyRaw(EmbedOwnEffect(WithoutTechnique(ShippedEffect("background_copy.fx"), c.missing)));
    fx->useSceneTexture.Set(c.useSceneTexture);
    MaskLowerHalf(*fx);
    MakeSlide(kBands, List(std::move(fx)));
    const auto px = Frame(0.0f);
    EXPECT_EQ(BandRow(px, 6, kW), kPlain) << "where the mask hides the effect";
    EXPECT_EQ(BandRow(px, 42, kW), kPlain) << "where the mask shows the effect";
    EXPECT_FALSE(slide_->objects[0]->NeedsSceneTexture());
  }
}

TEST_F(ScreenEffectPixels, WritingKeepsTheMaskAsAnAlphaCopyUnderItsKey) {
  DS_LightFX fx;
  fx.mask = ComPtr<IDirect3DTexture9>(MakeTexture(8, 8, [](UINT x, UINT) { return x < 4 ? 0x00000000u : 0xFF000000u; }));
  DS_IOF_W w;
  fx.Write(w);
  const ComPtr<IDirect3DTexture9>& stored = manager_->GuidTexture(fx.maskKey);
  ASSERT_TRUE(stored);
  D3DSURFACE_DESC desc{};
  stored->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_A8);
  EXPECT_EQ(desc.Width, 512u);
  EXPECT_EQ(desc.Height, 512u);
  EXPECT_FALSE(manager_->maps().guidBlobs[fx.maskKey].data.empty());

  // Without a mask the entry is emptied.
  fx.mask.Reset();
  DS_IOF_W again;
  fx.Write(again);
  EXPECT_FALSE(manager_->GuidTexture(fx.maskKey));
}

}  // namespace
}  // namespace fxpixels
