// Pattern brush: its records (plain and wrapped, each base version), the pattern's
// transform, aspect and offset as the effect gets them, frame stepping on the effect's
// clock, and a pattern that loaded nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DocStreamValues.h"
#include "document/DocumentError.h"
#include "document/ObjectRegistries.h"
#include "document/ResourceBuffer.h"
#include "objects/screenfx/DS_BrushObj.h"
#include "objects/screenfx/DS_PatternBrush.h"
#include "tests/objects/screenfx/fx_fixture.h"
#include "tests/support/record_round_trip.h"

namespace fxtest {
namespace {

using recordtest::Bytes;
using recordtest::Written;

// Both class names go into the constructor reader registry, so ReadObjectBack can build an object
// from the name at the head of a record; every test that reads records calls this first.
void RegisterBrushes() {
  ConstructorRegistry& r = GetConstructorReaderRegistry();
  r.Add<DS_PatternBrush>(u"DS_PatternBrush");
  r.Add<DS_PatternBrushC>(u"DS_PatternBrushC");
}

// Every field gets a value other than its default, so a round trip that dropped or mixed up any
// field would show it. This is a template so the plain and the wrapped class get the same values.
template <class T>
void SetFields(T& fx) {
  fx.pattern.SetKeyRaw(FileKey{u"pictures\\weave.png", 0x1122334455LL});
  fx.flipY.SetRaw(1);
  fx.flipX.SetRaw(-1);
  fx.angle.SetRaw(static_cast<unsigned>(-30));
  fx.zoom.Set(250);
  fx.offsetX.Set(10);
  fx.offsetY.Set(20);
  fx.speed.Set(7);
  fx.useSceneTexture.Set(1);
  fx.scale.Set(80);
  fx.maskKey.name = u"weave mask";
  fx.name = u"brush";
}

// The scaled reads follow from the raw values SetFields wrote: zoom 250 reads 2.5, offsetX 10
// reads -0.1 with its sign turned, offsetY 20 reads 0.2, speed 7 reads 0.14 and scale 80 reads
// 1.6. The angle is stored unsigned, so it is cast back to int to compare with -30.
void ExpectFields(const DS_PatternBrush& fx) {
  EXPECT_EQ(fx.pattern.GetKey(), (FileKey{u"pictures\\weave.png", 0x1122334455LL}));
  EXPECT_EQ(fx.flipY.Get(), 1);
  EXPECT_EQ(fx.flipX.Get(), -1);
  EXPECT_EQ(static_cast<int>(fx.angle.Get()), -30);
  EXPECT_FLOAT_EQ(fx.zoom.scaled(), 2.5f);
  EXPECT_FLOAT_EQ(fx.offsetX.scaled(), -0.1f);
  EXPECT_FLOAT_EQ(fx.offsetY.scaled(), 0.2f);
  EXPECT_FLOAT_EQ(fx.speed.scaled(), 0.14f);
  EXPECT_EQ(fx.useSceneTexture.Get(), 1);
  EXPECT_FLOAT_EQ(fx.scale.scaled(), 1.6f);
  EXPECT_EQ(fx.maskKey.name, u"weave mask");
  EXPECT_EQ(fx.name, u"brush");
}

TEST(PatternBrushRecords, BothRecordsReadBackWhatTheyWrote) {
  RegisterBrushes();
  DS_PatternBrush plain;
  DS_PatternBrushC wrapped;
  SetFields(plain);
  SetFields(wrapped);
  const DS_PatternBrush* const both[] = {&plain, &wrapped};
  for (const DS_PatternBrush* fx : both) {
    const bool isWrapped = fx == &wrapped;
    SCOPED_TRACE(isWrapped ? "DS_PatternBrushC" : "DS_PatternBrush");
    const Bytes bytes = Written(*fx);
    // Starting at 99 rather than 0 means the check that it ends at 0 proves the reader used every
    // byte.
    std::size_t left = 99;
    auto read = recordtest::ReadObjectBack(bytes, &left);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(dynamic_cast<DS_PatternBrushC*>(read.get()) != nullptr, isWrapped);
    ExpectFields(static_cast<const DS_PatternBrush&>(*read));
    // Writing the object that was read back must give the same bytes again, so reading loses
    // nothing that writing puts out.
    EXPECT_EQ(Written(*read), bytes);
  }

  // The wrapped record is two headers, then the plain record's fields.
  const Bytes bytes = Written(wrapped);
  // The two headers are read by hand: the wrapper's name and version, then the plain record's name
  // and version.
  ResourceBuffer buffer(bytes.data(), bytes.size());
  DS_IOF_R<ResourceBuffer> in(&buffer);
  std::u16string outer, inner;
  std::int32_t outerVersion = 0, innerVersion = 0;
  in.ReadString(outer);
  in.ReadInt(outerVersion);
  in.ReadString(inner);
  in.ReadInt(innerVersion);
  EXPECT_EQ(outer, u"DS_PatternBrushC");
  EXPECT_EQ(outerVersion, 1);
  EXPECT_EQ(inner, u"DS_PatternBrush");
  EXPECT_EQ(innerVersion, 1);
  DS_PatternBrush plainCopy;
  SetFields(plainCopy);
  // The whole mask key is copied, so any part of it that SetFields leaves alone matches as well.
  plainCopy.maskKey = wrapped.maskKey;
  DS_IOF_W expected;
  expected.WriteString(u"DS_PatternBrushC");
  expected.WriteInt(1);
  // The expected bytes are the wrapper's header followed by the plain record exactly as the plain
  // class writes it.
  plainCopy.Write(expected);
  EXPECT_EQ(bytes, expected.bytes());
}

// This record is built by hand with an inner version of 7 and no scale field, so scale must keep
// its default of 1.0 while the fields that are present still read through their scaling.
TEST(PatternBrushRecords, WrappedRecordWithOlderBaseKeepsTheDefaultScale) {
  RegisterBrushes();
  DS_IOF_W w;
  w.WriteString(u"DS_PatternBrushC");
  w.WriteInt(1);
  w.WriteString(u"any name");  // nested header: not compared
  w.WriteInt(7);
  w.WriteString(u"tile.bmp");
  w.WriteInt64(5);
  w.WriteULong(0);    // flipY
  w.WriteULong(1);    // flipX
  w.WriteUInt(45);    // angle
  w.WriteUInt(200);   // zoom
  w.WriteUInt(0);     // offsetX
  w.WriteUInt(10);    // offsetY
  // The constructor record nested inside holds the speed; its raw value of 50 reads as 1.0.
  w.WriteString(u"DS_FX_Constructor");
  w.WriteInt(1);
  w.WriteUInt(50);    // speed
  w.WriteULong(0);
  WriteGuid(w, GUID{9, 8, 7, {6, 5, 4, 3, 2, 1, 0, 1}});
  w.WriteString(u"");
  w.WriteBool(true);
  w.WriteString(u"common_res.dll");
  w.WriteInt64(78);
  w.WriteString(u"DS_ABObj_Constructor");
  w.WriteInt(1);
  w.WriteString(u"tiles");
  std::size_t left = 99;
  auto read = recordtest::ReadObjectBack(w.bytes(), &left);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(left, 0u);
  const auto& fx = static_cast<const DS_PatternBrush&>(*read);
  // The pattern key's path comes from the hand-written string, and flipX 1 and angle 45 come back
  // unchanged.
  EXPECT_EQ(fx.pattern.GetPath(), u"tile.bmp");
  EXPECT_EQ(fx.flipX.Get(), 1);
  EXPECT_EQ(fx.angle.Get(), 45u);
  EXPECT_FLOAT_EQ(fx.zoom.scaled(), 2.0f);
  EXPECT_FLOAT_EQ(fx.offsetY.scaled(), 0.1f);
  EXPECT_FLOAT_EQ(fx.scale.scaled(), 1.0f);
  EXPECT_FLOAT_EQ(fx.speed.scaled(), 1.0f);
  EXPECT_EQ(fx.maskKey.id.Data1, 9u);
  EXPECT_EQ(fx.name, u"tiles");
}

// Every cut made from a full wrapped record must raise a DocumentError rather than return a partly
// read object.
TEST(PatternBrushRecords, CutRecordsRaiseADocumentError) {
  RegisterBrushes();
  DS_PatternBrushC fx;
  SetFields(fx);
  const Bytes bytes = Written(fx);
  std::size_t left = 0;
  recordtest::ExpectEveryCutIsADocumentError(bytes, [&](const Bytes& cut) { return recordtest::ReadObjectBack(cut, &left); });
}

// A RecordingEffect is installed as the effect, and the pointer is returned so the test can look
// at the parameters Apply sets on it.
RecordingEffect* Record(DS_FX_Constructor& fx) {
  auto* e = new RecordingEffect;
  fx.effect = EffectRef(e);
  return e;
}

// Sizes are compared first, so a missing element fails once instead of reading past the end.
void ExpectFloats(const std::vector<float>& got, const std::vector<float>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "element " << i;
}

struct TransformCase {
  const char* name;
  unsigned zoomRaw;
  int flipX, flipY;
  unsigned angle;
  std::vector<float> transform;
};

// The expected numbers come from 800 / 256 = 3.125 and 600 / 128 = 4.6875. Zoom 2 halves both, a
// flip negates its own axis, and a right angle moves the values into the off-diagonal with one
// sign turned, with the sign depending on the direction of the turn.
TEST(PatternBrushBinding, TransformScalesTheRatioOfPictureToPatternMirroredAndTurned) {
  // An 800 x 600 picture and a 256 x 128 pattern: kx = 3.125, ky = 4.6875 at zoom 1.
  const TransformCase cases[] = {
      {"plain", 100, 0, 0, 0, {3.125f, 0, 0, 4.6875f}},
      {"zoom 2", 200, 0, 0, 0, {1.5625f, 0, 0, 2.34375f}},
      {"flip x", 100, 1, 0, 0, {-3.125f, 0, 0, 4.6875f}},
      {"flip y", 100, 0, 7, 0, {3.125f, 0, 0, -4.6875f}},
      {"angle 90", 100, 0, 0, 90, {0, 3.125f, -4.6875f, 0}},
      {"angle -90", 100, 0, 0, static_cast<unsigned>(-90), {0, -3.125f, 4.6875f, 0}},
  };
  for (const TransformCase& c : cases) {
    SCOPED_TRACE(c.name);
    DS_PatternBrush fx;
    fx.patternFrames.width = 256;
    fx.patternFrames.height = 128;
    fx.zoom.Set(c.zoomRaw);
    fx.flipX.Set(c.flipX);
    // In the "flip y" case flipY is 7, which shows that any value other than zero counts as a
    // flip.
    fx.flipY.Set(c.flipY);
    fx.angle.Set(c.angle);
    RecordingEffect* e = Record(fx);
    ProbeLight light;
    fx.Apply(light);
    ExpectFloats(e->Floats("scale"), {2.0f, 1.0f});
    ExpectFloats(e->Floats("offset"), {0.0f, 0.0f});
    ExpectFloats(e->Floats("coord_transf"), c.transform);
    // The pattern's own parameters, then the common end and one draw of the picture quad.
    EXPECT_EQ(e->Names(), (std::vector<std::string>{"scale", "offset", "coord_transf", "Main", "Scale", "Mask",
                                                    "Background"}));
    ASSERT_EQ(light.draws.size(), 1u);
  }
}

// Raw offsets of 10 on both axes give -0.1 on x and 0.1 on y, so the pattern moves left and down.
TEST(PatternBrushBinding, OffsetsMoveLeftAndDown) {
  DS_PatternBrush fx;
  fx.patternFrames.width = fx.patternFrames.height = 64;
  fx.offsetX.Set(10);
  fx.offsetY.Set(10);
  RecordingEffect* e = Record(fx);
  ProbeLight light;
  fx.Apply(light);
  ExpectFloats(e->Floats("offset"), {-0.1f, 0.1f});
}

TEST(PatternBrushBinding, NothingLoadedOrNoEffectSetsAndDrawsNothing) {
  // A pattern height of 0 counts as nothing loaded: neither Update nor Apply may set a parameter
  // or draw.
  DS_PatternBrush fx;  // no pattern: height 0
  RecordingEffect* e = Record(fx);
  ProbeLight light;
  fx.Update(1.0f);
  fx.Apply(light);
  EXPECT_TRUE(e->calls.empty());
  EXPECT_TRUE(light.draws.empty());

  // A loaded pattern size with no effect still draws nothing.
  DS_PatternBrush noEffect;
  noEffect.patternFrames.width = noEffect.patternFrames.height = 64;
  noEffect.Apply(light);
  EXPECT_TRUE(light.draws.empty());

  // Bound without a resource manager: no effect, no pattern, nothing drawn.
  DS_BrushObj object(DS_PatternBrush().Clone());
  // With no resource manager behind the brush object, Update and Render find no effect and no
  // pattern, and nothing is drawn.
  object.Update(0.5f);
  object.Render(light);
  EXPECT_TRUE(light.draws.empty());
}

TEST(PatternBrushBinding, FramesStepOnTheEffectClockOneAtATime) {
  struct Step {
    float t;
    unsigned frame;
  };
  // Durations 0.1 and 0.2 at speed 1.0: frame 0 until 0.1 s past its start, frame 1 for
  // 0.2 s more, then frame 0 again. A jump of 0.2 s moves one frame only.
  const Step steps[] = {{0.0f, 0}, {0.05f, 0}, {0.15f, 1}, {0.3f, 1}, {0.36f, 0}, {0.56f, 1}, {0.6f, 1}};
  DS_PatternBrush fx;
  // Tracing the steps: at 0.15 s frame 0's 0.1 s is over, so frame 1 starts at 0.1. At 0.3 s frame
  // 1 has run exactly 0.2 s, which is not past its duration, so it stays.
  fx.patternFrames.durations = {0.1f, 0.2f};
  for (const Step& s : steps) {
    fx.Update(s.t);
    EXPECT_EQ(fx.frameIndex, s.frame) << "t = " << s.t;
  }
  // A copy goes on from the same frame and start.
  auto copy = fx.Clone();
  EXPECT_EQ(static_cast<DS_PatternBrush&>(*copy).frameIndex, 1u);
  EXPECT_FLOAT_EQ(static_cast<DS_PatternBrush&>(*copy).frameStart, fx.frameStart);

  // A brush with no durations never steps, however far its clock moves.
  DS_PatternBrush still;
  for (float t : {0.0f, 0.2f, 0.4f, 5.0f}) still.Update(t);
  EXPECT_EQ(still.frameIndex, 0u);
}

// Cloning either class gives a plain DS_PatternBrush with every field kept.
TEST(PatternBrushBinding, ClonesOfEitherClassArePlainBrushes) {
  DS_PatternBrushC fx;
  SetFields(fx);
  auto copy = fx.Clone();
  EXPECT_EQ(dynamic_cast<DS_PatternBrushC*>(copy.get()), nullptr);
  ExpectFields(static_cast<DS_PatternBrush&>(*copy));
}

}  // namespace
}  // namespace fxtest
