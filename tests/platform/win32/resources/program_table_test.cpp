// The program's own resources: the embedded string table, lookups by type and id in a
// table made by the resource compiler, and LoadStringW.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/win32/resource.h"
#include "platform/win32/resource_table.h"
#include "platform/win32/text.h"

// The fixture table that FixtureTable installs for each of its tests.
extern const ProgramResourceTable g_testFixtureResources;

namespace {

// Fills the buffer with '?' so the NUL that LoadStringW writes marks the end; the check then ties
// the returned count to that NUL.
std::u16string LoadString(HINSTANCE module, UINT id, int cap = 600) {
  std::u16string buf(static_cast<size_t>(cap), u'?');
  const int n = LoadStringW(module, id, buf.data(), cap);
  EXPECT_EQ(static_cast<size_t>(n), WideLength(buf.c_str()));
  return buf.substr(0, static_cast<size_t>(n));
}

// Reads the bytes of a found resource at their exact length, embedded NULs included.
std::string Bytes(HMODULE module, HRSRC found) {
  const void* p = LockResource(LoadResource(module, found));
  return std::string(static_cast<const char*>(p), SizeofResource(module, found));
}

TEST(ProgramStringTable, HoldsTheTextsAsComposed) {
  // Pieces of the rendering texts; sentences are joined by two blanks.
  const std::u16string H = u"This video adapter supports hardware 3D rendering";
  const std::u16string N = u"This video adapter does not support hardware 3D rendering";
  const std::u16string R = u"this screensaver requires functionality not available in";
  const std::u16string S = u"A software renderer will be used instead.";
  const std::u16string O = u"No software renderer is available.";
  const std::u16string D = u", but it has been disabled.";
  const std::u16string C = u"This screen saver can be displayed on this monitor.";
  const std::u16string X = u"This screen saver cannot be displayed on this monitor.";
  const std::u16string T = u"This screensaver requires functionality not available in the software renderer.";
  const struct {
    UINT id;
    std::u16string text;
  } cases[] = {
      {1, u"Emberleaf SS"},
      {1000, u"Vivarell"},
      {2100, u"There was an unspecified problem with this screen saver."},
      {2101, u"Direct3D 8.0 could not be initialized.  Please install the latest version of DirectX."},
      {2107, u"This screen saver requires functionality that is not available on your Direct3D hardware "
             u"accelerator with the current desktop display settings."},
      {2112, u"No preview available"},
      {2200, H + u".  " + C},
      {2201, H + u", but " + R + u" hardware.  " + S + u"  " + C},
      {2202, H + u", but " + R + u" hardware or software.  " + X},
      {2203, H + u", but " + R + u" hardware.  " + O + u"  " + X},
      {2205, N + u".  " + T + u"  " + X},
      {2207, u"The video adapter supports hardware 3D rendering" + D + u"  " + S + u"  " + C},
      {2209, H + D + u"  " + O + u"  " + X},
      {2211, u"The screen saver can use software 3D rendering on this monitor."},
      {2212, u"The screen saver cannot be displayed on this monitor."},
  };
  // No table is installed in this test, so the null module reads the program's embedded strings.
  for (const auto& c : cases) EXPECT_EQ(LoadString(nullptr, c.id), c.text) << c.id;
  // Every entry of both ranges exists.
  for (UINT id = 2100; id <= 2112; ++id) EXPECT_FALSE(LoadString(nullptr, id).empty()) << id;
  for (UINT id = 2200; id <= 2212; ++id) EXPECT_FALSE(LoadString(nullptr, id).empty()) << id;
}

TEST(ProgramStringTable, LoadStringTruncatesAndReportsUnknownIds) {
  // The program's own handle reads the same table as the null module.
  const HINSTANCE self = GetModuleHandleW(nullptr);
  EXPECT_EQ(LoadString(self, 1000, 5), u"Viva");  // cap - 1 units and a NUL
  // A capacity of 1 leaves room only for the NUL.
  EXPECT_EQ(LoadString(self, 1000, 1), u"");
  // Nine units hold all eight characters and the NUL.
  EXPECT_EQ(LoadString(self, 1000, 9), u"Vivarell");
  // 2113 is just past the last 21xx id, and 0x10000 + 1000 would name id 1000 if ids were cut to
  // 16 bits.
  for (UINT unknown : {0u, 999u, 2113u, 0x10000u + 1000u}) {
    WCHAR buf[8] = {u'x', u'y'};
    EXPECT_EQ(LoadStringW(self, unknown, buf, 8), 0) << unknown;
    // A failed lookup still clears the first unit of the buffer.
    EXPECT_EQ(buf[0], 0) << unknown;
  }
  WCHAR untouched[2] = {u'k', 0};
  // A capacity of 0 writes nothing, so the 'k' stays in place.
  EXPECT_EQ(LoadStringW(self, 1000, untouched, 0), 0);
  EXPECT_EQ(untouched[0], u'k');
  EXPECT_EQ(LoadStringW(self, 1000, nullptr, 10), 0);
}

// Installs the fixture table for each test and afterwards restores whatever table was installed
// before.
class FixtureTable : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetProgramResources(&g_testFixtureResources); }
  void TearDown() override { SetProgramResources(previous_); }
  const ProgramResourceTable* previous_ = nullptr;
};

