// The flame light on real pixels through a slide: the finished picture through the
// shipped distortion effect, still with a flat bump map and shimmering with a noisy one,
// plain with the distortion off or its effect or technique missing, and the same after a
// device reset.
#include <gtest/gtest.h>

#include "objects/screenfx/DS_BackgroundCopy.h"
#include "slides/DS_FlameLight.h"
#include "tests/objects/screenfx/pixel_fixture.h"

namespace {

using fxpixels::Near;
using fxpixels::Rgb;

class FlamePixels : public fxpixels::EffectSlideTest {
 protected:
  void SetUp() override {
    EffectSlideTest::SetUp();
    if (!Opened()) return;
    Embed(FileKey{u"common_res.dll", 63}, fxpixels::ShippedEffect("flame.fx"));
  }

  // Four quadrants: red, green (top); blue, white (bottom).
  static std::uint32_t Quadrants(int x, int y) {
    static constexpr std::uint32_t c[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    return c[(y < 24 ? 0 : 2) + (x < 32 ? 0 : 1)];
  }

  // A flame light whose bump picture is flat (no displacement) or a noise of signed
  // offsets; strength raw s (displacement s x 0.0001 of the picture).
  DS_FlameLight* MakeLight(bool noisy, unsigned strengthRaw) {
    auto* light = new DS_FlameLight;
    const scene_test::Bytes bump =
        noisy ? scene_test::Tga(16, 16, [](int x, int y) {
                  std::uint32_t s = static_cast<std::uint32_t>(x * 7919 + y * 104729) * 2654435761u;
                  return 0xFF000000u | ((s >> 8) & 0xFFFF00u);
                })
              : scene_test::SolidTga(4, 4, 0xFF808000);
    DocResource record(u"bump.tga");
    record.SetData(bump.size(), bump.data());
    light->flameEffect.bumpImage = manager_->AddImageResource(record);
    light->flameEffect.strength.Set(strengthRaw);
    light->flameEffect.scroll.Set(1250);  // a quarter of the bump map per 0.2 s frame
    return light;
  }

  DS_FlameLight& Light() { return static_cast<DS_FlameLight&>(*slide_->light); }

  void ExpectPicture(const std::vector<DWORD>& px, int tolerance = 4) {
    for (UINT y = 4; y < kH; y += 8)
      for (UINT x = 4; x < kW; x += 8) {
        if (x % 32 > 2 && x % 32 < 30 && y % 24 > 2 && y % 24 < 22) {
          EXPECT_TRUE(Near(Rgb(At(px, x, y)), Quadrants(int(x), int(y)) & 0xFFFFFF, tolerance))
              << x << "," << y << ": " << std::hex << At(px, x, y);
        }
      }
  }

  int Differing(const std::vector<DWORD>& a, const std::vector<DWORD>& b) const {
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!Near(Rgb(a[i]), Rgb(b[i]), 8)) ++n;
    return n;
  }
};

TEST_F(FlamePixels, FlatBumpMapShowsTheFinishedPicture) {
  if (!Opened()) GTEST_SKIP();
  MakeSlide(Quadrants, {}, MakeLight(false, 1000));
  ASSERT_TRUE(Light().DistortionOn());
  EXPECT_FLOAT_EQ(Light().flameEffect.aspect, 0.75f);
  ExpectPicture(Frame(0.2f));
}

TEST_F(FlamePixels, NoisyBumpMapShimmersOverTime) {
  if (!Opened()) GTEST_SKIP();
  MakeSlide(Quadrants, {}, MakeLight(true, 1000));  // up to 0.1 of the picture
  const auto a = Frame(0.2f);
  const auto b = Frame(0.4f);
  EXPECT_GT(Differing(a, b), 64);
  // The middle of each quadrant keeps its colour: a shimmer, not a blur or a blank.
  for (const auto& [x, y] : {std::pair{16u, 12u}, {48u, 12u}, {16u, 36u}, {48u, 36u}})
    EXPECT_TRUE(Near(Rgb(At(b, x, y)), Quadrants(int(x), int(y)) & 0xFFFFFF, 4))
        << x << "," << y << ": " << std::hex << At(b, x, y);
}

TEST_F(FlamePixels, ObjectsThatNeedThePictureDrawBeforeTheShimmer) {
  if (!Opened()) GTEST_SKIP();
  auto copy = std::make_unique<DS_BackgroundCopy>();
  copy->rectangle.extraB.SetRaw(24);  // a copy shifted by half the picture
  copy->useSceneTexture.Set(1);
  std::vector<std::unique_ptr<DS_ABObj_Constructor>> list;
  list.push_back(std::move(copy));
  MakeSlide(Quadrants, std::move(list), MakeLight(false, 1000));
  const auto px = Frame(0.2f);
  EXPECT_TRUE(Near(Rgb(At(px, 16, 12)), 0x0000FF, 4)) << std::hex << At(px, 16, 12);
  EXPECT_TRUE(Near(Rgb(At(px, 48, 12)), 0xFFFFFF, 4)) << std::hex << At(px, 48, 12);
}

TEST_F(FlamePixels, SwitchedOffOrWithoutItsEffectOrTechniqueThePictureIsPlain) {
  if (!Opened()) GTEST_SKIP();
  enum Why { kSwitchedOff, kNoEffect, kNoTechnique };
  for (Why why : {kSwitchedOff, kNoEffect, kNoTechnique}) {
    SCOPED_TRACE(why);
    DS_FlameLight* light = MakeLight(true, 5000);  // would tear the picture apart
    if (why == kNoEffect) {
      light->flameEffect.effectFile.SetKeyRaw(FileKey{u"nowhere.dll", 4242});
    } else if (why == kNoTechnique) {
      // A document's own copy whose distortion goes by another name: the same shader, but
      // not the technique the light draws with.
      std::string text = fxpixels::ShippedEffect("flame.fx");
      const std::string name = "technique BumpmapDistortLow2\n";
      const std::size_t at = text.find(name);
      ASSERT_NE(at, std::string::npos);
      text.replace(at, name.size(), "technique BumpmapDistortHigh\n");
      light->flameEffect.effectFile.SetKeyRaw(EmbedOwnEffect(text));
    } else {
      light->distortionOn.Set(0);
    }
    MakeSlide(Quadrants, {}, light);
    EXPECT_FALSE(Light().DistortionOn());
    EXPECT_FALSE(Light().NeedsSceneTexture());
    ExpectPicture(Frame(0.2f), 1);
  }
}

TEST_F(FlamePixels, FitModePlacesThePictureBetweenBlackBars) {
  if (!Opened()) GTEST_SKIP();
  MakeSlide(Quadrants, {}, MakeLight(false, 1000));
  // A 64 x 24 picture of four quadrants fitted to the 64 x 48 back buffer (rows 12 to 36).
  const auto wide = scene_test::Tga(64, 24, [](int x, int y) { return Quadrants(x, y * 2); });
  DocResource record(u"wide.tga");
  record.SetData(wide.size(), wide.data());
  Light().imageLink = manager_->AddImageResource(record);
  Light().ReloadImage();
  EXPECT_FLOAT_EQ(Light().flameEffect.aspect, 0.375f);
  slide_->SetViewSize(64, 48);
  slide_->SetLayoutMode(kPicFit);
  slide_->Activate();
  const auto px = Frame(0.2f);
  const struct {
    UINT x, y;
    std::uint32_t rgb;
  } want[] = {{16, 15, 0xFF0000}, {48, 15, 0x00FF00}, {16, 33, 0x0000FF}, {48, 33, 0xFFFFFF},
              {16, 4, 0x000000}, {48, 44, 0x000000}};
  for (const auto& w : want)
    EXPECT_TRUE(Near(Rgb(At(px, w.x, w.y)), w.rgb, 4)) << w.x << "," << w.y << ": " << std::hex << At(px, w.x, w.y);
}

TEST_F(FlamePixels, DeviceResetGivesTheSameShimmer) {
  if (!Opened()) GTEST_SKIP();
  MakeSlide(Quadrants, {}, MakeLight(true, 1000));
  const auto before = Frame(0.2f);
  slide_->OnDeviceLost();
  ASSERT_EQ(ResetWindowed(), D3D_OK) << "no default-pool object may outlive the reset";
  slide_->Activate();
  // Time stands still, so the bump map has not moved.
  EXPECT_EQ(Differing(before, Frame(0.2f)), 0);
}

}  // namespace
