// The flame light's record in both versions through the light registry, and the
// distortion parameters it sets as time passes.
#include <gtest/gtest.h>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DocumentError.h"
#include "document/ObjectRegistries.h"
#include "document/ResourceBuffer.h"
#include "slides/DS_FlameLight.h"
#include "tests/objects/screenfx/fx_fixture.h"
#include "tests/support/record_round_trip.h"

namespace {

using recordtest::Bytes;
using recordtest::Written;

TEST(FlameRecord, VersionTwoCarriesEveryFieldAndTheWholeFire) {
  DS_FlameLight light;
  light.storedSwitch.Set(0);
  light.distortionOn.Set(0);
  light.storedValue.Set(9u);
  light.flameEffect.bumpImage.SetKeyRaw(FileKey{u"bump.png", 3});
  light.flameEffect.effectFile.SetKeyRaw(FileKey{u"fx.dll", 64});
  light.flameEffect.scroll.Set(70);
  light.flameEffect.strength.Set(30);
  light.flameEffect.bumpScale.Set(10);
  light.fireFX.speed.Set(60);
  light.fireFX.color1.Set(0x102030);
  light.fireFX.patternImage.SetKeyRaw(FileKey{u"p.png", 1});
  light.imageLink.SetKeyRaw(FileKey{u"hearth.jpg", 12});
  // The camera's zoom is checked only through the rewritten bytes at the end of the test.
  light.camera.zoom.SetRaw(140);
  const Bytes bytes = Written(light);

  // left starts at 99, so reading back 0 proves the reader wrote it and consumed every byte.
  std::size_t left = 99;
  auto read = recordtest::ReadLightBack(bytes, &left);
  ASSERT_NE(dynamic_cast<DS_FlameLight*>(read.get()), nullptr);
  EXPECT_EQ(left, 0u);
  const auto& f = static_cast<DS_FlameLight&>(*read);
  EXPECT_EQ(f.storedSwitch.Get(), 0);
  EXPECT_EQ(f.distortionOn.Get(), 0);
  EXPECT_EQ(f.storedValue.Get(), 9u);
  EXPECT_EQ(f.flameEffect.bumpImage.GetKey(), (FileKey{u"bump.png", 3}));
  EXPECT_EQ(f.flameEffect.effectFile.GetKey(), (FileKey{u"fx.dll", 64}));
  // Raw values read back scaled: scroll 70 gives 0.07, strength 30 gives 0.06 and the fire's speed
  // 60 gives 1.2.
  EXPECT_FLOAT_EQ(f.flameEffect.scroll.scaled(), 0.07f);
  EXPECT_FLOAT_EQ(f.flameEffect.strength.scaled(), 0.06f);
  EXPECT_FLOAT_EQ(f.flameEffect.bumpScale.scaled(), 1.0f - 0.09f);
  EXPECT_FLOAT_EQ(f.fireFX.speed.scaled(), 1.2f);
  EXPECT_EQ(f.fireFX.color1.Get(), 0x102030u);
  EXPECT_EQ(f.fireFX.patternImage.GetKey(), (FileKey{u"p.png", 1}));
  EXPECT_EQ(f.imageLink.GetKey(), (FileKey{u"hearth.jpg", 12}));
  EXPECT_FALSE(f.DistortionOn());
  EXPECT_EQ(Written(*read), bytes);

  // Every shorter cut of the record must raise DocumentError through the same registry read.
  recordtest::ExpectEveryCutIsADocumentError(bytes, [&](const Bytes& cut) { return recordtest::ReadLightBack(cut, &left); });
}

TEST(FlameRecord, VersionOneTakesTheFireSpeedAndDropsTwoLinks) {
  DS_IOF_W w;
  w.WriteString(u"DS_FlameLight");
  w.WriteInt(1);
  w.WriteULong(1);
  w.WriteULong(1);
  w.WriteUInt(4);
  w.WriteUInt(80);  // the fire's speed
  DS_FileLink3::Write(w, DS_FileLink3(FileKey{u"bump.png", 2}));
  DS_FileLink3::Write(w, DS_FileLink3(FileKey{u"common_res.dll", 63}));
  w.WriteUInt(50);
  w.WriteUInt(25);
  w.WriteUInt(88);
  // The reader consumes these two links, but the light keeps neither: the fire's pattern and noise
  // keys still hold their defaults afterwards.
  DS_FileLink3::Write(w, DS_FileLink3(FileKey{u"dropped.png", 5}));
  DS_FileLink3::Write(w, DS_FileLink3(FileKey{u"dropped.png", 6}));
  DS_2D_Light base;
  base.imageLink.SetKeyRaw(FileKey{u"hearth.jpg", 12});
  // The base light's record follows, carrying the image link that the read light must report.
  base.Write(w);

  std::size_t left = 99;
  auto read = recordtest::ReadLightBack(w.bytes(), &left);
  ASSERT_NE(dynamic_cast<DS_FlameLight*>(read.get()), nullptr);
  EXPECT_EQ(left, 0u);
  const auto& f = static_cast<DS_FlameLight&>(*read);
  EXPECT_EQ(f.storedValue.Get(), 4u);
  EXPECT_EQ(f.flameEffect.bumpImage.GetKey(), (FileKey{u"bump.png", 2}));
  // Raw 80 gives 1.6, on the same raw / 50 scale as in the version-two test.
  EXPECT_FLOAT_EQ(f.fireFX.speed.scaled(), 1.6f);
  // The fire keeps the light's defaults for everything else.
  EXPECT_EQ(f.fireFX.patternImage.GetKey(), (FileKey{u"common_res.dll", 7}));
  EXPECT_EQ(f.fireFX.noiseImage.GetKey(), (FileKey{u"common_res.dll", 8}));
  EXPECT_EQ(f.fireFX.color1.Get(), 0x00FFFFu);
  EXPECT_FLOAT_EQ(f.fireFX.brightness.scaled(), 0.3f);
  EXPECT_EQ(f.imageLink.GetKey(), (FileKey{u"hearth.jpg", 12}));
}

TEST(FlameDistortion, DefaultsAndAScrollOfAFiftiethPerSecondClampedPerFrame) {
  DS_FlameLight light;
  EXPECT_FLOAT_EQ(light.flameEffect.aspect, 1.0f);
  auto* e = new fxtest::RecordingEffect;
  light.flameEffect.effect = EffectRef(e);
  // SetSize 64 x 48 makes the aspect 0.75, which is why bump_scale's second value is the first
  // times 0.75.
  light.flameEffect.SetSize(64.0f, 48.0f);  // no quad yet: only the aspect follows
  // The offset moves 0.05 per second of frame time, with each frame capped at 0.2 s: 0.1 s adds
  // 0.005, and the jump from 0.2 to 5.0 adds only 0.2 x 0.05 = 0.01, giving 0.02.
  const std::pair<float, float> steps[] = {{0.0f, 0.0f}, {0.1f, 0.005f}, {0.2f, 0.01f}, {5.0f, 0.02f}, {5.1f, 0.025f}};
  for (const auto& [t, p] : steps) {
    SCOPED_TRACE(t);
    light.Animate(t);
    EXPECT_FLOAT_EQ(e->Float("stenght"), 0.0025f);
    const auto offset = e->Floats("Offset");
    ASSERT_EQ(offset.size(), 2u);
    EXPECT_NEAR(offset[0], p, 1e-6f);
    EXPECT_NEAR(offset[1], -p, 1e-6f);
    const auto scale = e->Floats("bump_scale");
    ASSERT_EQ(scale.size(), 2u);
    EXPECT_NEAR(scale[0], 0.208f, 1e-6f);
    EXPECT_NEAR(scale[1], 0.208f * 0.75f, 1e-6f);
  }
  // The fire's clock runs with the light.
  EXPECT_GT(light.fireFX.EffectTime(), 0.0f);
}

// Values 2 and -1 count as on just as 1 does; only 0 stops the light needing the scene picture.
TEST(FlameDistortion, AnyNonZeroSwitchAsksForThePicture) {
  DS_FlameLight light;
  for (const auto& [value, asks] : {std::pair{0, false}, {1, true}, {2, true}, {-1, true}}) {
    light.distortionOn.Set(value);
    EXPECT_EQ(light.NeedsSceneTexture(), asks) << value;
  }
}

}  // namespace
