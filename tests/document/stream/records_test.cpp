/*
 * Tests the record encodings. A Resource is a u32 id, a module string, a u32 size with that many
 * bytes and a name string. A blob is a size, its bytes and a name. A list is a u32 count whose
 * elements are appended to the destination, and a GUID is its braced text. DocResource's own
 * operations and FileNameFromPath are covered as well. Sizes or counts larger than the remaining
 * data throw DocumentError before the destination changes.
 */
#include <gtest/gtest.h>

#include "document/DocResource.h"
#include "document/DocStreamValues.h"
#include "document/DocumentError.h"
#include "platform/win32/guid.h"
#include "stream_fixture.h"

namespace {

// Resource id 5, module "Mod01", size 2, bytes 01 02, name "n".
const Bytes kResource30 = Concat({{5, 0, 0, 0},
                                  {0xFF, 0xFE, 0xFF, 5},
                                  Utf16le(u"Mod01"),
                                  {2, 0, 0, 0, 1, 2},
                                  {0xFF, 0xFE, 0xFF, 1},
                                  Utf16le(u"n")});

// The 30 bytes are 4 for the id, 4 plus 10 for "Mod01", 4 plus 2 for the size and data, and 4 plus
// 2 for "n". The extra 0xEE shows that the read stops there.
TEST(Resource, ReadsTheThirtyByteExampleAndWritesItBack) {
  ASSERT_EQ(kResource30.size(), 30u);
  Reader r(Concat({kResource30, {0xEE}}));
  DocResource res = DocResource::ReadNamed(r.stream);
  EXPECT_EQ(r.consumed(), 30u);
  EXPECT_EQ(res.resourceId, 5u);
  EXPECT_EQ(res.module, u"Mod01");
  EXPECT_EQ(res.data, (Bytes{1, 2}));
  EXPECT_EQ(res.size(), 2u);
  EXPECT_EQ(res.name, u"n");

  DS_IOF_W w;
  w.WriteResource(res);
  EXPECT_EQ(w.bytes(), kResource30);

  DocResource parsed;
  // ParseFromMemory returns how many bytes it used; one byte fewer cuts the name's text short, so
  // it throws.
  EXPECT_EQ(parsed.ParseFromMemory(kResource30.data(), kResource30.size()), 30u);
  EXPECT_EQ(parsed.data, res.data);
  EXPECT_THROW(parsed.ParseFromMemory(kResource30.data(), 29), DocumentError);
}

TEST(Resource, ANegativeIdOnTheWireIsUnsigned) {
  DocResource res(0xFFFFFFFFu, u"m.dll");
  DS_IOF_W w;
  w.WriteResource(res);
  Reader r(w.bytes());
  EXPECT_EQ(DocResource::ReadNamed(r.stream).resourceId, 0xFFFFFFFFu);
}

// The 12 bytes consumed are the zero size, the 4-byte string header and two UTF-16 units.
TEST(Blob, SizeZeroAllocatesNothingAndStillReadsTheName) {
  Reader r(Concat({{0, 0, 0, 0, 0xFF, 0xFE, 0xFF, 2}, Utf16le(u"nm")}));
  DocBlob blob;
  blob.data = {9, 9};
  r.stream.ReadBlob(blob);
  EXPECT_EQ(blob.name, u"nm");
  EXPECT_EQ(blob.data, (Bytes{9, 9}));  // the earlier block stays
  EXPECT_EQ(r.consumed(), 12u);
}

TEST(Blob, RoundTripsAndRejectsASizeBeyondTheData) {
  DocBlob blob(u"file.png");
  blob.data = {0, 1, 2, 3, 255};
  DS_IOF_W w;
  w.WriteBlob(blob);
  Reader r(w.bytes());
  DocBlob back;
  r.stream.ReadBlob(back);
  EXPECT_EQ(back.name, blob.name);
  EXPECT_EQ(back.data, blob.data);

  // A size of 0xFFFFFFFF with 3 bytes left throws, and back keeps the data from the earlier read.
  Reader huge({0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3});
  EXPECT_THROW(huge.stream.ReadBlob(back), DocumentError);
  EXPECT_EQ(back.data, blob.data);
}

TEST(Resource, RecordOperations) {
  DocResource res(u"a.png");
  EXPECT_EQ(res.resourceId, 0u);
  EXPECT_FALSE(res.HasData());
  const std::uint8_t bytes[] = {4, 5, 6};
  res.SetData(3, bytes);
  DocResource copy = res;
  EXPECT_EQ(copy.data, (Bytes{4, 5, 6}));
  EXPECT_NE(copy.data.data(), res.data.data());

  res.SetName(u"a.png");  // same name keeps the data
  EXPECT_EQ(res.size(), 3u);
  // The names are compared exactly, so a change of case counts as a new name.
  res.SetName(u"A.png");  // another name frees it
  EXPECT_EQ(res.name, u"A.png");
  EXPECT_EQ(res.size(), 0u);

  DocResource fromModule(12, u"common_res.dll");
  EXPECT_EQ(fromModule.name, u"");
  EXPECT_EQ(fromModule.module, u"common_res.dll");
  EXPECT_EQ(fromModule.size(), 0u);
}

TEST(Lists, AppendToWhatTheDestinationHolds) {
  DS_IOF_W w;
  WriteFloatVector(w, {1.0f, -2.5f});
  std::vector<DocResource> list(1);
  list[0].name = u"first";
  std::vector<DocResource> twoRecords = {DocResource(3, u"m"), DocResource(u"x")};
  WriteDocResourceList(w, twoRecords);
  // The last count is 0, for the final ReadFloatVector.
  w.WriteInt(0);
  Reader r(w.bytes());

  std::vector<float> floats = {9.0f};
  ReadFloatVector(r.stream, floats);
  EXPECT_EQ(floats, (std::vector<float>{9.0f, 1.0f, -2.5f}));
  // The two records read are appended after the one already in the list.
  ReadDocResourceList(r.stream, list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name, u"first");
  EXPECT_EQ(list[1].resourceId, 3u);
  EXPECT_EQ(list[2].name, u"x");
  const std::size_t before = r.consumed();
  ReadFloatVector(r.stream, floats);  // count 0 reads four bytes only
  EXPECT_EQ(r.consumed(), before + 4);
  EXPECT_EQ(floats.size(), 3u);
}

TEST(Lists, CountsBeyondTheDataRaiseBeforeAllocating) {
  // A count is compared as unsigned: -1 is four billion elements.
  for (const Bytes& bytes : {Bytes{0xFF, 0xFF, 0xFF, 0xFF}, Bytes{3, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0},
                             Bytes{0x00, 0x00, 0x00, 0x40}}) {
    Reader r(bytes);
    std::vector<float> floats;
    EXPECT_THROW(ReadFloatVector(r.stream, floats), DocumentError);
    EXPECT_EQ(floats.capacity(), 0u);
  }
  // Two resources need at least 32 bytes.
  Reader r(Concat({{2, 0, 0, 0}, Bytes(20, 0)}));
  std::vector<DocResource> list;
  EXPECT_THROW(ReadDocResourceList(r.stream, list), DocumentError);
  EXPECT_TRUE(list.empty());
}

TEST(Guid, RoundTripsAsItsRegistryText) {
  const GUID g = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  DS_IOF_W w;
  WriteGuid(w, g);
  // The text is 38 UTF-16 units, so the one-byte length form 0x26 follows the marker.
  EXPECT_EQ(w.bytes(), Concat({{0xFF, 0xFE, 0xFF, 38}, Utf16le(u"{12345678-9ABC-DEF0-0123-456789ABCDEF}")}));
  Reader r(w.bytes());
  GUID back{};
  ReadGuid(r.stream, back);
  EXPECT_EQ(back, g);
}

TEST(Guid, TextThatDoesNotParseGivesTheNullGuid) {
  for (const std::u16string& text : {std::u16string(u"not a guid"), std::u16string()}) {
    DS_IOF_W w;
    w.WriteString(text);
    Reader r(w.bytes());
    // The GUID is preset to a non-null value so that the reset to GUID_NULL is seen for both bad
    // and empty text.
    GUID g = {1, 2, 3, {4}};
    ReadGuid(r.stream, g);
    EXPECT_EQ(g, GUID_NULL);
  }
}

TEST(FileNameFromPath, TakesTheTextAfterTheLastBackslash) {
  // Only a backslash separates. A name without one, or one that ends in it, gives empty text, and
  // forward slashes do not count.
  EXPECT_EQ(FileNameFromPath(u"C:\\pics\\leaf.png"), u"leaf.png");
  EXPECT_EQ(FileNameFromPath(u"leaf.png"), u"");
  EXPECT_EQ(FileNameFromPath(u"dir\\"), u"");
  EXPECT_EQ(FileNameFromPath(u"a/b/c"), u"");
}

}  // namespace