// Ids match as integers or as "#n" text, type names match ignoring case, and integer type 300 is
// looked up apart from the named types.
TEST_F(FixtureTable, FindsByNamedAndIntegerTypes) {
  const struct {
    LPCWSTR name;
    LPCWSTR type;
    std::string bytes;
  } found[] = {
      {MAKEINTRESOURCEW(5), u"DDS", std::string("PNGish\0\1\2\xff", 10)},
      {MAKEINTRESOURCEW(5), u"dDs", std::string("PNGish\0\1\2\xff", 10)},
      {u"#5", u"DDS", std::string("PNGish\0\1\2\xff", 10)},
      {MAKEINTRESOURCEW(9), u"DDS", ""},
      {MAKEINTRESOURCEW(5), RT_RCDATA, "effect five"},
      {MAKEINTRESOURCEW(63), u"#10", "effect \"sixty-three\"\n"},
      {MAKEINTRESOURCEW(7), MAKEINTRESOURCEW(300), "integer type 300"},
  };
  for (const auto& f : found) {
    HRSRC h = FindResourceW(nullptr, f.name, f.type);
    ASSERT_NE(h, nullptr) << f.bytes;
    EXPECT_EQ(Bytes(nullptr, h), f.bytes);
    EXPECT_NE(LockResource(LoadResource(nullptr, h)), nullptr);  // even for 0 bytes
  }
  // Near misses that must fail: the wrong type for an id, a type name one letter short or long,
  // empty or non-numeric "#" forms, "#70000" beyond the 16-bit id range, and a null name or type.
  const struct {
    LPCWSTR name;
    LPCWSTR type;
  } missing[] = {
      {MAKEINTRESOURCEW(6), u"DDS"},   {MAKEINTRESOURCEW(63), u"DDS"},  {MAKEINTRESOURCEW(5), u"DD"},
      {MAKEINTRESOURCEW(5), u"DDSX"},  {MAKEINTRESOURCEW(7), RT_RCDATA}, {u"five", u"DDS"},
      {u"#", u"DDS"},                  {u"#70000", u"DDS"},             {MAKEINTRESOURCEW(5), u"#x"},
      {MAKEINTRESOURCEW(5), nullptr},  {nullptr, u"DDS"},
  };
  for (const auto& m : missing) EXPECT_EQ(FindResourceW(nullptr, m.name, m.type), nullptr);
  // A null HRSRC gives a size of 0 and a null data handle.
  EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
  EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
}

TEST_F(FixtureTable, StringsAreUtf8TextAndNeverSplitASurrogatePair) {
  // Table strings are stored as UTF-8 and come back as UTF-16.
  EXPECT_EQ(LoadString(nullptr, 1), u"Fixture string");
  EXPECT_EQ(LoadString(nullptr, 2), u"Grüße 😀 aus dem Modul");
  // "Grüße " is 6 units; the emoji is a pair that does not fit whole in 7 units.
  EXPECT_EQ(LoadString(nullptr, 2, 8), u"Grüße ");
  // A capacity of 9 leaves eight units, which is enough for the whole pair.
  EXPECT_EQ(LoadString(nullptr, 2, 9), u"Grüße 😀");
  // The installed table replaces the embedded one, and uninstalling brings it back.
  EXPECT_EQ(LoadString(nullptr, 1000), u"");
  // Restores the table early; TearDown later restores the same table again.
  SetProgramResources(previous_);
  EXPECT_EQ(LoadString(nullptr, 1000), u"Vivarell");
}

}  // namespace

namespace {

// A checksum of every block of the embedded table.
std::uint64_t EmbeddedSum() {
  // Starts from a fixed seed and folds in each byte by xor and then multiply, so any changed or
  // reordered byte alters the sum.
  std::uint64_t sum = 1469598103934665603ull;
  // Reads whichever table is installed; this test installs none, so it is the embedded one.
  const ProgramResourceTable& table = CurrentProgramResources();
  for (std::size_t i = 0; i < table.count; ++i)
    for (DWORD k = 0; k < table.entries[i].size; ++k) sum = (sum ^ table.entries[i].data[k]) * 1099511628211ull;
  return sum;
}

TEST(EmbeddedPages, BytesReadAfterTheirPagesWereReleasedAreTheSame) {
  // Guards against an empty table, where both sums would equal the seed and the test would prove
  // nothing.
  ASSERT_GT(CurrentProgramResources().count, 0u);
  const std::uint64_t before = EmbeddedSum();
  for (int round = 0; round < 2; ++round) {
    // Released twice, so bytes brought back after one release can be released and brought back
    // again.
    ReleaseEmbeddedResourcePages();
    EXPECT_EQ(EmbeddedSum(), before) << "round " << round;
  }
  // String lookups still work after the pages were released.
  EXPECT_EQ(LoadString(nullptr, 1), u"Emberleaf SS");
}

}  // namespace
