// The clock's record (with the 3D model and view parts nested in it): defaults, written
// and read back through the registry, written again byte for byte, damaged records.
#include <gtest/gtest.h>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DocumentError.h"
#include "document/ObjectRegistries.h"
#include "document/ResourceBuffer.h"
#include "objects/models/DS_ClockConstructor.h"
#include "render/ViewMetrics.h"
#include "tests/support/record_round_trip.h"
#include "tests/support/view_fixture.h"

namespace {

using recordtest::Bytes;
using recordtest::Written;

// The view is 1025 x 769, an odd size in both directions, so the default centre shows how halving
// rounds.
class ClockRecord : public sw_test::ViewTest<1025, 769> {
 protected:
};

// A new clock points at resources 70 (mesh), 71 (dial texture) and 72 (hands texture) in one
// module. Its default size is 400, count 1 and speed 50.
TEST_F(ClockRecord, DefaultsNameTheClockResourcesAndTheViewCentre) {
  DS_ClockConstructor clock;
  EXPECT_EQ(clock.mesh.GetKey(), (FileKey{u"common_res.dll", 70}));
  EXPECT_EQ(clock.texture.GetKey(), (FileKey{u"common_res.dll", 71}));
  EXPECT_EQ(clock.handsTexture.GetKey(), (FileKey{u"common_res.dll", 72}));
  EXPECT_EQ(clock.size.Get(), 400u);
  EXPECT_EQ(clock.count.Get(), 1u);
  EXPECT_EQ(clock.speed.Get(), 50u);
  // The default centre is half the view with integer division: 1025 / 2 = 512 and 769 / 2 = 384.
  EXPECT_EQ(clock.placement.extraA.Get(), 512);
  EXPECT_EQ(clock.placement.extraB.Get(), 384);
  EXPECT_EQ(clock.placement.left.Get(), 0);
  EXPECT_EQ(clock.GetHandleState(), 1);
}

TEST_F(ClockRecord, RoundTripKeepsEveryFieldAndRewritesTheSameBytes) {
  DS_ClockConstructor clock;
  clock.name = u"Wall clock";
  clock.placement.left.SetRaw(-10);
  clock.placement.right.SetRaw(90);
  clock.placement.top.SetRaw(5);
  clock.placement.bottom.SetRaw(105);
  clock.placement.extraA.SetRaw(40);
  clock.placement.extraB.SetRaw(55);
  // An id above 32 bits and a negative id make sure resource keys are written and read as signed
  // 64-bit values.
  clock.handsTexture.SetKeyRaw(FileKey{u"hands.png", 0x123456789LL});
  clock.texture.SetKeyRaw(FileKey{u"dial.png", 77});
  clock.mesh.SetKeyRaw(FileKey{u"clock.x", -3});
  clock.count.SetRaw(3);
  clock.size.SetRaw(100);
  clock.speed.SetRaw(20);
  clock.storedFlag = true;
  const Bytes bytes = Written(clock);

  // The record stores the centre 40, 55, so a view width that would give a different default must
  // not show up after reading.
  metrics_.viewWidth = 10;  // the reader's default centre is overwritten
  std::size_t left = 99;
  auto read = recordtest::ReadObjectBack(bytes, &left);
  auto* c = dynamic_cast<DS_ClockConstructor*>(read.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(c->name, u"Wall clock");
  EXPECT_EQ(c->placement.left.Get(), -10);
  EXPECT_EQ(c->placement.right.Get(), 90);
  EXPECT_EQ(c->placement.top.Get(), 5);
  EXPECT_EQ(c->placement.bottom.Get(), 105);
  EXPECT_EQ(c->placement.extraA.Get(), 40);
  EXPECT_EQ(c->placement.extraB.Get(), 55);
  EXPECT_EQ(c->handsTexture.GetKey(), (FileKey{u"hands.png", 0x123456789LL}));
  EXPECT_EQ(c->texture.GetKey(), (FileKey{u"dial.png", 77}));
  EXPECT_EQ(c->mesh.GetKey(), (FileKey{u"clock.x", -3}));
  EXPECT_EQ(c->count.Get(), 3u);
  EXPECT_EQ(c->size.Get(), 100u);
  EXPECT_EQ(c->speed.Get(), 20u);
  EXPECT_TRUE(c->storedFlag);
  EXPECT_EQ(Written(*c), bytes);

  // A clone carries the same record (its pixel rectangle derived again for the same view).
  metrics_.viewWidth = 1025;
  // The clone is written again under the view the record came from, so the bytes match.
  std::unique_ptr<DS_3D_Obj_Ctrl> clone(c->Clone());
  EXPECT_EQ(Written(*clone), bytes);
}

TEST_F(ClockRecord, NestedPartsKeepTheirOrder) {
  // The expected head has six parts in order. First the class name and version 1, then the
  // placement's six values as unsigned longs: four edges, then the centre. Next is the hands
  // texture key as a module string plus a 64-bit id. The nested 3D part follows with count, size,
  // dial key and mesh key, and the head ends at the view part's name.
  DS_ClockConstructor clock;
  DS_IOF_W expected;
  expected.WriteString(u"DS_ClockConstructor");
  expected.WriteInt(1);
  for (int v : {0, 0, 0, 0, 512, 384}) expected.WriteULong(static_cast<std::uint32_t>(v));
  expected.WriteString(u"common_res.dll");
  expected.WriteInt64(72);
  expected.WriteString(u"DS_3D_Obj_Ctrl");
  expected.WriteInt(1);
  expected.WriteUInt(1);
  expected.WriteUInt(400);
  expected.WriteString(u"common_res.dll");
  expected.WriteInt64(71);
  expected.WriteString(u"common_res.dll");
  expected.WriteInt64(70);
  expected.WriteString(u"DS_ViewObjCtrl");
  const Bytes head = expected.bytes();
  const Bytes bytes = Written(clock);
  ASSERT_GE(bytes.size(), head.size());
  // Only this prefix is compared; the bytes of the nested view part are not checked here.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
}

TEST_F(ClockRecord, EveryTruncationIsADocumentError) {
  // A default clock with no edits is enough to exercise every cut.
  const Bytes bytes = Written(DS_ClockConstructor{});
  recordtest::ExpectEveryCutIsADocumentError(bytes, [&](const Bytes& cut) { return recordtest::ReadObjectBack(cut); });
}

}  // namespace
