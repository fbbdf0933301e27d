// The lake light's document record: a full round trip, the older record that carries
// only the key, and damaged records.
#include <gtest/gtest.h>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DocStreamValues.h"
#include "document/DocumentError.h"
#include "document/ResourceBuffer.h"
#include "slides/FakeLake2D.h"
#include "tests/support/record_round_trip.h"

namespace {

// Every parameter is set off its default, so a field that is not written or not read back shows up
// as a mismatch. The scaled checks (tiling raw 300 reads as 3.0, horizon raw 0 as 0.5, opacity raw
// 100 as 0.8) show that reading recomputes the scaled values from the raw ones.
TEST(LakeRecord, RoundTripKeepsEveryParameterTheKeyAndTheBasePart) {
  FakeLake2D lake;
  lake.tiling.SetRaw(300);
  lake.speed.SetRaw(10);
  lake.horizon.SetRaw(0);
  lake.gradientAlpha.SetRaw(40);
  lake.lakeOpacity.SetRaw(100);
  lake.fade.SetRaw(0);
  lake.normalStrength.SetRaw(60);
  lake.hazeHeight.SetRaw(12);
  lake.reflectionSizeExp.SetRaw(3);
  lake.lakeColour.SetRaw(0x112233);
  lake.bumpKey.name = u"ripples";
  lake.bumpKey.isNew = false;
  lake.imageLink.SetKeyRaw(FileKey{u"shore.jpg", 77});
  lake.camera.enabled.SetRaw(1);
  DS_IOF_W out;
  lake.Write(out);

  // left starts at 99 so the test can tell that ReadLightBack set it. Zero means the reader
  // consumed the whole record and left no bytes over.
  std::size_t left = 99;
  auto read = recordtest::ReadLightBack(out.bytes(), &left);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(left, 0u);
  // The cast checks that the registry built the lake type itself, not a plain DS_2D_Light.
  auto* back = dynamic_cast<FakeLake2D*>(read.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->tiling.Get(), 300u);
  EXPECT_FLOAT_EQ(back->tiling.scaled(), 3.0f);  // scaled values follow the raw ones
  EXPECT_EQ(back->speed.Get(), 10u);
  EXPECT_EQ(back->horizon.Get(), 0u);
  EXPECT_FLOAT_EQ(back->horizon.scaled(), 0.5f);
  EXPECT_EQ(back->gradientAlpha.Get(), 40u);
  EXPECT_EQ(back->lakeOpacity.Get(), 100u);
  EXPECT_FLOAT_EQ(back->lakeOpacity.scaled(), 0.8f);
  EXPECT_EQ(back->fade.Get(), 0u);
  EXPECT_EQ(back->normalStrength.Get(), 60u);
  EXPECT_EQ(back->hazeHeight.Get(), 12u);
  EXPECT_EQ(back->reflectionSizeExp.Get(), 3);
  EXPECT_EQ(back->lakeColour.Get(), 0x112233u);
  // The id is compared byte for byte with the written lake's id. This shows the record carries the
  // id, since a fresh light gets a new one.
  EXPECT_EQ(std::memcmp(&back->bumpKey.id, &lake.bumpKey.id, sizeof(GUID)), 0);
  EXPECT_EQ(back->bumpKey.name, u"ripples");
  EXPECT_FALSE(back->bumpKey.isNew);
  EXPECT_EQ(back->imageLink.GetKey(), (FileKey{u"shore.jpg", 77}));
  EXPECT_EQ(back->camera.enabled.Get(), 1);

  // A second write of the read-back light must give identical bytes. That ties reading and writing
  // together for every field, including any not checked above.
  DS_IOF_W again;
  back->Write(again);
  EXPECT_EQ(again.bytes(), out.bytes());
}

// The version 1 record is built by hand: class name, version 1, the key's GUID, name and isNew
// flag, then the base part. No lake parameters follow, so the reader must go straight to the base
// part.
TEST(LakeRecord, VersionOneCarriesOnlyTheKeyAndTheBasePart) {
  GUID id{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
  DS_IOF_W w;
  w.WriteString(u"FakeLake2D");
  w.WriteInt(1);
  WriteGuid(w, id);
  w.WriteString(u"old");
  w.WriteBool(true);
  // The base part comes from a separate DS_2D_Light's own writer, so its layout is the one the
  // base reader expects.
  DS_2D_Light base;
  base.imageLink.SetKeyRaw(FileKey{u"pond.png", 3});
  base.WriteRecord(w);

  std::size_t left = 99;
  auto read = recordtest::ReadLightBack(w.bytes(), &left);
  auto* lake = dynamic_cast<FakeLake2D*>(read.get());
  ASSERT_NE(lake, nullptr);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(std::memcmp(&lake->bumpKey.id, &id, sizeof(GUID)), 0);
  EXPECT_EQ(lake->bumpKey.name, u"old");
  EXPECT_EQ(lake->imageLink.GetKey(), (FileKey{u"pond.png", 3}));
  // Every parameter keeps its default.
  const FakeLake2D fresh;
  // Tiling is compared with a fresh instance. The rest are compared with literal values, so a
  // change to any default also fails here.
  EXPECT_EQ(lake->tiling.Get(), fresh.tiling.Get());
  EXPECT_EQ(lake->speed.Get(), 50u);
  EXPECT_FLOAT_EQ(lake->horizon.scaled(), 0.375f);
  EXPECT_FLOAT_EQ(lake->lakeOpacity.scaled(), 0.248f);
  EXPECT_FLOAT_EQ(lake->fade.scaled(), 0.58f);
  EXPECT_EQ(lake->normalStrength.Get(), 25u);
  EXPECT_EQ(lake->hazeHeight.Get(), 7u);
  EXPECT_EQ(lake->reflectionSizeExp.Get(), 1);
  EXPECT_EQ(lake->lakeColour.Get(), 0x408000u);
}

TEST(LakeRecord, EveryCutOfTheRecordIsADocumentError) {
  FakeLake2D lake;
  DS_IOF_W out;
  lake.Write(out);
  const auto& bytes = out.bytes();
  // Cuts inside the class name and version are answered by the registry; every later
  // cut lands in the lake's or the base's fields.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    // n runs from 0 (an empty input) to one byte short of the full record. The complete record is
    // never tried here.
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    std::size_t left = 0;
    try {
      recordtest::ReadLightBack(cut, &left);
    } catch (const DocumentError&) {
      continue;
    }
    // This is reached only when ReadLightBack returned without throwing, whatever it returned,
    // null included.
    ADD_FAILURE() << "a record cut after " << n << " of " << bytes.size() << " bytes was read";
  }
}

// Two fresh lights must each get a non-null id, and the ids must differ. Each is marked new with
// an empty name.
TEST(LakeRecord, FreshLightsGetTheirOwnNewKey) {
  FakeLake2D a, b;
  EXPECT_TRUE(a.bumpKey.isNew);
  EXPECT_TRUE(a.bumpKey.name.empty());
  EXPECT_NE(std::memcmp(&a.bumpKey.id, &GUID_NULL, sizeof(GUID)), 0);
  EXPECT_NE(std::memcmp(&a.bumpKey.id, &b.bumpKey.id, sizeof(GUID)), 0);
}

}  // namespace
