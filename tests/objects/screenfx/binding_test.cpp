// Effect parameters as each screen effect sets them, the render object around an effect,
// and what clones share.
#include <cmath>
#include <functional>
#include <memory>

#include "document/DS_DocResManager.h"
#include "document/ValueNoise.h"
#include "objects/screenfx/DS_BackgroundCopy.h"
#include "objects/screenfx/DS_BrushObj.h"
#include "objects/screenfx/DS_LightFX.h"
#include "objects/screenfx/DS_MoveFX.h"
#include "objects/screenfx/DS_UnderwaterFX.h"
#include "objects/screenfx/DS_WavesFX.h"
#include "tests/objects/screenfx/fx_fixture.h"

namespace fxtest {
namespace {

// Gives fx a fresh recording effect and returns it (owned by fx).
RecordingEffect* Record(DS_FX_Constructor& fx) {
  auto* e = new RecordingEffect;
  fx.effect = EffectRef(e);
  return e;
}

void ExpectPair(const std::vector<float>& v, float x, float y, float tolerance = 1e-5f) {
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0], x, tolerance);
  EXPECT_NEAR(v[1], y, tolerance);
}

struct CommonCase {
  int useSceneTexture;
  unsigned scaleRaw;
  const char* technique;
  float scaleX, scaleY;
};

TEST(ScreenEffectBinding, CommonEndSetsTechniqueScaleMaskBackgroundThenDraws) {
  const CommonCase cases[] = {
      {0, 50, "Main", 1.3333334f, 1.0f},
      {1, 100, "MainFX", 0.6666667f, 0.5f},
      {2, 50, "MainFX", 1.3333334f, 1.0f},
      {-1, 50, "MainFX", 1.3333334f, 1.0f},
  };
  for (const CommonCase& c : cases) {
    SCOPED_TRACE(c.useSceneTexture);
    DS_LightFX fx;
    fx.useSceneTexture.Set(c.useSceneTexture);
    fx.scale.Set(c.scaleRaw);
    DS_BrushObj object(fx.Clone());  // no resource manager: no effect, no mask
    // Without an effect nothing would draw the picture back: the object never asks for it.
    EXPECT_FALSE(object.NeedsSceneTexture());
    RecordingEffect* e = Record(*object.fx);
    EXPECT_EQ(object.NeedsSceneTexture(), c.useSceneTexture != 0);
    ProbeLight light;
    object.Render(light);
    EXPECT_EQ(e->Technique(), c.technique);
    ExpectPair(e->Floats("Scale"), c.scaleX, c.scaleY);
    EXPECT_EQ(e->Texture("Mask"), nullptr);
    EXPECT_EQ(e->Texture("Background"), light.marker);
    EXPECT_EQ(e->Names(), (std::vector<std::string>{"multiplier", c.technique, "Scale", "Mask", "Background"}));
    ASSERT_EQ(light.draws.size(), 1u);
    EXPECT_EQ(light.draws[0].mesh, light.GetImageQuad());
    EXPECT_EQ(light.draws[0].effect, e);
  }
}

TEST(ScreenEffectBinding, APictureWithoutSizeCountsAsSquare) {
  // A light whose picture did not load: the scale and the under-water frequency stay
  // finite instead of 0 / 0.
  ProbeLight light;
  light.width = light.height = 0;
  DS_LightFX lightFx;
  RecordingEffect* e = Record(lightFx);
  lightFx.Apply(light);
  ExpectPair(e->Floats("Scale"), 1.0f, 1.0f);
  DS_UnderwaterFX water;
  RecordingEffect* w = Record(water);
  water.Apply(light);
  ExpectPair(w->Floats("frequency"), 1.0f / 0.101f, 1.0f / 0.101f, 1e-3f);
  ExpectPair(w->Floats("Scale"), 1.0f, 1.0f);
}

TEST(ScreenEffectBinding, BackgroundCopyOverAPictureWithoutSizeShiftsOnlyByTheFlips) {
  // A light whose picture did not load: the pixel shift has no picture to measure against
  // and counts as none, instead of a division by zero.
  ProbeLight light;
  light.width = light.height = 0;
  DS_BackgroundCopy fx;
  fx.rectangle.extraA.SetRaw(80);
  fx.rectangle.extraB.SetRaw(-60);
  fx.shiftY.SetRaw(1);
  RecordingEffect* e = Record(fx);
  fx.Apply(light);
  ExpectPair(e->Floats("offset"), 0.0f, 1.0f);
}

