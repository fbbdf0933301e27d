// The discharge's glow on real pixels: the bolt's segments gathered into the glow map,
// the map laid over the slide's picture by the screen or normal composite with the blend
// colour and strength, the sprites on top; a missing effect, technique or glow map; and
// the glow map across a device reset.
#include <memory>

#include "objects/pictures/DS_DischargeFXConstructor.h"
#include "objects/pictures/DS_GlowingObj.h"
#include "tests/objects/screenfx/pixel_fixture.h"

namespace glow {
namespace {

using fxpixels::EffectSlideTest;
using render_test::Near;
using render_test::Rgb;

constexpr DWORD kBackground = 0xFF202020;

class GlowPixels : public EffectSlideTest {
 protected:
  void SetUp() override {
    EffectSlideTest::SetUp();
    if (!Opened()) return;
    Embed(FileKey{u"common_res.dll", DS_DischargeFXConstructor::kEffectId},
          fxpixels::ShippedEffect("discharge_glow.fx"));
  }

  // A w x h texture of one colour under the picture key.
  void Picture(const FileKey& key, DWORD colour) {
    IDirect3DTexture9* t = MakeTexture(8, 8, [colour](UINT, UINT) { return colour; });
    TextureSet& set = manager_->maps().textureSets[key];
    set.frames.assign(1, ComPtr<IDirect3DTexture9>(t));
    set.width = set.height = 8;
  }

  // A straight bolt across the middle of the 64 x 48 picture, 8 pixels thick, from x 8
  // to x 56; its sprites show spriteColour and its glow map is made from a white halo.
  std::unique_ptr<DS_DischargeFXConstructor> Bolt(DWORD spriteColour) {
    auto d = std::make_unique<DS_DischargeFXConstructor>();
    d->start.SetRaw(D3DXVECTOR3(8, 24, 0));
    d->end.SetRaw(D3DXVECTOR3(56, 24, 0));
    d->jitter.Set(0);
    d->count.SetRaw(4);
    d->size.SetRaw(8);
    d->secondPicture.SetKeyRaw(FileKey{u"halo.png", 5});
    Picture(d->secondPicture.GetKey(), 0xFFFFFFFF);
    Picture(FileKey{u"common_res.dll", DS_DischargeFXConstructor::kSharpBoltId}, spriteColour);
    return d;
  }

  void Show(std::unique_ptr<DS_DischargeFXConstructor> d) {
    std::vector<std::unique_ptr<DS_ABObj_Constructor>> list;
    list.push_back(std::move(d));
    MakeSlide([](int, int) { return kBackground; }, std::move(list));
  }

