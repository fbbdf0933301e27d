// The butterfly record (with the 3D model and view parts nested in it): defaults, both
// versions through the registry, the rewritten bytes, copies, damaged records.
#include <gtest/gtest.h>

#include <cstring>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DocumentError.h"
#include "document/ObjectRegistries.h"
#include "document/ResourceBuffer.h"
#include "objects/models/DS_ButterflyConstructor.h"
#include "render/ViewMetrics.h"
#include "tests/support/record_round_trip.h"
#include "tests/support/view_fixture.h"

namespace {

using recordtest::Bytes;
using recordtest::Written;

// The fixture's 800 x 600 view is what the pixel rectangle is measured against: the fractions
// ExpectCustom wants are 200 / 800 = 0.25 and 300 / 600 = 0.5.
class ButterflyRecord : public sw_test::ViewTest<800, 600> {
 protected:
  // A description unlike the defaults in every field.
  static void Customise(DS_ButterflyConstructor& b) {
    b.name = u"Swallowtails";
    // This key number needs more than 32 bits and the next one is negative, so both the width and
    // the sign of the stored number are exercised.
    b.bodyTexture.SetKeyRaw(FileKey{u"body.png", 0x1234567890LL});
    b.bodyMesh.SetKeyRaw(FileKey{u"body.x", -2});
    b.texture.SetKeyRaw(FileKey{u"wing.png", 9});
    b.mesh.SetKeyRaw(FileKey{u"wing.x", 10});
    b.firstExtra.Set(7u);
    b.secondExtra.Set(0u);
    b.wingScale = 1.75f;
    b.count.SetRaw(6);
    b.size.SetRaw(35);
    b.speed.SetRaw(80);
    b.pixelRect.left.Set(200);  // the fractions follow: 0.25
    b.pixelRect.bottom.Set(300);  // 0.5
  }

