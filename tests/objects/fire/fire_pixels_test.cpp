// The fire on real pixels: drawn as a slide's object with the shipped fire effect, it
// lights only the area between its corners, and its noise scrolls over time; an effect
// file without one of its techniques leaves the picture as it is.
#include <gtest/gtest.h>

#include "objects/screenfx/DS_FireFX.h"
#include "tests/objects/screenfx/pixel_fixture.h"

namespace {

using fxpixels::Near;
using fxpixels::Rgb;

constexpr std::uint32_t kGrey = 0xFF202020;

class FirePixels : public fxpixels::EffectSlideTest {
 protected:
  void SetUp() override {
    EffectSlideTest::SetUp();
    if (!Opened()) return;
    Embed(FileKey{u"common_res.dll", 92}, fxpixels::ShippedEffect("fire.fx"));
  }

  DS_ImageFileLink Picture(const std::u16string& name, const scene_test::Bytes& tga) {
    DocResource record(name);
    record.SetData(tga.size(), tga.data());
    return manager_->AddImageResource(record);
  }

  // A fire over the left half of the 64 x 48 picture (v across, u down), white pattern,
  // noise of grey rows that change from row to row.
  std::unique_ptr<DS_FireFX> LeftHalfFire(unsigned densityRaw) {
    auto fx = std::make_unique<DS_FireFX>();
    fx->quad.corner0.SetRaw({0, 0, 0});
    fx->quad.corner1.SetRaw({32, 0, 0});
    fx->quad.corner2.SetRaw({0, 48, 0});
    fx->quad.corner3.SetRaw({32, 48, 0});
    fx->density.Set(densityRaw);
    fx->patternImage = Picture(u"pattern.tga", scene_test::SolidTga(8, 8, 0xFFFFFFFF));
    fx->noiseImage = Picture(u"noise.tga", scene_test::Tga(16, 16, [](int, int y) {
                               const std::uint32_t g = static_cast<std::uint32_t>((y * 97) % 256);
                               return 0xFF000000u | g << 16 | g << 8 | g;
                             }));
    return fx;
  }

  void MakeFireSlide(std::unique_ptr<DS_FireFX> fx) {
    std::vector<std::unique_ptr<DS_ABObj_Constructor>> list;
    list.push_back(std::move(fx));
    MakeSlide([](int, int) { return kGrey; }, std::move(list));
  }

  // The hot colour 0x00FFFF (red and green) at alpha 0.9 added over the grey on the left
  // half, the grey alone on the right.
  void ExpectFullHeatOnTheLeftHalf(const std::vector<DWORD>& px) const {
    for (UINT y = 4; y < kH; y += 8) {
      for (UINT x = 4; x < 28; x += 8)
        EXPECT_TRUE(Near(Rgb(At(px, x, y)), 0xFFFF20, 6)) << x << "," << y << ": " << std::hex << At(px, x, y);
      for (UINT x = 36; x < kW; x += 8)
        EXPECT_TRUE(Near(Rgb(At(px, x, y)), Rgb(kGrey), 2)) << x << "," << y << ": " << std::hex << At(px, x, y);
    }
  }

