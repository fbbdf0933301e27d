// Water effect: its record, the parameters the effect gets (defaults, the flow directions
// from the angle, the turning bump transform, the colour, a zero pFactor) and what a
// clone takes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DocumentError.h"
#include "document/ObjectRegistries.h"
#include "document/ResourceBuffer.h"
#include "objects/screenfx/DS_BrushObj.h"
#include "objects/screenfx/DS_WaterFX.h"
#include "tests/objects/screenfx/fx_fixture.h"
#include "tests/support/record_round_trip.h"

namespace fxtest {
namespace {

using recordtest::Bytes;
using recordtest::ReadObjectBack;
using recordtest::Written;

// Tests a DS_WaterFX through what it writes and reads back and through what it hands to the
// effect. Record swaps in a RecordingEffect so that every parameter Apply sets can be read back by
// name. The record test writes the object, reads it back and writes it again, and checks defaults
// and cut records. The binding tests run Update and then Apply against a ProbeLight and compare
// the recorded floats with values worked out from the angle, time, colour and light height. The
// last test checks that a clone copies every field and that each copy's direction follows only its
// own angle.
RecordingEffect* Record(DS_FX_Constructor& fx) {
  auto* e = new RecordingEffect;
  fx.effect = EffectRef(e);
  return e;
}

// ASSERT_EQ returns from this helper when the sizes differ, so the loop never indexes past the end
// of got; each element is then compared within tolerance and reported by its index.
void ExpectFloats(const std::vector<float>& got, const std::vector<float>& want, float tolerance = 1e-5f) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "element " << i;
}

// Raw values that ExpectFields reads back scaled: for example pFactor 300 gives 0.03, shadows 60
// gives 0.6, lightZ 15 gives 1.5 and speed 90 gives 1.8.
void SetFields(DS_WaterFX& fx) {
  fx.pFactor.Set(300);
  fx.bumpScale.Set(45);
  fx.direction2Factor.Set(8);
  fx.direction1Divisor.Set(90);
  // A negative angle is stored as its unsigned bit pattern and read back through static_cast<int>;
  // -120 turns into the direction (-0.5, -0.866) checked in the clone test.
  fx.angle.Set(static_cast<unsigned>(-120));
  fx.shadows.Set(60);
  fx.lightZ.Set(15);
  fx.color.Set(0x123456u);
  fx.bumpMap.SetKeyRaw(FileKey{u"pictures\\ripples.png", 0x7766554433LL});
  fx.speed.Set(90);
  fx.useSceneTexture.Set(1);
  fx.scale.Set(55);
  fx.name = u"pond";
}

void ExpectFields(const DS_WaterFX& fx) {
  EXPECT_FLOAT_EQ(fx.pFactor.scaled(), 0.03f);
  EXPECT_FLOAT_EQ(fx.bumpScale.scaled(), 0.045f);
  EXPECT_FLOAT_EQ(fx.direction2Factor.scaled(), 0.002f);
  EXPECT_FLOAT_EQ(fx.direction1Divisor.scaled(), 0.046f);
  EXPECT_EQ(static_cast<int>(fx.angle.Get()), -120);
  EXPECT_FLOAT_EQ(fx.shadows.scaled(), 0.6f);
  EXPECT_FLOAT_EQ(fx.lightZ.scaled(), 1.5f);
  EXPECT_EQ(fx.color.Get(), 0x123456u);
  EXPECT_EQ(fx.bumpMap.GetKey(), (FileKey{u"pictures\\ripples.png", 0x7766554433LL}));
  EXPECT_FLOAT_EQ(fx.speed.scaled(), 1.8f);
  EXPECT_EQ(fx.useSceneTexture.Get(), 1);
  EXPECT_FLOAT_EQ(fx.scale.scaled(), 1.1f);
  EXPECT_EQ(fx.name, u"pond");
}

TEST(WaterRecords, ReadsBackWhatItWroteAndCutRecordsRaiseADocumentError) {
  DS_WaterFX fx;
  SetFields(fx);
  const Bytes bytes = Written(fx);
  // Starts at a nonzero value so the check below proves that ReadObjectBack set it to zero bytes
  // left over.
  std::size_t left = 99;
  auto read = recordtest::ReadObjectBack(bytes, &left);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(left, 0u);
  ExpectFields(static_cast<const DS_WaterFX&>(*read));
  // Writing the object that was read must give the same bytes, so nothing is lost or reordered on
  // a round trip.
  EXPECT_EQ(Written(*read), bytes);

  // Defaults read back as defaults.
  DS_WaterFX defaults;
  auto readDefaults = recordtest::ReadObjectBack(Written(defaults), &left);
  ASSERT_NE(readDefaults, nullptr);
  const auto& d = static_cast<const DS_WaterFX&>(*readDefaults);
  EXPECT_EQ(d.bumpMap.GetKey(), (FileKey{u"common_res.dll", 89}));
  EXPECT_EQ(d.effectFile.GetKey(), (FileKey{u"common_res.dll", 90}));
  EXPECT_FLOAT_EQ(d.scale.scaled(), 0.6f);
  EXPECT_FLOAT_EQ(d.speed.scaled(), 1.0f);
  EXPECT_EQ(d.angle.Get(), 40u);
  EXPECT_EQ(d.color.Get(), 0xFFFFFFu);

  // Each shortened record is read the same way as the full one, through ReadObjectBack.
  recordtest::ExpectEveryCutIsADocumentError(bytes, [&](const Bytes& cut) { return recordtest::ReadObjectBack(cut, &left); });
}

TEST(WaterBinding, DefaultsGiveTheDocumentedParametersInOrder) {
  DS_WaterFX fx;
  RecordingEffect* e = Record(fx);
  ProbeLight light;
  fx.Update(0.0f);
  fx.Apply(light);
  // At time 0 the expected values match a [cos, -sin, sin, cos] turn of 0 scaled by 0.02.
  ExpectFloats(e->Floats("BampTrans"), {0.02f, -0.0f, 0.0f, 0.02f});
  ExpectFloats(e->Floats("P1"), {-0.998f, -1.0f, -0.998f});
  ExpectFloats(e->Floats("P2"), {1.0f, 1.0327f, 1.0f}, 1e-4f);
  EXPECT_FLOAT_EQ(e->Float("Time"), 0.0f);
  // The default angle of 40 gives (0.766, 0.643); times -0.5 / 0.011 that is (-34.82, -29.22), and
  // times -0.5 x 0.005 it gives Direction2.
  ExpectFloats(e->Floats("Direction1"), {-34.82f, -29.22f}, 0.01f);
  ExpectFloats(e->Floats("Direction2"), {-0.001915f, -0.001607f}, 1e-6f);
  EXPECT_FLOAT_EQ(e->Float("Shadows"), 0.0f);
  // (1, 2, 0) normalised: with the default lightZ of 0 the length is sqrt 5, which gives 0.4472
  // and 0.8944.
  ExpectFloats(e->Floats("Vhalf"), {0.4472f, 0.8944f, 0.0f}, 1e-4f);
  ExpectFloats(e->Floats("Color"), {1.0f, 1.0f, 1.0f});
  // Both components are divided by the default scale of 0.6 that the record test reads back.
  ExpectFloats(e->Floats("Scale"), {1.3333334f / 0.6f, 1.0f / 0.6f});
  EXPECT_EQ(e->Texture("BumpMap"), nullptr);
  // The order is checked exactly, so any added or reordered parameter in Apply breaks this test.
  EXPECT_EQ(e->Names(), (std::vector<std::string>{"BumpMap", "BampTrans", "P1", "P2", "Time", "Direction1",
                                                  "Direction2", "Shadows", "Vhalf", "Color", "Main", "Scale",
                                                  "Mask", "Background"}));
  ASSERT_EQ(light.draws.size(), 1u);
}

TEST(WaterBinding, BumpTransformTurnsAndTimeRunsWithTheEffectClock) {
  DS_WaterFX fx;
  RecordingEffect* e = Record(fx);
  ProbeLight light;
  // Effect time pi / 9 (x = pi / 2) reached in steps of at most 0.2 s.
  const float target = static_cast<float>(std::numbers::pi / 9.0);
  for (float t : {0.0f, 0.2f, target}) fx.Update(t);
  fx.Apply(light);
  // At x = pi / 2, cos is 0 and sin is 1, so the scaled turn becomes {0, -0.02, 0.02, 0}.
  ExpectFloats(e->Floats("BampTrans"), {0.0f, -0.02f, 0.02f, 0.0f}, 1e-6f);
  // With the default speed, Time is twice the effect time.
  EXPECT_NEAR(e->Float("Time"), 2.0f * target, 1e-6f);
  // The flow directions stay put while the bump transform turns.
  ExpectFloats(e->Floats("Direction1"), {-34.82f, -29.22f}, 0.01f);
}

TEST(WaterBinding, FlowDirectionsFollowTheAngleThroughTheObserver) {
  struct Case {
    unsigned angle;
    float dx, dy;  // the unit direction; Direction1 is -direction / (2 x 0.011)
  };
  // The -90 case is wrapped to unsigned just as in SetFields. Each angle gives a unit axis, so a
  // wrong sign or a swapped sin and cos shows up in a single case.
  const Case cases[] = {{0, 1, 0}, {90, 0, 1}, {180, -1, 0}, {static_cast<unsigned>(-90), 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.angle));
    DS_WaterFX fx;
    fx.angle.Set(c.angle);
    RecordingEffect* e = Record(fx);
    ProbeLight light;
    // No Update comes before Apply here, so the directions depend on the angle alone.
    fx.Apply(light);
    const float k1 = 0.5f / 0.011f, k2 = 0.5f * 0.005f;
    ExpectFloats(e->Floats("Direction1"), {-c.dx * k1, -c.dy * k1}, 1e-3f);
    ExpectFloats(e->Floats("Direction2"), {-c.dx * k2, -c.dy * k2}, 1e-6f);
  }
}

