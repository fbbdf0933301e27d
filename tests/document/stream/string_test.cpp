/*
 * Tests the document string encoding: the marker bytes FF FE FF, then a little-endian length in
 * UTF-16 units, then the units. The length is one byte, or 0xFF and 16 bits, or 0xFFFF after that
 * and 32 bits. The writer picks the shortest form and the reader accepts any form. The reader
 * ignores the marker, keeps the destination on a zero length and cuts the value at the first NUL.
 * It throws on short or oversized input without touching the destination.
 */
#include <gtest/gtest.h>

#include "document/DocumentError.h"
#include "stream_fixture.h"

namespace {

// Fills n units cycling through a to z, so each length has content that can be checked.
std::u16string Text(std::size_t n) {
  std::u16string s(n, u'x');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char16_t>(u'a' + i % 26);
  return s;
}

TEST(String, ReadsTheDocumentedExample) {
  // The marker, length 3 and six bytes for A, B and C make 10 bytes; the trailing 0x99 stays
  // unread.
  Reader r({0xFF, 0xFE, 0xFF, 0x03, 0x41, 0x00, 0x42, 0x00, 0x43, 0x00, 0x99});
  std::u16string s;
  r.stream.ReadString(s);
  EXPECT_EQ(s, u"ABC");
  EXPECT_EQ(r.consumed(), 10u);
}

// Each length takes the shortest form; 255 and 65535 themselves need the next longer one.
TEST(String, LengthFormsAtTheirBoundaries) {
  // 65534 is FE FF after the 0xFF escape, and 70000 is 0x00011170, written 70 11 01 00 after FF FF
  // FF.
  struct Case {
    std::size_t length;
    Bytes header;
  } cases[] = {
      {0, {0xFF, 0xFE, 0xFF, 0x00}},
      {254, {0xFF, 0xFE, 0xFF, 0xFE}},
      {255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
      {65534, {0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF}},
      {65535, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {70000, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const std::u16string text = Text(c.length);
    DS_IOF_W w;
    w.WriteString(text);
    const Bytes expected = Concat({c.header, Utf16le(text)});
    ASSERT_EQ(w.bytes(), expected);
    Reader r(Concat({w.bytes(), {0x5A}}));
    std::u16string back;
    r.stream.ReadString(back);
    EXPECT_EQ(back, text);
    EXPECT_EQ(r.consumed(), expected.size());
  }
}

TEST(String, ALongFormMayCarryASmallLength) {
  // Longer forms than needed are still read.
  Reader r({0, 0, 0, 0xFF, 0x02, 0x00, 0x68, 0x00, 0x69, 0x00});
  std::u16string s;
  r.stream.ReadString(s);
  EXPECT_EQ(s, u"hi");
  EXPECT_EQ(r.consumed(), 10u);
}

TEST(String, ZeroLengthKeepsTheDestination) {
  Reader r({0xFF, 0xFE, 0xFF, 0x00, 0xFF, 0xFE, 0xFF, 0xFF, 0x00, 0x00});
  std::u16string s = u"kept";
  r.stream.ReadString(s);
  EXPECT_EQ(s, u"kept");
  EXPECT_EQ(r.consumed(), 4u);
  r.stream.ReadString(s);  // the 16-bit form of zero
  EXPECT_EQ(s, u"kept");
  EXPECT_EQ(r.consumed(), 10u);
}

TEST(String, ANulShortensTheValueButNotTheRead) {
  // All three units (A, NUL, B) are consumed, and then the value is cut at the NUL.
  Reader r({0xFF, 0xFE, 0xFF, 0x03, 0x41, 0x00, 0x00, 0x00, 0x42, 0x00, 0x07});
  std::u16string s = u"previous";
  r.stream.ReadString(s);
  EXPECT_EQ(s, u"A");
  EXPECT_EQ(r.consumed(), 10u);
  Reader lead({0xFF, 0xFE, 0xFF, 0x02, 0x00, 0x00, 0x42, 0x00});
  lead.stream.ReadString(s);
  EXPECT_EQ(s, u"");  // a leading NUL gives an empty value, not the old one
}

TEST(String, TheMarkerIsNotExamined) {
  Reader r({0x12, 0x34, 0x56, 0x01, 0x5A, 0x00});
  std::u16string s;
  r.stream.ReadString(s);
  EXPECT_EQ(s, u"Z");
}

TEST(String, SurrogatesAndHighUnitsPassUnchanged) {
  // A surrogate pair, 0xFFFF and é come back as the same raw units.
  const std::u16string text = u"\xD83D\xDE00\xFFFF\x00E9";
  DS_IOF_W w;
  w.WriteString(text);
  Reader r(w.bytes());
  std::u16string back;
  r.stream.ReadString(back);
  EXPECT_EQ(back, text);
}

TEST(String, TruncatedOrOverlongStringsRaise) {
  // Each case must throw and leave "old". The last two claim 0xFFFFFFFF and 0x7FFFFFFF units with
  // no text behind them.
  const Bytes cases[] = {
      {0xFF, 0xFE},                                                  // marker cut short
      {0xFF, 0xFE, 0xFF},                                            // no length
      {0xFF, 0xFE, 0xFF, 0xFF, 0x05},                                // 16-bit length cut short
      {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00},              // 32-bit length cut short
      {0xFF, 0xFE, 0xFF, 0x03, 0x41, 0x00, 0x42, 0x00, 0x43},        // text one byte short
      {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // 4 billion units
      {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},  // 2^31 - 1 units
  };
  for (const auto& bytes : cases) {
    Reader r(bytes);
    std::u16string s = u"old";
    EXPECT_THROW(r.stream.ReadString(s), DocumentError);
    EXPECT_EQ(s, u"old");
  }
}

}  // namespace
