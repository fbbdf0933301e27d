// The under-water light: its record (both versions, through the light registry), and on
// real pixels the finished picture drawn through its wobble, with and without objects
// that need the picture and without an effect.
#include <gtest/gtest.h>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DocumentError.h"
#include "document/ObjectRegistries.h"
#include "document/ResourceBuffer.h"
#include "objects/screenfx/DS_BackgroundCopy.h"
#include "slides/FakeUndervater.h"
#include "tests/objects/screenfx/pixel_fixture.h"
#include "tests/support/record_round_trip.h"

namespace {

using recordtest::Bytes;
using recordtest::Written;

TEST(UnderwaterRecord, VersionOneHalvesTheStoredSpeed) {
  const std::pair<unsigned, unsigned> cases[] = {{50, 25}, {1, 0}, {0, 0}, {0xFFFFFFFFu, 0x7FFFFFFFu}};
  for (const auto& [stored, raw] : cases) {
    SCOPED_TRACE(stored);
    DS_IOF_W w;
    w.WriteString(u"FakeUndervater");
    w.WriteInt(1);
    w.WriteUInt(stored);
    DS_2D_Light base;
    base.imageLink.SetKeyRaw(FileKey{u"sea.png", 77});
    base.Write(w);
    std::size_t left = 99;
    auto light = recordtest::ReadLightBack(w.bytes(), &left);
    ASSERT_NE(dynamic_cast<FakeUndervater*>(light.get()), nullptr);
    EXPECT_EQ(left, 0u);
    const auto& u = static_cast<FakeUndervater&>(*light);
    EXPECT_EQ(u.underwater.speed.Get(), raw);
    EXPECT_FLOAT_EQ(u.underwater.speed.scaled(), static_cast<float>(raw));
    EXPECT_EQ(u.imageLink.GetKey(), (FileKey{u"sea.png", 77}));
  }
}

TEST(UnderwaterRecord, VersionTwoCarriesTheWholeEffect) {
  FakeUndervater light;
  light.imageLink.SetKeyRaw(FileKey{u"reef.jpg", 5});
  light.camera.zoom.SetRaw(150);
  light.underwater.amplitude.Set(90);
  light.underwater.frequency.Set(7);
  light.underwater.speed.Set(60);
  light.underwater.useSceneTexture.Set(1);
  const Bytes bytes = Written(light);
  std::size_t left = 99;
  auto read = recordtest::ReadLightBack(bytes, &left);
  ASSERT_NE(dynamic_cast<FakeUndervater*>(read.get()), nullptr);
  EXPECT_EQ(left, 0u);
  const auto& u = static_cast<FakeUndervater&>(*read).underwater;
  EXPECT_FLOAT_EQ(u.amplitude.scaled(), 90 * 0.000125f);
  EXPECT_FLOAT_EQ(u.frequency.scaled(), 0.001f + 7 * 0.002f);
  EXPECT_FLOAT_EQ(u.speed.scaled(), 60.0f);
  EXPECT_EQ(Written(*read), bytes);

  recordtest::ExpectEveryCutIsADocumentError(bytes, [&](const Bytes& cut) { return recordtest::ReadLightBack(cut, &left); });
}

class UnderwaterPixels : public fxpixels::EffectSlideTest {
 protected:
  // Four quadrants: red, green (top); blue, white (bottom).
  static std::uint32_t Quadrants(int x, int y) {
    static constexpr std::uint32_t c[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    return c[(y < 24 ? 0 : 2) + (x < 32 ? 0 : 1)];
  }
  FakeUndervater* MakeLight(unsigned amplitudeRaw) {
    auto* light = new FakeUndervater;
    light->underwater.amplitude.Set(amplitudeRaw);
    return light;
  }
  // Whole frame compared with the picture, away from the quadrant edges.
  void ExpectPicture(const std::vector<DWORD>& px, int tolerance = 3) {
    for (UINT y = 4; y < kH; y += 8) {
      for (UINT x = 4; x < kW; x += 8) {
        if (x % 32 > 2 && x % 32 < 30 && y % 24 > 2 && y % 24 < 22) {
          EXPECT_TRUE(fxpixels::Near(fxpixels::Rgb(At(px, x, y)), Quadrants(int(x), int(y)) & 0xFFFFFF, tolerance))
              << x << "," << y << ": " << std::hex << At(px, x, y);
        }
      }
    }
  }
};

TEST_F(UnderwaterPixels, StillWaterShowsTheFinishedPicture) {
  MakeSlide(Quadrants, {}, MakeLight(0));
  ExpectPicture(Frame(0.0f));
}

TEST_F(UnderwaterPixels, MovingWaterWaversOverTime) {
  MakeSlide(Quadrants, {}, MakeLight(800));  // amplitude 0.1 of the picture
  const auto a = Frame(0.1f);
  const auto b = Frame(0.2f);
  int differ = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!fxpixels::Near(fxpixels::Rgb(a[i]), fxpixels::Rgb(b[i]), 8)) ++differ;
  EXPECT_GT(differ, 64);
  // The middle of each quadrant stays its colour: a wobble, not a blur or a blank.
  EXPECT_TRUE(fxpixels::Near(fxpixels::Rgb(At(b, 16, 12)), 0xFF0000, 3)) << std::hex << At(b, 16, 12);
  EXPECT_TRUE(fxpixels::Near(fxpixels::Rgb(At(b, 48, 36)), 0xFFFFFF, 3)) << std::hex << At(b, 48, 36);
}

TEST_F(UnderwaterPixels, ObjectsThatNeedThePictureDrawBeforeTheWater) {
  // A copy shifted by half the picture, drawn from the picture drawn so far.
  auto copy = std::make_unique<DS_BackgroundCopy>();
  copy->rectangle.extraB.SetRaw(24);
  copy->useSceneTexture.Set(1);
  std::vector<std::unique_ptr<DS_ABObj_Constructor>> list;
  list.push_back(std::move(copy));
  MakeSlide(Quadrants, std::move(list), MakeLight(0));
  const auto px = Frame(0.0f);
  // Top rows now show the bottom quadrants; the bottom rows the mirrored bottom.
  EXPECT_TRUE(fxpixels::Near(fxpixels::Rgb(At(px, 16, 12)), 0x0000FF, 3)) << std::hex << At(px, 16, 12);
  EXPECT_TRUE(fxpixels::Near(fxpixels::Rgb(At(px, 48, 12)), 0xFFFFFF, 3)) << std::hex << At(px, 48, 12);
  EXPECT_TRUE(fxpixels::Near(fxpixels::Rgb(At(px, 16, 36)), 0x0000FF, 3)) << std::hex << At(px, 16, 36);
}

TEST_F(UnderwaterPixels, DeviceResetAfterTheWaterDrewGivesTheSameFrame) {
  MakeSlide(Quadrants, {}, MakeLight(0));
  ExpectPicture(Frame(0.0f));
  slide_->OnDeviceLost();
  ASSERT_EQ(ResetWindowed(), D3D_OK) << "the finished picture may not outlive the reset";
  slide_->Activate();
  ExpectPicture(Frame(0.0f));
}

TEST_F(UnderwaterPixels, WithoutAnEffectThePictureIsShownAsItIs) {
  auto* light = MakeLight(800);
  light->underwater.effectFile.SetKeyRaw(FileKey{u"nowhere.dll", 4242});
  MakeSlide(Quadrants, {}, light);
  ASSERT_FALSE(light->underwater.effect);
  ExpectPicture(Frame(0.3f));
}

}  // namespace