TEST(ScreenEffectBinding, WithoutAnEffectNothingIsDrawn) {
  std::vector<std::unique_ptr<DS_FX_Constructor>> all;
  all.push_back(std::make_unique<DS_BackgroundCopy>());
  all.push_back(std::make_unique<DS_WavesFX>());
  all.push_back(std::make_unique<DS_LightFX>());
  all.push_back(std::make_unique<DS_UnderwaterFX>());
  all.push_back(std::make_unique<DS_MoveFX>());
  ProbeLight light;
  for (auto& fx : all) {
    fx->Update(1.0f);
    fx->Apply(light);
  }
  EXPECT_TRUE(light.draws.empty());
}

TEST(ScreenEffectBinding, BackgroundCopyOffsetIsThePixelShiftPlusWholeFlips) {
  DS_BackgroundCopy fx;
  fx.rectangle.extraA.SetRaw(80);
  fx.rectangle.extraB.SetRaw(-60);
  fx.shiftY.SetRaw(1);
  RecordingEffect* e = Record(fx);
  ProbeLight light;
  fx.Apply(light);
  ExpectPair(e->Floats("offset"), 0.1f, 0.9f);
  EXPECT_EQ(fx.speed.scaled(), 0.0f);  // time stands still
}

struct WavesCase {
  unsigned angle;
  int mode;
  float dx, dy, nx, ny;
};

TEST(ScreenEffectBinding, WavesDirectionsFollowAngleAndModeThroughObservers) {
  const WavesCase cases[] = {
      {0, 0, -1, 0, 0, 1},
      {90, 0, 0, 1, 1, 0},
      {0, 1, -1, 0, -1, 0},  // mode 1: the normal equals the wave direction sent
      {90, 1, 0, 1, 0, 1},
  };
  for (const WavesCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " " << c.mode);
    DS_WavesFX fx;
    fx.angle.Set(c.angle);
    fx.mode.Set(c.mode);
    RecordingEffect* e = Record(fx);
    ProbeLight light;
    fx.Apply(light);
    ExpectPair(e->Floats("direction"), c.dx, c.dy);
    ExpectPair(e->Floats("direction_n"), c.nx, c.ny);
  }
}

TEST(ScreenEffectBinding, WavesFrequencyAmplitudeAndTime) {
  DS_WavesFX fx;
  RecordingEffect* e = Record(fx);
  ProbeLight light;
  fx.Update(0.1f);
  fx.Apply(light);
  const float t0 = e->Float("time");
  fx.Update(0.2f);
  fx.Apply(light);
  EXPECT_NEAR(e->Float("frequency"), 1.0f / 0.026f, 1e-3f);
  EXPECT_NEAR(e->Float("amplitude"), 0.0125f, 1e-7f);
  EXPECT_NEAR((e->Float("time") - t0) / 0.1f, 2.0f, 1e-3f);  // 2.0 per second at speed 25
}

TEST(ScreenEffectBinding, LightMultiplierByMode) {
  struct Case {
    int mode;
    float t;  // absolute time of one Update (effect time = 40 x min(t, 0.2))
    float expected;
  };
  const float noiseLevel = static_cast<float>((FractalNoise1D(8.0f * 10.0f, 75.0, 0.5, 2) + 1.0) * 0.5);
  const Case cases[] = {
      {0, 0.0f, 0.2f},
      {1, 0.0f, 0.0f},  // exactly one half is not above it
      {-3, 0.0f, 0.2f},
      {1, 0.2f, 0.4f},  // sin(1.6) > 0: full light
      {0, 0.2f, 0.4f * (std::sin(1.6f) + 1.0f) * 0.5f},
      {2, 0.2f, 0.4f * noiseLevel},
      {7, 0.2f, 0.4f * noiseLevel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.t);
    DS_LightFX fx;
    fx.mode.Set(c.mode);
    fx.Update(c.t);
    RecordingEffect* e = Record(fx);
    ProbeLight light;
    fx.Apply(light);
    EXPECT_NEAR(e->Float("multiplier"), c.expected, 1e-5f);
  }
}

TEST(ScreenEffectBinding, UnderwaterFrequencyIsAspectCorrected) {
  DS_UnderwaterFX fx;
  RecordingEffect* e = Record(fx);
  ProbeLight light;
  fx.Apply(light);
  ExpectPair(e->Floats("frequency"), (1.0f / 0.101f) * (800.0f / 600.0f), 1.0f / 0.101f, 1e-3f);
  EXPECT_NEAR(e->Float("amplitude"), 0.00625f, 1e-8f);
  EXPECT_EQ(e->Float("time"), 0.0f);
}

