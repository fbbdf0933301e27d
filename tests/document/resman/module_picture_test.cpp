// The multi-frame module picture layout: what reads, and damaged counts that must load
// as missing without allocating what they claim.
#include <gtest/gtest.h>

#include "document/ModulePicture.h"
#include "resman_fixture.h"

namespace {

using namespace restest;

// Two durations and two records; the second record's empty data counts as no data.
TEST(ModulePictureLayout, ReadsDurationsAndRecords) {
  const Bytes bytes = ModulePictureBytes({0.5f, 0.25f}, {Named(u"a.tga", {1, 2, 3}), Named(u"b.tga", {})});
  const auto picture = ParseModulePicture(bytes.data(), bytes.size());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->durations, (std::vector<float>{0.5f, 0.25f}));
  ASSERT_EQ(picture->records.size(), 2u);
  EXPECT_EQ(picture->records[0].name, u"a.tga");
  EXPECT_EQ(picture->records[0].data, (Bytes{1, 2, 3}));
  EXPECT_EQ(picture->records[1].name, u"b.tga");
  EXPECT_FALSE(picture->records[1].HasData());
}

TEST(ModulePictureLayout, DamagedPicturesReadAsMissing) {
  // One four-byte record, shared by the damaged cases.
  const std::vector<DocResource> one = {Named(u"a.tga", {1, 2, 3, 4})};
  Bytes truncated = ModulePictureBytes({1.0f}, one);
  // Dropping three bytes cuts into the last record.
  truncated.resize(truncated.size() - 3);
  Bytes oversizedBlock = ModulePictureBytes({}, one);
  oversizedBlock[4 + 4 + 4 + 4 + 3] = 0xFF;  // high byte of the record's size
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"count only", {1, 0}},
      {"durations beyond the data", ModulePictureBytes({1.0f}, one, 0x40000000u)},
      {"huge duration count", ModulePictureBytes({}, {}, 0xFFFFFFF0u)},
      {"records beyond the data", ModulePictureBytes({}, one, UINT32_MAX, 0x10000000u)},
      {"one record too many", ModulePictureBytes({}, one, UINT32_MAX, 2)},
      {"truncated record", truncated},
      {"block larger than the data", oversizedBlock},
  };
  // Each damaged input gives an empty result, and the case name is printed on failure.
  for (const auto& c : cases) EXPECT_FALSE(ParseModulePicture(c.bytes.data(), c.bytes.size())) << c.what;
}

// Zero frames parses as a valid picture with no records, unlike damaged data.
TEST(ModulePictureLayout, NoFramesIsAPictureWithoutFrames) {
  const Bytes bytes = ModulePictureBytes({}, {});
  const auto picture = ParseModulePicture(bytes.data(), bytes.size());
  ASSERT_TRUE(picture);
  EXPECT_TRUE(picture->records.empty());
}

}  // namespace
