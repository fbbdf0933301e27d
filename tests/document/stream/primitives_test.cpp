/*
 * Tests the scalar encodings of the writing and reading streams: the exact little-endian bytes of
 * each type, float round trips down to the bit, and how bool bytes are read. Reads past the end or
 * from an empty buffer throw DocumentError and leave the destination unchanged. It also covers
 * ResourceBuffer::ReadUInt32Vector, which reads a u32 count and then that many u32 values.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "document/DocumentError.h"
#include "stream_fixture.h"

namespace {

TEST(Primitives, NumbersAreLittleEndianAndRoundTrip) {
  DS_IOF_W w;
  w.WriteInt(-2);
  w.WriteUInt(0x01020304u);
  w.WriteULong(0xFFEEDDCCu);
  w.WriteInt64(-0x0102030405060708LL);
  w.WriteFloat(1.5f);
  w.WritePoint(POINT{7, -9});
  w.WriteByte(0xAB);
  w.WriteBool(true);
  w.WriteBool(false);
  // -2 is FE FF FF FF, and 0x01020304 is stored 04 03 02 01. The 64-bit value takes eight bytes,
  // low byte first. 1.5f is 0x3FC00000, stored 00 00 C0 3F. The POINT is x then y as int32s, and
  // each byte and bool takes one byte, 35 bytes in all.
  const Bytes expected = {0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xCC, 0xDD, 0xEE, 0xFF,
                          0xF8, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0x00, 0x00, 0xC0, 0x3F,
                          0x07, 0x00, 0x00, 0x00, 0xF7, 0xFF, 0xFF, 0xFF, 0xAB, 0x01, 0x00};
  ASSERT_EQ(w.bytes(), expected);

  Reader r(w.bytes());
  std::int32_t i = 0;
  std::uint32_t u = 0, ul = 0;
  std::int64_t i64 = 0;
  float f = 0;
  POINT p{};
  std::uint8_t b = 0;
  bool t = false, fl = true;
  r.stream.ReadInt(i);
  r.stream.ReadUInt(u);
  r.stream.ReadULong(ul);
  r.stream.ReadInt64(i64);
  r.stream.ReadFloat(f);
  r.stream.ReadPoint(p);
  r.stream.ReadByte(b);
  r.stream.ReadBool(t);
  r.stream.ReadBool(fl);
  EXPECT_EQ(i, -2);
  EXPECT_EQ(u, 0x01020304u);
  EXPECT_EQ(ul, 0xFFEEDDCCu);
  EXPECT_EQ(i64, -0x0102030405060708LL);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(p.x, 7);
  EXPECT_EQ(p.y, -9);
  EXPECT_EQ(b, 0xAB);
  EXPECT_TRUE(t);
  EXPECT_FALSE(fl);
  EXPECT_EQ(r.buffer.Remaining(), 0u);
}

TEST(Primitives, FloatsKeepTheirBitsIncludingNaNAndInfinity) {
  for (float v : {0.0f, -0.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min(),
                  std::numeric_limits<float>::quiet_NaN()}) {
    DS_IOF_W w;
    w.WriteFloat(v);
    Reader r(w.bytes());
    float back = 0;
    r.stream.ReadFloat(back);
    // Bit patterns are compared because NaN never equals itself and -0.0 equals 0.0.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(v));
  }
}

TEST(Primitives, AnyNonZeroBoolByteIsTrue) {
  Reader r({0x02, 0xFF, 0x00});
  bool a = false, b = false, c = true;
  r.stream.ReadBool(a);
  r.stream.ReadBool(b);
  r.stream.ReadBool(c);
  EXPECT_TRUE(a);
  EXPECT_TRUE(b);
  EXPECT_FALSE(c);
}

// Three bytes are too few for an int32, and five too few for a POINT's eight; the destination and
// the read position stay as they were.
TEST(Primitives, ReadingPastTheEndRaisesAndKeepsTheValue) {
  Reader r({1, 2, 3});
  std::int32_t i = 42;
  EXPECT_THROW(r.stream.ReadInt(i), DocumentError);
  EXPECT_EQ(i, 42);
  EXPECT_EQ(r.consumed(), 0u);
  std::int64_t big = 5;
  EXPECT_THROW(r.stream.ReadInt64(big), DocumentError);
  POINT p{1, 1};
  Reader r2({1, 0, 0, 0, 2});
  EXPECT_THROW(r2.stream.ReadPoint(p), DocumentError);
  EXPECT_EQ(p.x, 1);
  std::uint8_t b = 0;
  Reader empty({});
  EXPECT_THROW(empty.stream.ReadByte(b), DocumentError);
}

TEST(Primitives, AnEmptyBufferReadsNothing) {
  ResourceBuffer none;
  DS_IOF_R<ResourceBuffer> stream(&none);
  EXPECT_FALSE(none.HasData());
  EXPECT_EQ(stream.Remaining(), 0u);
  float f = 0;
  EXPECT_THROW(stream.ReadFloat(f), DocumentError);
}

// The reading stream accepts write calls and discards them, while the writing stream throws on a
// read.
TEST(Primitives, BaseWritersDoNothingAndTheWriterCannotRead) {
  ResourceBuffer buffer;
  DS_IOF_R<ResourceBuffer> reader(&buffer);
  reader.WriteInt(5);  // accepted, ignored
  reader.WriteString(u"text");
  EXPECT_EQ(reader.Remaining(), 0u);

  DS_IOF_W w;
  std::int32_t i = 0;
  EXPECT_THROW(w.ReadInt(i), DocumentError);
}

TEST(UInt32Vector, ResizesToExactlyTheCount) {
  // The count is 2, followed by 1 and 0xFFFFFFFF. The four old elements are replaced, not appended
  // to, and the trailing 9 stays unread.
  Reader r({2, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 9});
  std::vector<std::uint32_t> v = {7, 7, 7, 7};
  r.buffer.ReadUInt32Vector(v);
  EXPECT_EQ(v, (std::vector<std::uint32_t>{1, 0xFFFFFFFFu}));
  EXPECT_EQ(r.buffer.Remaining(), 1u);
}

TEST(UInt32Vector, AHugeCountRaisesBeforeAllocating) {
  // A count of 0x7FFFFFFF needs far more than the 4 bytes that follow, so the call throws and v
  // keeps its content. A count of 2 with only one value behind it throws as well.
  Reader r({0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4});
  std::vector<std::uint32_t> v = {3};
  EXPECT_THROW(r.buffer.ReadUInt32Vector(v), DocumentError);
  EXPECT_EQ(v, std::vector<std::uint32_t>{3});
  Reader short_({2, 0, 0, 0, 1, 0, 0, 0});
  EXPECT_THROW(short_.buffer.ReadUInt32Vector(v), DocumentError);
}

}  // namespace
