// The falling-leaf description's record: written and read back through the registry,
// written again byte for byte, the direction derived from the stored angle, and damaged
// records refused with a document error.
#include <gtest/gtest.h>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DocumentError.h"
#include "document/ObjectRegistries.h"
#include "document/ResourceBuffer.h"
#include "objects/models/DS_3D_in_2D_array_Constructor.h"
#include "tests/support/record_round_trip.h"

namespace {

using recordtest::Bytes;
using recordtest::Written;

// Sample gives every stored field a distinct value, so a reader that swapped or dropped a field
// would fail the round trip below. The mesh is embedded: resource id 0, the module is a source
// path, and it carries a display name and five data bytes. The texture is only a reference, id 71
// inside a module.
DS_3D_in_2D_array_Constructor Sample() {
  DS_3D_in_2D_array_Constructor d;
  d.name = u"Autumn";
  d.count.SetRaw(12);
  d.mesh = DocResource(0, u"C:\\scene\\leaf.x");
  d.mesh.SetName(u"leaf.x");
  d.mesh.SetData(5, "xof 0");
  d.texture = DocResource(71, u"common_res.dll");
  d.drift.size.SetRaw(40);
  d.drift.speed.SetRaw(70);
  d.drift.sway.SetRaw(30);
  d.drift.turnRate.SetRaw(5);
  d.drift.spin.SetRaw(120);
  d.drift.SetDirection(250);
  return d;
}

TEST(LeafRecord, RoundTripKeepsEveryFieldAndRewritesTheSameBytes) {
  const Bytes bytes = Written(Sample());
  // left starts at 99, so reading it back as 0 proves the reader consumed the record to its last
  // byte.
  std::size_t left = 99;
  auto read = recordtest::ReadObjectBack(bytes, &left);
  auto* d = dynamic_cast<DS_3D_in_2D_array_Constructor*>(read.get());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(d->name, u"Autumn");
  EXPECT_EQ(d->count.Get(), 12u);
  EXPECT_EQ(d->mesh.name, u"leaf.x");
  EXPECT_EQ(d->mesh.module, u"C:\\scene\\leaf.x");
  EXPECT_EQ(d->mesh.data, (std::vector<std::uint8_t>{'x', 'o', 'f', ' ', '0'}));
  EXPECT_EQ(d->texture.resourceId, 71u);
  EXPECT_EQ(d->texture.module, u"common_res.dll");
  EXPECT_EQ(d->drift.size.Get(), 40u);
  EXPECT_EQ(d->drift.speed.Get(), 70u);
  EXPECT_EQ(d->drift.sway.Get(), 30u);
  EXPECT_EQ(d->drift.turnRate.Get(), 5u);
  EXPECT_EQ(d->drift.spin.Get(), 120u);
  EXPECT_EQ(d->drift.directionAngle, 250u);
  // Writing the object that was read must give back the original bytes exactly, so reading and
  // writing use the same field order and encodings.
  EXPECT_EQ(Written(*d), bytes);
}

// A record with display name first and base-record name last, written field by field.
Bytes NamedRecord(const std::u16string& first, const std::u16string& last) {
  // The fields are written in the order the reader expects: class name, an int 1, display name,
  // count, mesh and texture resources, then six unsigned values. The test below reads the fifth
  // back as spin and the sixth as the direction angle. A nested base record follows, with its own
  // name and int 1.
  DS_IOF_W w;
  w.WriteString(u"DS_3D_in_2D_array_Constructor");
  w.WriteInt(1);
  w.WriteString(first);
  w.WriteUInt(3);
  w.WriteResource(DocResource(1, u"m.dll"));
  w.WriteResource(DocResource(2, u"m.dll"));
  for (std::uint32_t v : {10u, 20u, 30u, 40u, 50u, 270u}) w.WriteUInt(v);
  w.WriteString(u"DS_ABObj_Constructor");
  w.WriteInt(1);
  w.WriteString(last);
  return w.bytes();
}

// When the base record's name is not empty it replaces the display name read earlier; an empty one
// leaves the first name in place.
TEST(LeafRecord, BaseRecordNameReplacesTheFirstUnlessEmpty) {
  struct Case {
    std::u16string first, last, expected;
  };
  const Case cases[] = {{u"Autumn", u"Winter", u"Winter"}, {u"Leaves", u"", u"Leaves"}};
  for (const Case& c : cases) {
    auto read = recordtest::ReadObjectBack(NamedRecord(c.first, c.last));
    auto* d = dynamic_cast<DS_3D_in_2D_array_Constructor*>(read.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->name, c.expected);
    EXPECT_EQ(d->count.Get(), 3u);
    EXPECT_EQ(d->drift.spin.Get(), 50u);
    // The stored angle 270 is turned into a direction on read: (0, 1), which points down the
    // screen.
    EXPECT_NEAR(d->drift.direction.y, 1.0f, 1e-6);
  }
}

// Each case's crossDirection is (direction.y, -direction.x). At 0 degrees the direction is (1, 0)
// and the cross is (0, -1); at 270 the direction is (0, 1) and the cross is (1, 0).
TEST(LeafRecord, DirectionFollowsTheAngleOnScreen) {
  struct Case {
    unsigned angle;
    float dx, dy, cx, cy;
  };
  // y grows downwards: 90 degrees drifts up, 270 down.
  const Case cases[] = {{0, 1, 0, 0, -1}, {90, 0, -1, -1, 0}, {180, -1, 0, 0, 1}, {270, 0, 1, 1, 0}};
  for (const Case& c : cases) {
    LeafDriftParams p;
    p.SetDirection(c.angle);
    EXPECT_NEAR(p.direction.x, c.dx, 1e-6) << c.angle;
    EXPECT_NEAR(p.direction.y, c.dy, 1e-6) << c.angle;
    EXPECT_NEAR(p.crossDirection.x, c.cx, 1e-6) << c.angle;
    EXPECT_NEAR(p.crossDirection.y, c.cy, 1e-6) << c.angle;
  }
}

// Each shorter prefix of a valid record has to fail with a document error; none may produce a
// partly read object.
TEST(LeafRecord, EveryTruncationIsADocumentError) {
  const Bytes bytes = Written(Sample());
  recordtest::ExpectEveryCutIsADocumentError(bytes, [&](const Bytes& cut) { return recordtest::ReadObjectBack(cut); });
}

}  // namespace
