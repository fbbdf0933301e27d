// The sound description's document record: its exact bytes, reading through the
// description registry, and damaged records.
#include <gtest/gtest.h>

#include <cstring>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DocumentError.h"
#include "document/ObjectRegistries.h"
#include "sound/DS_WAV_Constructor.h"
#include "tests/support/record_round_trip.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Same string encoding as the record reader expects: FF FE FF, a one-byte length, then two-byte
// little-endian characters.
Bytes Wide(const char* ascii) {
  Bytes out = {0xFF, 0xFE, 0xFF, static_cast<std::uint8_t>(std::strlen(ascii))};
  for (const char* p = ascii; *p; ++p) out.insert(out.end(), {static_cast<std::uint8_t>(*p), 0});
  return out;
}

// Writes the low n bytes of v, least significant first; for example, Le(41, 4) gives 29 00 00 00.
Bytes Le(std::uint64_t v, int n) {
  Bytes out;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A whole record with the given headers and values.
Bytes Record(const char* outerName, int outerVersion, const char* innerName, int innerVersion,
             std::initializer_list<std::uint32_t> values) {
  // The values are written as consecutive 4-byte little-endian fields in the order given.
  Bytes fields;
  for (std::uint32_t v : values) fields = Join({fields, Le(v, 4)});
  // Layout: outer class name and version, the file link's path and 8-byte stamp, inner class name
  // and version, the values, then the base class header with version 1 and the name. The stamp
  // exceeds 32 bits so that its full 8-byte width is exercised.
  return Join({Wide(outerName), Le(outerVersion, 4), Wide("common_res.dll"), Le(0x100000000ull + 41, 8),
               Wide(innerName), Le(innerVersion, 4), fields, Wide("DS_ABObj_Constructor"), Le(1, 4),
               Wide("rain")});
}

TEST(DS_WAV_Constructor, RecordIsByteExactAndReadsBack) {
  DS_WAV_Constructor d;
  d.file.SetKeyRaw(FileKey{u"common_res.dll", 0x100000000ll + 41});
  d.volume.SetRaw(80);
  d.balance.SetRaw(20);
  d.mode.SetRaw(1);
  d.minInterval.SetRaw(3);
  d.maxInterval.SetRaw(9);
  d.name = u"rain";
  DS_IOF_W w;
  d.Write(w);
  // The values appear in the order volume, balance, mode, minInterval, maxInterval.
  const Bytes expected = Record("DS_WAV_Constructor", 1, "DS_Sound_Ctrl", 2, {80, 20, 1, 3, 9});
  ASSERT_EQ(w.bytes(), expected);

  // Starting at 1 proves that the read really sets the remaining count to zero.
  std::size_t left = 1;
  auto read = recordtest::ReadObjectBack(expected, &left);
  auto* back = dynamic_cast<DS_WAV_Constructor*>(read.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(back->file.GetPath(), u"common_res.dll");
  EXPECT_EQ(back->file.GetStamp(), 0x100000000ll + 41);
  EXPECT_EQ(back->volume.Get(), 80u);
  EXPECT_EQ(back->balance.Get(), 20u);
  EXPECT_EQ(back->mode.Get(), 1u);
  EXPECT_EQ(back->minInterval.Get(), 3u);
  EXPECT_EQ(back->maxInterval.Get(), 9u);
  EXPECT_EQ(back->name, u"rain");
  // Reading only restores fields; it loads no buffer and resets the next play time.
  EXPECT_EQ(back->GetBuffer(), nullptr);
  EXPECT_EQ(back->nextPlayTime, 0.0f);
}

TEST(DS_WAV_Constructor, DefaultsAndAnyInnerHeader) {
  DS_WAV_Constructor fresh;
  EXPECT_EQ(fresh.volume.Get(), 100u);
  EXPECT_EQ(fresh.balance.Get(), 50u);
  EXPECT_EQ(fresh.mode.Get(), 0u);
  EXPECT_EQ(fresh.minInterval.Get(), 0u);
  // A fresh description plays at full volume, centred, in mode 0, with intervals from 0 to 5.
  EXPECT_EQ(fresh.maxInterval.Get(), 5u);
  EXPECT_TRUE(fresh.file.GetPath().empty());

  // Versions and the inner class name are not checked; the layout is the same.
  for (int version : {0, 1, 7}) {
    // Versions 0, 1 and 7 and any inner class name are read with the same layout.
    auto read = recordtest::ReadObjectBack(Record("DS_WAV_Constructor", version, "Whatever", version + 1, {0, 100, 0, 0, 0}));
    auto* back = dynamic_cast<DS_WAV_Constructor*>(read.get());
    ASSERT_NE(back, nullptr) << version;
    EXPECT_EQ(back->volume.Get(), 0u);
    EXPECT_EQ(back->balance.Get(), 100u);
    EXPECT_EQ(back->name, u"rain");
  }
}

TEST(DS_WAV_Constructor, TruncatedRecordsRaiseDocumentErrors) {
  const Bytes whole = Record("DS_WAV_Constructor", 1, "DS_Sound_Ctrl", 2, {80, 20, 1, 3, 9});
  // Every truncation of a whole record must throw DocumentError rather than return a partial
  // object.
  recordtest::ExpectEveryCutIsADocumentError(whole, [](const Bytes& cut) { return recordtest::ReadObjectBack(cut); });
  // Values that end early are not half stored.
  DS_WAV_Constructor d;
  // ReadFields starts after the outer header, so the input begins at the file link and stops after
  // two of the five values.
  const Bytes partial = Join({Wide("common_res.dll"), Le(41, 8), Wide("DS_Sound_Ctrl"), Le(2, 4), Le(7, 4), Le(8, 4)});
  ResourceBuffer buffer(partial.data(), partial.size());
  DS_IOF_R<ResourceBuffer> in(&buffer);
  EXPECT_THROW(d.ReadFields(in, 1), DocumentError);
  // The 7 and 8 that were read are not applied, so the defaults remain.
  EXPECT_EQ(d.volume.Get(), 100u);
  EXPECT_EQ(d.balance.Get(), 50u);
}

}  // namespace
