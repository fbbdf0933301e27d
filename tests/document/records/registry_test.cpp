/*
 * Tests a registry that turns a class name read from a stream into a newly built description
 * object. Each record starts with a class name and a version; the registry reads both, builds the
 * class registered under that name, and leaves the rest of the record for that object to read. The
 * test classes are registered through a callback given to the registry's constructor, and one name
 * is registered twice. Each test writes bytes with DS_IOF_W and reads them back through a DS_IOF_R
 * over a ResourceBuffer. It then checks the class built, its fields, how far the stream was
 * consumed, and the failures on unknown names and cut records.
 */
#include <gtest/gtest.h>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/ObjectRegistries.h"

namespace {

// A description with one Float of its own before its base record.
struct RainLike : DS_ABObj_Constructor {
  int versionRead = -1;
  float amount = 0;
  // Stores the version it was given so tests can check it, then reads in the order Write emits
  // after the name and version: the Float first, then the base record.
  void ReadFields(DS_IOF_Virtual& stream, int version) {
    versionRead = version;
    stream.ReadFloat(amount);
    ReadRecord(stream);
  }
  void Write(DS_IOF_Virtual& stream) const override {
    stream.WriteString(u"RainLike");
    stream.WriteInt(4);
    stream.WriteFloat(amount);
    WriteRecord(stream);
  }
  std::unique_ptr<DS_ABObj> CreateABObj() override { return nullptr; }
};

// Adds nothing, so only a dynamic_cast shows which registration built an object.
struct SnowLike : RainLike {};

void RegisterTestClasses(ConstructorRegistry& registry) {
  registry.Add<RainLike>(u"RainLike");
  registry.Add<SnowLike>(u"SnowLike");
  registry.Add<RainLike>(u"SnowLike");  // a second registration keeps the first
}

// Members initialise in declaration order, so the bytes exist before the buffer views them and the
// buffer exists before the reader wraps it.
struct Stream {
  explicit Stream(std::vector<std::uint8_t> b) : bytes(std::move(b)), buffer(bytes.data(), bytes.size()), in(&buffer) {}
  std::vector<std::uint8_t> bytes;
  ResourceBuffer buffer;
  DS_IOF_R<ResourceBuffer> in;
};

TEST(ClassRegistry, RegistersOnceInOrder) {
  ConstructorRegistry registry(&RegisterTestClasses);
  EXPECT_EQ(registry.Names(), (std::vector<std::u16string>{u"RainLike", u"SnowLike"}));
  DS_IOF_W w;
  w.WriteString(u"SnowLike");
  w.WriteInt(1);
  RainLike body;
  w.WriteFloat(0.5f);
  body.WriteRecord(w);
  Stream s(w.bytes());
  // The third registration maps SnowLike to RainLike, yet the object built is a SnowLike.
  auto read = registry.ReadByClassName(s.in);
  EXPECT_NE(dynamic_cast<SnowLike*>(read.get()), nullptr);
}

TEST(ClassRegistry, ReadsTheNamedClassWithItsVersionAndRoundTrips) {
  ConstructorRegistry registry(&RegisterTestClasses);
  RainLike original;
  original.amount = 2.5f;
  original.name = u"drizzle";
  DS_IOF_W w;
  original.Write(w);
  // The trailing byte shows whether reading stops at the end of the record.
  w.WriteByte(0x77);

  Stream s(w.bytes());
  std::unique_ptr<DS_ABObj_Constructor> read = registry.ReadByClassName(s.in);
  auto* rain = dynamic_cast<RainLike*>(read.get());
  ASSERT_NE(rain, nullptr);
  EXPECT_EQ(dynamic_cast<SnowLike*>(read.get()), nullptr);
  EXPECT_EQ(rain->versionRead, 4);
  EXPECT_EQ(rain->amount, 2.5f);
  EXPECT_EQ(rain->name, u"drizzle");
  EXPECT_EQ(rain->flag, 1);
  EXPECT_EQ(s.buffer.Remaining(), 1u);  // exactly its record

  DS_IOF_W again;
  rain->Write(again);
  again.WriteByte(0x77);
  EXPECT_EQ(again.bytes(), w.bytes());
}

TEST(ClassRegistry, AnUnknownNameYieldsNullAfterTheVersionOrRaisesWhereItCannotBeSkipped) {
  ConstructorRegistry registry(&RegisterTestClasses);
  for (const std::u16string& name : {std::u16string(u"rainlike"), std::u16string(u"RainLike "), std::u16string()}) {
    DS_IOF_W w;
    w.WriteString(name);
    w.WriteInt(1);
    w.WriteFloat(1.0f);
    Stream s(w.bytes());
    EXPECT_EQ(registry.ReadByClassName(s.in), nullptr);
    // Four bytes remain, which is the Float, so the name and version were consumed before null
    // came back.
    EXPECT_EQ(s.buffer.Remaining(), 4u);
    Stream again(w.bytes());
    EXPECT_THROW(registry.ReadKnownByClassName(again.in), DocumentError);
  }
}

TEST(ClassRegistry, ATruncatedRecordRaises) {
  ConstructorRegistry registry(&RegisterTestClasses);
  RainLike original;
  original.name = u"n";
  DS_IOF_W w;
  original.Write(w);
  // Every prefix, from the empty stream up to one byte short of the full record, must throw.
  for (std::size_t cut = 0; cut < w.bytes().size(); ++cut) {
    Stream s(std::vector<std::uint8_t>(w.bytes().begin(), w.bytes().begin() + cut));
    EXPECT_THROW(registry.ReadByClassName(s.in), DocumentError) << cut;
  }
}

}  // namespace