TEST(ScreenEffectBinding, MoveShiftsAlongItsDirectionBySineOrNoise) {
  DS_MoveFX fx;
  RecordingEffect* e = Record(fx);
  ProbeLight light;
  fx.Apply(light);
  ExpectPair(e->Floats("Direction"), 0.0f, 0.0f);  // nothing before the first Update

  fx.Update(0.2f);  // effect time 0.2 x 50 x 0.02 = 0.2
  fx.Apply(light);
  ExpectPair(e->Floats("Direction"), 0.01f * std::sin(0.2f), 0.0f, 1e-7f);

  fx.angle.Set(90);  // the observer turns the direction: y now
  fx.mode.Set(1);
  fx.Update(0.4f);
  fx.Apply(light);
  const float a = static_cast<float>(FractalNoise1D(0.4f * 50.0f, 75.0, 0.5, 1));
  ExpectPair(e->Floats("Direction"), 0.0f, -0.01f * a, 1e-7f);
}

TEST(ScreenEffectBinding, FirstUpdateAdvancesAtMostAFifthOfASecond) {
  DS_UnderwaterFX fx;
  fx.Update(1000.0f);
  EXPECT_FLOAT_EQ(fx.EffectTime(), 25.0f * 0.2f);
  fx.Update(1000.05f);
  EXPECT_NEAR(fx.EffectTime(), 25.0f * 0.25f, 2e-3f);
}

TEST(ScreenEffectBinding, ClonesRecomputeDirectionsThatReadingLeftAlone) {
  // Reading stores the angle without telling the observers; the clone that the render
  // object works on turns its direction from it.
  DS_WavesFX waves;
  waves.angle.SetRaw(90);
  EXPECT_NEAR(waves.direction.x, 1.0f, 1e-6f);
  auto clone = waves.Clone();
  auto* w = static_cast<DS_WavesFX*>(clone.get());
  EXPECT_NEAR(w->direction.x, 0.0f, 1e-6f);
  EXPECT_NEAR(w->direction.y, -1.0f, 1e-6f);
  // The clone's observers watch the clone's own angle only.
  waves.angle.Set(180);
  EXPECT_NEAR(w->direction.y, -1.0f, 1e-6f);
  w->angle.Set(0);
  EXPECT_NEAR(w->direction.x, 1.0f, 1e-6f);
}

class ScreenEffectObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    hooks_ = SetEffectHooks(RecordingHooks());
    CurrentResourceManager = &manager_;
  }
  void TearDown() override {
    CurrentResourceManager = nullptr;
    SetEffectHooks(hooks_);
  }
  const EffectHooks* hooks_ = nullptr;
  DS_DocResManager manager_;
};

TEST_F(ScreenEffectObjects, RenderObjectsShareEffectAndMaskButNotTheClock) {
  DS_WavesFX fx;
  // The effect link has data (any bytes make a recording effect).
  auto& records = manager_.maps().allRecords[fx.effectFile.GetKey()];
  records.emplace_back(77, u"common_res.dll");
  records.back().SetData(3, "abc");

  auto a = fx.CreateABObj();
  auto b = fx.CreateABObj();
  auto* fa = static_cast<DS_BrushObj*>(a.get())->fx;
  auto* fb = static_cast<DS_BrushObj*>(b.get())->fx;
  ASSERT_TRUE(fa->effect);
  EXPECT_EQ(fa->effect.Get(), fb->effect.Get());
  EXPECT_FALSE(fx.effect);  // the description itself is never bound
  EXPECT_EQ(fa->maskKey.id, fx.maskKey.id);
  EXPECT_EQ(manager_.maps().guidTextures.count(fx.maskKey), 1u);  // looked up: an empty entry
  EXPECT_FALSE(fa->mask);

  a->Update(0.1f);
  EXPECT_NE(fa->EffectTime(), fb->EffectTime());
  EXPECT_EQ(fb->EffectTime(), 0.0f);
}

TEST_F(ScreenEffectObjects, MissingEffectLeavesTheObjectInert) {
  DS_LightFX fx;
  fx.effectFile.SetKeyRaw(FileKey{u"nowhere.dll", 4242});
  auto object = fx.CreateABObj();
  auto* bound = static_cast<DS_BrushObj*>(object.get())->fx;
  EXPECT_FALSE(bound->effect);
  ProbeLight light;
  object->Update(0.5f);
  object->Render(light);
  EXPECT_TRUE(light.draws.empty());
}

TEST(ScreenEffectIdentity, RenewIdentityDropsTheMaskAndTakesAFreshKey) {
  DS_BackgroundCopy fx;
  const GuidKey before = fx.maskKey;
  fx.maskKey.isNew = false;
  fx.maskKey.name = u"painted";
  fx.RenewIdentity();
  EXPECT_NE(std::memcmp(&before.id, &fx.maskKey.id, sizeof(GUID)), 0);
  EXPECT_TRUE(fx.maskKey.isNew);
  EXPECT_TRUE(fx.maskKey.name.empty());
  EXPECT_FALSE(fx.mask);
}

}  // namespace
}  // namespace fxtest
