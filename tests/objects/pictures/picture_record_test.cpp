// The records of the picture descriptions: each class read through the description
// registry writes back the same bytes, a version-1 still picture carries the flips after
// its angle, and a clone keeps every value.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/ObjectRegistries.h"
#include "document/ResourceBuffer.h"
#include "objects/pictures/DS_DischargeConstructor.h"
#include "objects/pictures/DS_FlowerConstructor.h"
#include "objects/pictures/DS_StatObjConstructor.h"
#include "tests/objects/particles/particles_fixture.h"
#include "tests/support/record_round_trip.h"

namespace pictures {
namespace {

using recordtest::Bytes;
using recordtest::Written;

// Values in every part of the record.
void Fill(DS_StatObjConstructor& d) {
  d.name = u"poppy";
  d.placement.left.SetRaw(-3);
  d.placement.right.SetRaw(40);
  d.placement.top.SetRaw(7);
  d.placement.bottom.SetRaw(90);
  d.placement.extraA.SetRaw(21);
  d.placement.extraB.SetRaw(48);
  d.angle.SetRaw(275);
  d.size.SetRaw(64);
  d.count.SetRaw(2);
  d.flipV.SetRaw(1);
  d.picture.SetKeyRaw(FileKey{u"poppy.png", 17});
  d.atlasFrameCount = 3;
}

void ExpectFilled(const DS_StatObjConstructor& d) {
  EXPECT_EQ(d.name, u"poppy");
  EXPECT_EQ(d.placement.left.Get(), -3);
  EXPECT_EQ(d.placement.right.Get(), 40);
  EXPECT_EQ(d.placement.top.Get(), 7);
  EXPECT_EQ(d.placement.bottom.Get(), 90);
  EXPECT_EQ(d.placement.extraA.Get(), 21);
  EXPECT_EQ(d.placement.extraB.Get(), 48);
  EXPECT_EQ(d.angle.Get(), 275u);
  EXPECT_EQ(d.size.Get(), 64u);
  EXPECT_EQ(d.count.Get(), 2u);
  EXPECT_EQ(d.flipV.Get(), 1);
  EXPECT_EQ(d.picture.GetKey(), (FileKey{u"poppy.png", 17}));
  EXPECT_EQ(d.atlasFrameCount, 3u);
}

TEST(PictureRecords, EachClassReadsBackWhatItWrote) {
  particletest::ParticleEnv env;
  DS_StatObjConstructor still;
  Fill(still);
  DS_FlowerConstructor flower;
  Fill(flower);
  flower.amplitude = 4.25f;
  DS_DischargeConstructor discharge;
  Fill(discharge);
  const DS_StatObjConstructor* written[] = {&still, &flower, &discharge};
  for (const DS_StatObjConstructor* d : written) {
    const Bytes bytes = Written(*d);
    std::size_t left = 99;
    auto read = recordtest::ReadObjectBack(bytes, &left);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(typeid(*read), typeid(*d));
    auto& picture = static_cast<DS_StatObjConstructor&>(*read);
    ExpectFilled(picture);
    if (auto* f = dynamic_cast<DS_FlowerConstructor*>(read.get())) {
      EXPECT_EQ(f->amplitude, 4.25f);
    }
    EXPECT_EQ(Written(*read), bytes) << "written again";
    // The render object's copy holds the same values.
    std::unique_ptr<DS_ParticleSystemCtrl> clone(picture.Clone());
    EXPECT_EQ(typeid(*clone), typeid(*d));
    EXPECT_EQ(Written(*clone), bytes) << "clone";
  }
}

TEST(PictureRecords, NestedRecordsKeepTheirOwnNames) {
  particletest::ParticleEnv env;
  DS_FlowerConstructor flower;
  const Bytes bytes = Written(flower);
  // "DS_FlowerConstructor", 1, amplitude, then the still picture's own record.
  ResourceBuffer buffer(bytes.data(), bytes.size());
  DS_IOF_R<ResourceBuffer> in(&buffer);
  std::u16string name, nested;
  std::int32_t version = 0, nestedVersion = 0;
  float amplitude = 0;
  in.ReadString(name);
  in.ReadInt(version);
  in.ReadFloat(amplitude);
  in.ReadString(nested);
  in.ReadInt(nestedVersion);
  EXPECT_EQ(name, u"DS_FlowerConstructor");
  EXPECT_EQ(version, 1);
  EXPECT_EQ(amplitude, 1.5f);  // the default
  EXPECT_EQ(nested, u"DS_StatObjConstructor");
  EXPECT_EQ(nestedVersion, 2);
}

// A sprite base record of version 4: no flips or static flag of its own.
Bytes BaseRecordVersion4(const DS_StatObjConstructor& d) {
  DS_IOF_W w;
  d.DS_BaseSpriteProp::WriteRecord(w);
  Bytes b = w.TakeBytes();
  // String "DS_BaseSpriteProp" (FF FE FF, length 17, 34 bytes), then the Int version.
  const std::size_t versionAt = 4 + 34;
  EXPECT_EQ(b[versionAt], 6);
  b[versionAt] = 4;
  b.resize(b.size() - 12);  // flip V, flip U, static picture
  return b;
}

TEST(PictureRecords, VersionOneCarriesTheFlipsAfterTheAngle) {
  particletest::ParticleEnv env;
  DS_StatObjConstructor source;
  Fill(source);
  DS_IOF_W w;
  w.WriteString(u"DS_StatObjConstructor");
  w.WriteInt(1);
  source.placement.Write(w);
  w.WriteUInt(90);
  w.WriteULong(1);  // flip V
  w.WriteULong(7);  // flip U
  Bytes bytes = w.TakeBytes();
  const Bytes base = BaseRecordVersion4(source);
  bytes.insert(bytes.end(), base.begin(), base.end());

  std::size_t left = 99;
  auto read = recordtest::ReadObjectBack(bytes, &left);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(left, 0u);
  auto& d = static_cast<DS_StatObjConstructor&>(*read);
  EXPECT_EQ(d.angle.Get(), 90u);
  EXPECT_EQ(d.flipV.Get(), 1);
  EXPECT_EQ(d.flipU.Get(), 7);
  EXPECT_EQ(d.placement.extraB.Get(), 48);
  EXPECT_EQ(d.picture.GetKey(), (FileKey{u"poppy.png", 17}));
  // Written again it is a version-2 record with the flips in the base record.
  const Bytes current = Written(d);
  auto again = recordtest::ReadObjectBack(current, &left);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(static_cast<DS_StatObjConstructor&>(*again).flipU.Get(), 7);
}

TEST(PictureRecords, ShortRecordsRaiseAnError) {
  particletest::ParticleEnv env;
  DS_FlowerConstructor flower;
  Fill(flower);
  const Bytes bytes = Written(flower);
  for (std::size_t cut : {bytes.size() / 4, bytes.size() / 2, bytes.size() - 1}) {
    const Bytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    std::size_t left = 0;
    EXPECT_THROW(recordtest::ReadObjectBack(part, &left), DocumentError) << cut;
  }
}

}  // namespace
}  // namespace pictures
