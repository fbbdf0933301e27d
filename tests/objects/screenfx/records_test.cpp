// Screen-effect records: each registered effect written and read back through the
// description registry, the older base version, the under-water effect's own reader and
// copy, and damaged records.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DocStreamValues.h"
#include "document/DocumentError.h"
#include "document/ObjectRegistries.h"
#include "document/ResourceBuffer.h"
#include "objects/screenfx/DS_BackgroundCopy.h"
#include "objects/screenfx/DS_LightFX.h"
#include "objects/screenfx/DS_MoveFX.h"
#include "objects/screenfx/DS_UnderwaterFX.h"
#include "objects/screenfx/DS_WavesFX.h"
#include "tests/support/change_counter.h"
#include "tests/support/record_round_trip.h"

namespace {

// Maps each record's type name to the class the registry builds when reading; the under-water
// effect is left out because its test reads and writes through the class's own record functions
// instead.
void RegisterEffects() {
  ConstructorRegistry& r = GetConstructorReaderRegistry();
  r.Add<DS_BackgroundCopy>(u"DS_BackgroundCopy");
  r.Add<DS_WavesFX>(u"DS_WavesFX");
  r.Add<DS_LightFX>(u"DS_LightFX");
  r.Add<DS_MoveFX>(u"DS_MoveFX");
}

using recordtest::Bytes;
using recordtest::Written;

// Base fields away from their defaults.
void SetBase(DS_FX_Constructor& fx) {
  // Every base field is moved off its default so that a field the writer or reader drops shows up
  // as a difference in the round trip.
  fx.speed.Set(33);
  fx.useSceneTexture.Set(1);
  // The number needs more than 32 bits, so a key stored in a narrower field would not read back
  // equal.
  fx.effectFile.SetKeyRaw(FileKey{u"fx\\mine.fx", 0x123456789LL});
  // Reads back as a scaled 1.4, which is 0.02 per raw unit.
  fx.scale.Set(70);
  fx.maskKey.name = u"mask";
  fx.maskKey.isNew = false;
  fx.name = u"effect";
}

// The factory builds a fresh object for each case, so no case sees fields set by another.
struct RoundTripCase {
  const char* name;
  std::function<std::unique_ptr<DS_FX_Constructor>()> make;
};

TEST(ScreenEffectRecords, EachEffectReadsBackWhatItWrote) {
  RegisterEffects();
  const RoundTripCase cases[] = {
      {"background copy",
       [] {
         auto fx = std::make_unique<DS_BackgroundCopy>();
         fx->rectangle.extraA.SetRaw(-12);
         fx->rectangle.extraB.SetRaw(40);
         fx->rectangle.left.SetRaw(3);
         fx->shiftX.SetRaw(1);
         fx->shiftY.SetRaw(-1);
         return fx;
       }},
      {"waves",
       [] {
         auto fx = std::make_unique<DS_WavesFX>();
         fx->amplitude.Set(7);
         fx->frequency.Set(300);
         // The cast wraps -45 to a large unsigned value; the round trip checks that value survives
         // intact.
         fx->angle.Set(static_cast<unsigned>(-45));
         fx->mode.Set(1);
         return fx;
       }},
      {"light",
       [] {
         auto fx = std::make_unique<DS_LightFX>();
         fx->amplitude.Set(99);
         fx->mode.Set(2);
         return fx;
       }},
      {"move",
       [] {
         auto fx = std::make_unique<DS_MoveFX>();
         fx->mode.Set(1);
         fx->amount.Set(8);
         fx->angle.Set(270);
         return fx;
       }},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto fx = c.make();
    SetBase(*fx);
    const Bytes bytes = Written(*fx);
    // Starting away from zero means a reader that never reports what is left fails the check
    // below.
    std::size_t left = 99;
    auto read = recordtest::ReadObjectBack(bytes, &left);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(typeid(*read), typeid(*fx));
    EXPECT_EQ(left, 0u);
    // Writing the read object again must give the same bytes, which compares every stored field
    // without naming each one.
    EXPECT_EQ(Written(*read), bytes);
    const auto& back = static_cast<const DS_FX_Constructor&>(*read);
    EXPECT_FLOAT_EQ(back.scale.scaled(), 1.4f);  // the scaled values follow the raw ones
    // The mask GUID is compared byte by byte.
    EXPECT_EQ(std::memcmp(&back.maskKey.id, &fx->maskKey.id, sizeof(GUID)), 0);
  }
}

TEST(ScreenEffectRecords, MoveReadsTheDirectionBasedRecordAndItsScaledAmount) {
  RegisterEffects();
  DS_MoveFX fx;
  fx.amount.Set(500);
  std::size_t left = 0;
  auto read = recordtest::ReadObjectBack(Written(fx), &left);
  ASSERT_NE(read, nullptr);
  const auto& move = static_cast<const DS_MoveFX&>(*read);
  // A raw 500 reads back as 0.1, which is 0.0002 per raw unit.
  EXPECT_FLOAT_EQ(move.amount.scaled(), 0.1f);
  // The effect file was never set, so the key read back is the one the move effect starts with.
  EXPECT_EQ(move.effectFile.GetKey(), (FileKey{u"common_res.dll", 91}));
}

TEST(ScreenEffectRecords, VersionOneBaseRecordKeepsTheDefaultScale) {
  RegisterEffects();
  DS_IOF_W w;
  w.WriteString(u"DS_LightFX");
  w.WriteInt(1);
  w.WriteUInt(60);  // amplitude
  w.WriteULong(1);  // mode
  // Only the position of this string matters; its content is not checked.
  w.WriteString(u"not compared");
  // The base record is also version 1 and carries no scale, so the scale read must stay at its
  // default of 1.0.
  w.WriteInt(1);
  w.WriteUInt(80);  // speed
  w.WriteULong(0);
  WriteGuid(w, GUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}});
  w.WriteString(u"");
  w.WriteBool(true);
  w.WriteString(u"common_res.dll");
  w.WriteInt64(76);
  w.WriteString(u"DS_ABObj_Constructor");
  w.WriteInt(1);
  w.WriteString(u"pulse");
  std::size_t left = 99;
  auto read = recordtest::ReadObjectBack(w.bytes(), &left);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(left, 0u);
  const auto& light = static_cast<const DS_LightFX&>(*read);
  EXPECT_FLOAT_EQ(light.scale.scaled(), 1.0f);
  // Speed keeps its raw value here, while the amplitude of 60 reads back as 0.6.
  EXPECT_FLOAT_EQ(light.speed.scaled(), 80.0f);
  EXPECT_FLOAT_EQ(light.amplitude.scaled(), 0.6f);
  EXPECT_EQ(light.mode.Get(), 1);
  EXPECT_EQ(light.maskKey.id.Data1, 1u);
  EXPECT_EQ(light.name, u"pulse");
}