TEST(WaterBinding, ColourLightShadowsAndAZeroPFactor) {
  struct Case {
    ULONG colour;
    std::vector<float> expected;
  };
  // The low byte is red and the high byte is blue: 0x80FF00 has blue 0x80, which gives 128 / 255.
  const Case cases[] = {{0x0000FFu, {1, 0, 0}}, {0xFF0000u, {0, 0, 1}}, {0x80FF00u, {0, 1, 128.0f / 255.0f}}};
  for (const Case& c : cases) {
    DS_WaterFX fx;
    fx.color.Set(c.colour);
    RecordingEffect* e = Record(fx);
    ProbeLight light;
    fx.Apply(light);
    ExpectFloats(e->Floats("Color"), c.expected);
  }

  DS_WaterFX fx;
  fx.lightZ.Set(20);  // 2.0
  fx.shadows.Set(50);
  fx.pFactor.Set(0);
  RecordingEffect* e = Record(fx);
  ProbeLight light;
  fx.Apply(light);
  // Vhalf is (1, 2, lightZ) normalised: (1, 2, 2) has length 3.
  ExpectFloats(e->Floats("Vhalf"), {1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f});
  EXPECT_FLOAT_EQ(e->Float("Shadows"), 0.5f);
  const auto p2 = e->Floats("P2");
  ASSERT_EQ(p2.size(), 3u);
  EXPECT_FALSE(std::isfinite(p2[1]));  // passed on as it is
  ExpectFloats(e->Floats("P1"), {-1.0f, -1.0f, -1.0f});
  EXPECT_EQ(light.draws.size(), 1u);
}

TEST(WaterBinding, CloneTakesEveryValueAndObservesItsOwnAngle) {
  DS_WaterFX fx;
  SetFields(fx);
  auto copy = fx.Clone();
  auto& water = static_cast<DS_WaterFX&>(*copy);
  ExpectFields(water);
  EXPECT_NEAR(water.direction.x, -0.5f, 1e-5f);
  EXPECT_NEAR(water.direction.y, -0.8660254f, 1e-5f);
  // Changing the copy's angle moves only the copy's direction.
  water.angle.Set(0);
  EXPECT_NEAR(water.direction.x, 1.0f, 1e-6f);
  EXPECT_NEAR(fx.direction.x, -0.5f, 1e-5f);  // the original keeps its own
  fx.angle.Set(90);
  // The original is now at 90, which would give y = 1 if the copy still followed it; the copy
  // stays at 0.
  EXPECT_NEAR(water.direction.y, 0.0f, 1e-6f);

  // Bound without a resource manager: no effect, no bump texture, nothing drawn.
  DS_BrushObj object(DS_WaterFX().Clone());
  ProbeLight light;
  object.Update(0.3f);
  object.Render(light);
  EXPECT_TRUE(light.draws.empty());
}

}  // namespace
}  // namespace fxtest