  // Checks each field Customise set and the values derived from them: the extras' scaled values
  // equal their raw values under the default scale, the rectangle comes back as fractions, and the
  // stored flag stays true.
  static void ExpectCustom(const DS_ButterflyConstructor& b) {
    EXPECT_EQ(b.name, u"Swallowtails");
    EXPECT_EQ(b.bodyTexture.GetKey(), (FileKey{u"body.png", 0x1234567890LL}));
    EXPECT_EQ(b.bodyMesh.GetKey(), (FileKey{u"body.x", -2}));
    EXPECT_EQ(b.texture.GetKey(), (FileKey{u"wing.png", 9}));
    EXPECT_EQ(b.mesh.GetKey(), (FileKey{u"wing.x", 10}));
    EXPECT_EQ(b.firstExtra.Get(), 7u);
    EXPECT_EQ(b.firstExtra.scaled(), 7.0f);
    EXPECT_EQ(b.secondExtra.Get(), 0u);
    EXPECT_EQ(b.secondExtra.scaled(), 0.0f);
    EXPECT_EQ(b.wingScale, 1.75f);
    EXPECT_EQ(b.count.Get(), 6u);
    EXPECT_EQ(b.size.Get(), 35u);
    EXPECT_EQ(b.speed.Get(), 80u);
    EXPECT_EQ(b.relLeft, 0.25f);
    EXPECT_EQ(b.relBottom, 0.5f);
    EXPECT_TRUE(b.storedFlag);
  }

};

TEST_F(ButterflyRecord, DefaultsNameTheCommonResources) {
  DS_ButterflyConstructor b;
  EXPECT_EQ(b.bodyTexture.GetKey(), (FileKey{u"common_res.dll", 6}));
  EXPECT_EQ(b.bodyMesh.GetKey(), (FileKey{u"common_res.dll", 68}));
  EXPECT_EQ(b.mesh.GetKey(), (FileKey{u"common_res.dll", 69}));
  EXPECT_EQ(b.texture.GetKey(), FileKey{});
  EXPECT_EQ(b.size.Get(), 100u);
  EXPECT_EQ(b.count.Get(), 1u);
  EXPECT_EQ(b.speed.Get(), 50u);
  EXPECT_TRUE(b.storedFlag);
  EXPECT_EQ(b.firstExtra.scaled(), 50.0f);
  EXPECT_EQ(b.secondExtra.scaled(), 50.0f);
  EXPECT_EQ(b.wingScale, 1.0f);
  EXPECT_EQ(b.GetHandleState(), 0);
}

TEST_F(ButterflyRecord, RoundTripAndCopiesKeepEveryField) {
  DS_ButterflyConstructor b;
  Customise(b);
  const Bytes bytes = Written(b);

  // Seeded with a non-zero value, so reading zero afterwards proves the reader reported it and the
  // record was used to its last byte.
  std::size_t left = 99;
  auto read = recordtest::ReadObjectBack(bytes, &left);
  // The registry picks the type from the name at the head of the record; a null here means it
  // built some other type or none.
  auto* r = dynamic_cast<DS_ButterflyConstructor*>(read.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(left, 0u);
  ExpectCustom(*r);
  EXPECT_EQ(Written(*r), bytes);

  std::unique_ptr<DS_3D_Obj_Ctrl> clone(r->Clone());
  ExpectCustom(dynamic_cast<DS_ButterflyConstructor&>(*clone));
  EXPECT_EQ(Written(*clone), bytes);
}

TEST_F(ButterflyRecord, ExtrasKeepTheirScaleInCopiesAndFollowWhatIsRead) {
  DS_ButterflyConstructor b;
  // With scale 0.5 and offset 2, the raw 10 scales to 10 * 0.5 + 2 = 7; the copy must carry that
  // scale along, while the untouched second extra keeps its default 50.
  b.firstExtra.SetScale(0.5f, 2.0f);
  b.firstExtra.Set(10u);
  DS_ButterflyConstructor copy(b);
  EXPECT_EQ(copy.firstExtra.scaled(), 7.0f);
  EXPECT_EQ(copy.secondExtra.scaled(), 50.0f);

  // What is read reaches the scaled copy of the reading description.
  Bytes bytes = Written(b);
  DS_ButterflyConstructor target;
  // The record holds the raw 10, which this target's scale 2 and offset 0 turn into 20 rather than
  // the writer's 7.
  target.firstExtra.SetScale(2.0f, 0.0f);
  ResourceBuffer buffer(bytes.data(), bytes.size());
  DS_IOF_R<ResourceBuffer> in(&buffer);
  std::u16string name;
  std::int32_t version = 0;
  // ReadFields reads only the body, so the name and version at the head are taken off by hand
  // first and the version is passed in.
  in.ReadString(name);
  in.ReadInt(version);
  target.ReadFields(in, version);
  EXPECT_EQ(target.firstExtra.scaled(), 20.0f);
}

// Items 1 to 4 of a record of the given version, the wing scale when version >= 2, then a
// default model part.
Bytes HandWritten(std::int32_t version, bool withWingScale, float wingScale) {
  DS_IOF_W out;
  out.WriteString(u"DS_ButterflyConstructor");
  out.WriteInt(version);
  out.WriteString(u"b.png");
  out.WriteInt64(4);
  out.WriteString(u"b.x");
  out.WriteInt64(5);
  out.WriteUInt(60);
  out.WriteUInt(70);
  if (withWingScale) out.WriteFloat(wingScale);
  DS_ButterflyConstructor model;
  // The qualified call writes only the base model part, with default values, so the butterfly
  // fields written above are all that the test chooses.
  model.DS_3D_Obj_Ctrl::WriteRecord(out);
  return out.bytes();
}

TEST_F(ButterflyRecord, VersionsDecideWhetherAWingScaleIsStored) {
  const struct {
    std::int32_t version;
    bool withWingScale;
    float expected;
  } cases[] = {{1, false, 1.0f}, {0, false, 1.0f}, {2, true, 0.5f}, {3, true, 0.5f}, {-1, true, 0.5f}};
  for (const auto& c : cases) {
    std::size_t left = 99;
    auto read = recordtest::ReadObjectBack(HandWritten(c.version, c.withWingScale, 0.5f), &left);
    auto* r = dynamic_cast<DS_ButterflyConstructor*>(read.get());
    ASSERT_NE(r, nullptr) << c.version;
    EXPECT_EQ(left, 0u) << c.version;
    EXPECT_EQ(r->wingScale, c.expected) << c.version;
    EXPECT_EQ(r->bodyMesh.GetKey(), (FileKey{u"b.x", 5})) << c.version;
    EXPECT_EQ(r->firstExtra.scaled(), 60.0f) << c.version;
    EXPECT_EQ(r->secondExtra.scaled(), 70.0f) << c.version;
    // Written again it is a version-2 record.
    const Bytes again = Written(*r);
    std::int32_t written = 0;
    // The version follows the type name: 4 bytes ahead of the name, then its 23 UTF-16 characters
    // at 2 bytes each.
    std::memcpy(&written, again.data() + 4 + 2 * 23, 4);
    EXPECT_EQ(written, 2);
  }
}

TEST_F(ButterflyRecord, EveryTruncationIsADocumentError) {
  DS_ButterflyConstructor b;
  Customise(b);
  const Bytes bytes = Written(b);
  recordtest::ExpectEveryCutIsADocumentError(bytes, [&](const Bytes& cut) { return recordtest::ReadObjectBack(cut); });
}

}  // namespace
