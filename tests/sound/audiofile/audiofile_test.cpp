/*
 * Checks the byte layout of an audio file record and of lists of such records, built by hand from
 * length-prefixed UTF-16 strings and little-endian 32-bit numbers. Each record is written with
 * DS_IOF_W and compared byte for byte, then read back through DS_IOF_R over a ResourceBuffer.
 * Reads must leave the buffer fully consumed. Bad counts or cut-short input must raise
 * DocumentError and keep nothing partly read.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DocumentError.h"
#include "sound/DS_AudioFile.h"

namespace {

// Encodes a string as the marker bytes FF FE FF, a single length byte, then each character as a
// two-byte little-endian code unit, so inputs must stay under 256 characters.
std::vector<std::uint8_t> Wide(const char* ascii) {
  std::vector<std::uint8_t> out = {0xFF, 0xFE, 0xFF, static_cast<std::uint8_t>(std::strlen(ascii))};
  for (const char* p = ascii; *p; ++p) out.insert(out.end(), {static_cast<std::uint8_t>(*p), 0});
  return out;
}

std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(DS_AudioFile, RecordIsByteExactAndRoundTrips) {
  DS_AudioFile item;
  item.name = u"Song";
  item.data.name = u"C:\\m.mp3";
  item.data.data = {1, 2, 3};
  DS_IOF_W w;
  item.Write(w);
  // The record is the class name, version 1, the name, the data's 4-byte length and bytes, and
  // only then the data's path.
  const auto expected = Join({Wide("DS_AudioFile"), {1, 0, 0, 0}, Wide("Song"), {3, 0, 0, 0, 1, 2, 3}, Wide("C:\\m.mp3")});
  ASSERT_EQ(w.bytes(), expected);

  ResourceBuffer buffer(expected.data(), expected.size());
  DS_IOF_R<ResourceBuffer> in(&buffer);
  auto back = DS_AudioFile::ReadNew(in);
  EXPECT_EQ(back->name, item.name);
  EXPECT_EQ(back->data.name, item.data.name);
  EXPECT_EQ(back->data.data, item.data.data);
  // Zero remaining proves the reader took exactly the bytes the writer produced.
  EXPECT_EQ(buffer.Remaining(), 0u);
}

TEST(DS_AudioFile, AnyHeaderIsReadTheSameWay) {
  // A foreign class name and version 9 are read past unchecked, and a zero data length yields no
  // data.
  const auto bytes = Join({Wide("Other"), {9, 0, 0, 0}, Wide("n"), {0, 0, 0, 0}, Wide("/music/a.ogg")});
  ResourceBuffer buffer(bytes.data(), bytes.size());
  DS_IOF_R<ResourceBuffer> in(&buffer);
  auto item = DS_AudioFile::ReadNew(in);
  EXPECT_EQ(item->name, u"n");
  EXPECT_EQ(item->data.name, u"/music/a.ogg");
  EXPECT_FALSE(item->data.HasData());
}

TEST(AudioFileList, RoundTripsAppendsAndRejectsImpossibleCounts) {
  AudioFileList list;
  for (const char16_t* n : {u"one", u"two"}) {
    SharedRef<DS_AudioFile> item(new DS_AudioFile);
    item->name = n;
    list.push_back(item);
  }
  DS_IOF_W w;
  WriteAudioFileList(w, list);
  WriteAudioFileList(w, {});
  ResourceBuffer buffer(w.bytes().data(), w.bytes().size());
  DS_IOF_R<ResourceBuffer> in(&buffer);
  // The list starts with one null entry, so the read must append after it rather than replace it.
  AudioFileList read(1);
  ReadAudioFileList(read, in);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_TRUE(read[0].IsNull());
  EXPECT_EQ(read[2]->name, u"two");
  // A count of one means the list holds the only reference to each item it read.
  EXPECT_EQ(read[1].count(), 1);
  // The second written list is empty, so reading it appends nothing.
  ReadAudioFileList(read, in);
  EXPECT_EQ(read.size(), 3u);
  EXPECT_EQ(buffer.Remaining(), 0u);

  // A count of 0x0FFFFFFF followed by only four bytes cannot be satisfied and must be refused
  // before anything is added.
  const std::vector<std::uint8_t> huge = {0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0};
  ResourceBuffer hb(huge.data(), huge.size());
  DS_IOF_R<ResourceBuffer> hin(&hb);
  AudioFileList none;
  EXPECT_THROW(ReadAudioFileList(none, hin), DocumentError);
  EXPECT_TRUE(none.empty());

  // A list whose last item is cut short keeps nothing half-read.
  std::vector<std::uint8_t> cut(w.bytes().begin(), w.bytes().end() - 6);
  // Dropping the last six bytes removes the empty list's count and the end of the second item, so
  // only the first item may survive.
  ResourceBuffer cb(cut.data(), cut.size());
  DS_IOF_R<ResourceBuffer> cin(&cb);
  AudioFileList partial;
  EXPECT_THROW(ReadAudioFileList(partial, cin), DocumentError);
  EXPECT_EQ(partial.size(), 1u);
}

}  // namespace