TEST(ScreenEffectRecords, UnderwaterReadsItsOwnRecordAndCopiesIntoAnother) {
  DS_UnderwaterFX source;
  SetBase(source);
  source.amplitude.Set(80);
  source.frequency.Set(10);
  DS_IOF_W w;
  source.WriteRecord(w);
  ResourceBuffer buffer(w.bytes().data(), w.bytes().size());
  DS_IOF_R<ResourceBuffer> in(&buffer);
  // Reads back through the class's own reader rather than the registry, and must consume every
  // written byte.
  auto read = DS_UnderwaterFX::ReadRecord(in);
  EXPECT_EQ(in.Remaining(), 0u);

  DS_UnderwaterFX target;
  // Counts the change notifications on the target's amplitude; the copy must send exactly one.
  ChangeCounter<> amplitudeSeen(&target.amplitude);
  target.CopyFrom(*read);
  EXPECT_EQ(amplitudeSeen.calls, 1);
  EXPECT_FLOAT_EQ(target.amplitude.scaled(), 0.01f);
  EXPECT_FLOAT_EQ(target.frequency.scaled(), 0.021f);
  EXPECT_FLOAT_EQ(target.speed.scaled(), 33.0f);
  EXPECT_EQ(target.useSceneTexture.Get(), 1);
  EXPECT_EQ(target.effectFile.GetKey(), source.effectFile.GetKey());
  EXPECT_EQ(std::memcmp(&target.maskKey.id, &source.maskKey.id, sizeof(GUID)), 0);
  EXPECT_EQ(target.name, u"effect");
  // The copy must write the same bytes as the source, which covers any field not checked above.
  EXPECT_EQ(Written(target), Written(source));
}

TEST(ScreenEffectRecords, CutRecordsRaiseADocumentError) {
  RegisterEffects();
  std::vector<std::unique_ptr<DS_FX_Constructor>> all;
  all.push_back(std::make_unique<DS_BackgroundCopy>());
  all.push_back(std::make_unique<DS_WavesFX>());
  all.push_back(std::make_unique<DS_LightFX>());
  all.push_back(std::make_unique<DS_MoveFX>());
  for (const auto& fx : all) {
    SCOPED_TRACE(typeid(*fx).name());
    std::size_t left = 0;
    // Each shorter prefix of the record is read, and every one must raise a document error rather
    // than return an object.
    recordtest::ExpectEveryCutIsADocumentError(Written(*fx), [&](const Bytes& cut) { return recordtest::ReadObjectBack(cut, &left); });
  }
}

}  // namespace