  DS_GlowingObj& Object() { return static_cast<DS_GlowingObj&>(*slide_->objects[0]); }
};

TEST_F(GlowPixels, GlowCompositeOverThePicture) {
  struct Case {
    const char* name;
    int blendMode;
    unsigned strength;
    DWORD band;  // in the bolt, where the transparent sprites leave the composite
  };
  // Glow map (0.8, 1, 1) x blend colour (0, 0.6, 1) over the picture's 0x20 grey.
  const Case cases[] = {
      {"screen", 1, 100, 0x20A6FF},  // 1 - (1 - 0.125)(1 - glow)
      {"screen at half strength", 1, 50, 0x20638F},
      {"normal", 0, 100, 0x0099FF},  // the tinted map replaces the picture
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = Bolt(0x00FFFFFF);
    d->blendMode.SetRaw(c.blendMode);
    d->strength.Set(c.strength);
    Show(std::move(d));
    const auto px = Frame(0.05f);
    for (UINT x : {16u, 32u, 48u}) {
      EXPECT_TRUE(Near(Rgb(At(px, x, 24)), c.band, 4)) << x << ": " << std::hex << At(px, x, 24);
    }
    for (auto [x, y] : {std::pair{32u, 8u}, std::pair{32u, 40u}, std::pair{3u, 24u}, std::pair{61u, 24u}}) {
      EXPECT_TRUE(Near(Rgb(At(px, x, y)), Rgb(kBackground), 2))
          << "outside the bolt at " << x << "," << y << ": " << std::hex << At(px, x, y);
    }
  }
}

TEST_F(GlowPixels, SpritesAreDrawnOverTheGlow) {
  Show(Bolt(0xFFFFFFFF));
  const auto px = Frame(0.05f);
  // Opaque white sprites tinted by the particle colour (red 0xCC in its low byte).
  EXPECT_TRUE(Near(Rgb(At(px, 32, 24)), 0xCCFFFF, 3)) << std::hex << At(px, 32, 24);
  EXPECT_TRUE(Near(Rgb(At(px, 32, 8)), Rgb(kBackground), 2));
}

TEST_F(GlowPixels, WithoutAnEffectThePictureStays) {
  auto d = Bolt(0xFFFFFFFF);
  d->effectFile.SetKeyRaw(FileKey{u"missing.fx", 1});
  Show(std::move(d));
  const auto px = Frame(0.05f);
  EXPECT_TRUE(Near(Rgb(At(px, 32, 24)), Rgb(kBackground), 2)) << std::hex << At(px, 32, 24);
}

// A document's own copy of the effect may lack a technique the glow needs. The pass that
// needs it is left out: nothing is drawn with the technique another pass left behind, and
// without the composite the object neither makes a glow map nor takes the picture it
// could not draw back.
TEST_F(GlowPixels, EffectFileWithoutATechniqueLeavesOutThatPassOnly) {
  struct Case {
    const char* missing;
    int blendMode;
    DWORD band;  // in the bolt
    bool takesPicture;  // and makes the glow map
  };
  const Case cases[] = {
      // No glow: only the opaque white sprites, tinted by the particle colour.
      {"Blend_Normal", 0, 0xCCFFFF, false},
      {"Blend_Screen", 1, 0xCCFFFF, false},
      {"Blend_Max", 1, 0xCCFFFF, false},
      // No sprites: the screen composite of the glow alone.
      {"Common", 1, 0x20A6FF, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    auto d = Bolt(0xFFFFFFFF);
    d->effectFile.SetKeyRaw(
        EmbedOwnEffect(fxpixels::WithoutTechnique(fxpixels::ShippedEffect("discharge_glow.fx"), c.missing)));
    d->blendMode.SetRaw(c.blendMode);
    d->strength.Set(100);
    Show(std::move(d));
    EXPECT_EQ(Object().NeedsSceneTexture(), c.takesPicture);
    // A few frames: a pass drawn with a left-over technique feeds on what it drew before.
    std::vector<DWORD> px;
    for (float t : {0.05f, 0.1f, 0.15f}) px = Frame(t);
    EXPECT_EQ(Object().glowTarget.GetCurrent() != nullptr, c.takesPicture);
    for (UINT x : {16u, 32u, 48u})
      EXPECT_TRUE(Near(Rgb(At(px, x, 24)), c.band, 4)) << x << ": " << std::hex << At(px, x, 24);
    for (auto [x, y] : {std::pair{32u, 8u}, std::pair{32u, 40u}, std::pair{3u, 24u}, std::pair{61u, 24u},
                        std::pair{3u, 3u}, std::pair{60u, 44u}})
      EXPECT_TRUE(Near(Rgb(At(px, x, y)), Rgb(kBackground), 2))
          << "outside the bolt at " << x << "," << y << ": " << std::hex << At(px, x, y);
  }
}

// The glow needs its map; the sprites do not.
TEST_F(GlowPixels, WithoutAGlowMapTheSpritesAloneAreDrawnOverThePicture) {
  Show(Bolt(0xFFFFFFFF));
  // The device can make no more render targets: the map is lost and cannot be made again.
  gl_->FailRenderTargets(true);
  Object().glowTarget.ReleaseTargets();
  const auto px = Frame(0.05f);
  EXPECT_EQ(Object().glowTarget.GetCurrent(), nullptr);
  EXPECT_FALSE(Object().NeedsSceneTexture());
  gl_->FailRenderTargets(false);
  // Opaque white sprites tinted by the particle colour, and the picture around them.
  for (UINT x : {16u, 32u, 48u})
    EXPECT_TRUE(Near(Rgb(At(px, x, 24)), 0xCCFFFF, 3)) << x << ": " << std::hex << At(px, x, 24);
  for (auto [x, y] : {std::pair{32u, 8u}, std::pair{32u, 40u}, std::pair{3u, 24u}, std::pair{3u, 40u}})
    EXPECT_TRUE(Near(Rgb(At(px, x, y)), Rgb(kBackground), 2)) << x << "," << y << ": " << std::hex << At(px, x, y);
}

TEST_F(GlowPixels, GlowMapIsLetGoForADeviceResetAndMadeAgain) {
  Show(Bolt(0x00FFFFFF));
  const auto before = Frame(0.05f);
  ASSERT_NE(Object().glowTarget.GetCurrent(), nullptr);
  slide_->OnDeviceLost();
  EXPECT_EQ(Object().glowTarget.GetCurrent(), nullptr);
  ASSERT_EQ(ResetWindowed(), D3D_OK) << "a default-pool object outlived the loss";
  slide_->Activate();
  const auto after = Frame(0.05f);
  EXPECT_NE(Object().glowTarget.GetCurrent(), nullptr);
  for (UINT x : {16u, 32u}) {
    EXPECT_TRUE(Near(Rgb(At(after, x, 24)), Rgb(At(before, x, 24)), 2)) << std::hex << At(after, x, 24);
  }
}

}  // namespace
}  // namespace glow
