// The fire effect's record: every own field through a write and read, the version 1
// record that carries only the common effect part, and records cut short.
#include <gtest/gtest.h>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DocumentError.h"
#include "document/ResourceBuffer.h"
#include "objects/screenfx/DS_FireFX.h"
#include "tests/support/record_round_trip.h"

namespace {

using recordtest::Bytes;
using recordtest::Written;

// Reads through ReadNew, which starts at the type name and version; left reports how many bytes it
// did not use.
std::unique_ptr<DS_FireFX> ReadWhole(const Bytes& bytes, std::size_t* left) {
  return recordtest::ReadBytes(bytes, [](DS_IOF_Virtual& in) { return DS_FireFX::ReadNew(in); }, left);
}

// Shared by the defaults test and the version one test, where every fire field must be left as a
// new object has it.
void ExpectDefaults(const DS_FireFX& fx) {
  for (const auto* c : {&fx.quad.corner0, &fx.quad.corner1, &fx.quad.corner2, &fx.quad.corner3}) {
    EXPECT_EQ(c->Get().x, 0.0f);
    EXPECT_EQ(c->Get().y, 0.0f);
    EXPECT_EQ(c->Get().z, 0.0f);
  }
  EXPECT_EQ(fx.color1.Get(), 0x00FFFFu);
  EXPECT_EQ(fx.color2.Get(), 0x0000FFu);
  EXPECT_EQ(fx.patternImage.GetKey(), (FileKey{u"common_res.dll", 93}));
  EXPECT_EQ(fx.noiseImage.GetKey(), (FileKey{u"common_res.dll", 8}));
  EXPECT_NEAR(fx.density.scaled(), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(fx.brightness.scaled(), 0.3f);
  EXPECT_FLOAT_EQ(fx.tiling.scaled(), 1.0f);
  EXPECT_EQ(fx.effectFile.GetKey(), (FileKey{u"common_res.dll", 92}));
}

TEST(FireRecord, DefaultsOfANewEffect) {
  DS_FireFX fx;
  ExpectDefaults(fx);
  EXPECT_FLOAT_EQ(fx.speed.scaled(), 1.0f);
}

TEST(FireRecord, EveryFieldSurvivesWriteAndRead) {
  DS_FireFX fx;
  fx.quad.corner0.SetRaw({1.5f, 2, 3});
  fx.quad.corner1.SetRaw({4, 5, 6});
  fx.quad.corner2.SetRaw({-7, 8, 9});
  fx.quad.corner3.SetRaw({10, 11, 12.25f});
  fx.color1.Set(0x123456);
  fx.color2.Set(0xABCDEF);
  fx.spareInt1.Set(-5);
  fx.patternImage.SetKeyRaw(FileKey{u"flames.png", 17});
  fx.noiseImage.SetKeyRaw(FileKey{u"other.dll", 9});
  fx.spareInt2.Set(77);
  // The scaled values expected below fit density (raw - 100) / 100; brightness, speed and scale
  // raw / 50; and tiling raw / 100. So 150 gives 0.5, 40 gives 0.8, 80 gives 1.6, 25 gives 0.5 and
  // 50 gives 0.5.
  fx.density.Set(150);
  fx.brightness.Set(40);
  fx.tiling.Set(50);
  fx.speed.Set(80);
  fx.useSceneTexture.Set(1);
  fx.scale.Set(25);
  const Bytes bytes = Written(fx);

  std::size_t left = 99;
  auto read = ReadWhole(bytes, &left);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(read->quad.corner0.Get().x, 1.5f);
  EXPECT_EQ(read->quad.corner2.Get().x, -7.0f);
  EXPECT_EQ(read->quad.corner3.Get().z, 12.25f);
  EXPECT_EQ(read->color1.Get(), 0x123456u);
  EXPECT_EQ(read->color2.Get(), 0xABCDEFu);
  EXPECT_EQ(read->spareInt1.Get(), -5);
  EXPECT_EQ(read->patternImage.GetKey(), (FileKey{u"flames.png", 17}));
  EXPECT_EQ(read->noiseImage.GetKey(), (FileKey{u"other.dll", 9}));
  EXPECT_EQ(read->spareInt2.Get(), 77);
  // The scaled values follow the raw values read.
  EXPECT_FLOAT_EQ(read->density.scaled(), 0.5f);
  EXPECT_FLOAT_EQ(read->brightness.scaled(), 0.8f);
  EXPECT_FLOAT_EQ(read->tiling.scaled(), 0.5f);
  EXPECT_FLOAT_EQ(read->speed.scaled(), 1.6f);
  EXPECT_EQ(read->useSceneTexture.Get(), 1);
  EXPECT_FLOAT_EQ(read->scale.scaled(), 0.5f);
  EXPECT_EQ(Written(*read), bytes);

  // Every cut of this record must end in a DocumentError instead of yielding an object.
  recordtest::ExpectEveryCutIsADocumentError(bytes, [&](const Bytes& cut) { return ReadWhole(cut, &left); });
}

TEST(FireRecord, VersionOneHoldsOnlyTheCommonPart) {
  DS_FireFX source;
  source.speed.Set(75);
  // The corner and colour set here are fire fields, which a version one record leaves out, so the
  // object read back keeps its defaults for them.
  source.quad.corner1.SetRaw({9, 9, 9});
  source.color1.Set(0x010203);
  DS_IOF_W w;
  w.WriteString(u"DS_FireFX");
  w.WriteInt(1);
  // The qualified call writes only the common effect part, with none of the fire's own fields
  // after it.
  source.DS_FX_Constructor::WriteRecord(w);
  std::size_t left = 99;
  auto read = ReadWhole(w.bytes(), &left);
  EXPECT_EQ(left, 0u);
  ExpectDefaults(*read);
  // Speed lives in the common part, so its 75 does come through: 75 / 50 = 1.5.
  EXPECT_FLOAT_EQ(read->speed.scaled(), 1.5f);
}

}  // namespace