  int Differing(const std::vector<DWORD>& a, const std::vector<DWORD>& b, UINT x0, UINT x1) const {
    int n = 0;
    for (UINT y = 0; y < kH; ++y)
      for (UINT x = x0; x < x1; ++x)
        if (!Near(Rgb(At(a, x, y)), Rgb(At(b, x, y)), 6)) ++n;
    return n;
  }
};

TEST_F(FirePixels, FullHeatPaintsTheHotColourOnlyBetweenTheCorners) {
  if (!Opened()) GTEST_SKIP();
  MakeFireSlide(LeftHalfFire(200));  // density 1.0: every point at full heat
  const auto px = Frame(0.5f);
  ExpectFullHeatOnTheLeftHalf(px);
}

TEST_F(FirePixels, FlamesMoveOverTimeInsideTheArea) {
  if (!Opened()) GTEST_SKIP();
  MakeFireSlide(LeftHalfFire(100));  // density 0: the heat follows the noise
  const auto a = Frame(0.0f);
  const auto b = Frame(0.15f);
  const auto c = Frame(0.3f);
  EXPECT_GT(Differing(a, b, 0, 32), 100);
  EXPECT_GT(Differing(b, c, 0, 32), 100);
  EXPECT_EQ(Differing(a, c, 32, 64), 0);
  // The flames are neither blank nor saturated.
  EXPECT_GT(Differing(a, std::vector<DWORD>(a.size(), kGrey), 0, 32), 100);
}

TEST_F(FirePixels, CornersAllAtTheOriginDrawNothing) {
  if (!Opened()) GTEST_SKIP();
  auto fx = LeftHalfFire(200);
  for (auto* c : {&fx->quad.corner0, &fx->quad.corner1, &fx->quad.corner2, &fx->quad.corner3}) c->SetRaw({0, 0, 0});
  MakeFireSlide(std::move(fx));
  const auto px = Frame(0.5f);
  EXPECT_EQ(Differing(px, std::vector<DWORD>(px.size(), kGrey), 0, 64), 0);
}

TEST_F(FirePixels, FireReadingThePictureDrawsItBackUnderTheFlames) {
  if (!Opened()) GTEST_SKIP();
  auto fx = LeftHalfFire(200);  // density 1.0: every point at full heat
  fx->useSceneTexture.Set(1);   // the slide draws into its scene target for the fire
  MakeFireSlide(std::move(fx));
  const auto px = Frame(0.5f);
  ExpectFullHeatOnTheLeftHalf(px);
}

TEST_F(FirePixels, FireFileWithoutTheCopyTechniqueKeepsThePictureUnderTheFlames) {
  if (!Opened()) GTEST_SKIP();
  Embed(FileKey{u"common_res.dll", 92},
        fxpixels::WithoutTechnique(fxpixels::ShippedEffect("fire.fx"), DS_FireFX::kCopyTechnique));
  auto fx = LeftHalfFire(200);  // density 1.0: every point at full heat
  fx->useSceneTexture.Set(1);   // nothing could draw the picture back: the slide keeps it
  MakeFireSlide(std::move(fx));
  const auto px = Frame(0.5f);
  ExpectFullHeatOnTheLeftHalf(px);
  EXPECT_FALSE(slide_->objects[0]->NeedsSceneTexture());
}

TEST_F(FirePixels, FireFileWithoutTheFlamesTechniqueDrawsNoFlamesAndKeepsThePicture) {
  if (!Opened()) GTEST_SKIP();
  Embed(FileKey{u"common_res.dll", 92}, fxpixels::WithoutTechnique(fxpixels::ShippedEffect("fire.fx"), "Main"));
  for (int useSceneTexture : {0, 1}) {
    SCOPED_TRACE(useSceneTexture);
    auto fx = LeftHalfFire(200);  // density 1.0: every point at full heat
    fx->useSceneTexture.Set(useSceneTexture);
    std::vector<std::unique_ptr<DS_ABObj_Constructor>> list;
    list.push_back(std::move(fx));
    MakeSlide(fxpixels::kBands, std::move(list));
    const auto px = Frame(0.5f);
    for (UINT y = 4; y < kH; y += 8) EXPECT_EQ(fxpixels::BandRow(px, y, kW), fxpixels::kPlain) << "row " << y;
  }
}

TEST_F(FirePixels, DeviceResetWithTheFireReadingThePictureGivesTheSameFrame) {
  if (!Opened()) GTEST_SKIP();
  MakeSlide([](int, int) { return kGrey; }, {});
  const auto withoutFire = Frame(0.5f);
  auto fx = LeftHalfFire(100);
  fx->useSceneTexture.Set(1);  // the slide draws into its scene target for the fire
  MakeFireSlide(std::move(fx));
  const auto before = Frame(0.5f);
  // The frame is the slide with flames on its left half, not a blank one.
  EXPECT_EQ(Differing(before, withoutFire, 32, 64), 0);
  EXPECT_GT(Differing(before, withoutFire, 0, 32), 100);
  slide_->OnDeviceLost();
  ASSERT_EQ(ResetWindowed(), D3D_OK) << "no default-pool object may outlive the reset";
  slide_->Activate();
  EXPECT_EQ(Differing(before, Frame(0.5f), 0, 64), 0);
}

}  // namespace
