/*
 * Tests the settings store's text format. A Store holds keys, each with named, typed byte values.
 * Serialize turns it into text and Parse reads it back, returning no store at all if any part of
 * the text is damaged. The tests check exact round trips, including values that cannot be shown in
 * readable form, and that hand-written text with comments and loose spacing is accepted. They also
 * cover key path canonicalisation, implicit ancestor keys and case-insensitive name comparison,
 * which lookups rely on.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/registry_store.h"

namespace {

using registry_store::Parse;
using registry_store::Serialize;
using registry_store::Store;

// Builds a byte vector from int literals so a test can mix hex values and characters in one list.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> b) { return {b.begin(), b.end()}; }

// Passes the vector's pointer and size to SetValue, the same raw form the registry calls use.
void Set(Store& s, std::u16string_view key, std::u16string_view name, DWORD type, std::vector<std::uint8_t> data) {
  s.SetValue(key, name, type, data.data(), data.size());
}

// The values test the edge cases: a name made of quotes, an empty name, and a name holding an
// unpaired surrogate and control characters. They also include a type-4 value of 3 bytes, a type-1
// value of odd length and an unknown type. Each must come back byte for byte, even where no
// readable form fits.
TEST(RegistryText, EveryNameTypeAndSizeRoundTripsExactly) {
  Store s;
  const std::u16string key = u"Software\\Quillmere\\Sceneweaver\\Screensaver";
  // 0xD800 alone is not valid UTF-16, so this name cannot be converted to UTF-8 directly, yet it
  // must survive the round trip.
  const std::u16string odd = std::u16string(u"lone ") + char16_t(0xD800) + u" \\ \" \x01 \x7F end";
  Set(s, key, u"\"SoundVolume\"", 4, Bytes({0x64, 0, 0, 0}));
  Set(s, key, u"", 1, Bytes({'x', 0, '"', 0, 0xAC, 0x20, 0, 0}));  // x"€ + NUL
  Set(s, key, u"Adapter ID", 3, Bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xFF}));
  Set(s, key, odd, 3, {});
  Set(s, key, u"short dword", 4, Bytes({1, 2, 3}));
  Set(s, key, u"sz without NUL", 1, Bytes({'a', 0}));
  Set(s, key, u"odd sz", 1, Bytes({'a', 0, 0}));
  Set(s, key, u"other type", 0xFFFFFFFF, Bytes({9}));
  // A key with no values must still be written and read back.
  s.EnsureKey(u"Software\\Quillmere\\Sceneweaver\\Screensaver\\Screen 1");
  Set(s, u"Grüße \U0001F600", u"\U0001F600", 4, Bytes({0xFF, 0xFF, 0xFF, 0xFF}));

  const std::string text = Serialize(s);
  auto back = Parse(text);
  ASSERT_TRUE(back.has_value()) << text;
  // Keys and values are compared by index, so Parse must keep the order in which Serialize wrote
  // them.
  ASSERT_EQ(back->keys().size(), s.keys().size());
  for (std::size_t k = 0; k < s.keys().size(); ++k) {
    const auto& a = s.keys()[k];
    const auto& b = back->keys()[k];
    EXPECT_EQ(a.path, b.path);
    ASSERT_EQ(a.values.size(), b.values.size());
    for (std::size_t v = 0; v < a.values.size(); ++v) {
      EXPECT_EQ(a.values[v].name, b.values[v].name);
      EXPECT_EQ(a.values[v].type, b.values[v].type);
      EXPECT_EQ(a.values[v].data, b.values[v].data);
    }
  }
  // Serialising the parsed store must reproduce the same text, so the output is stable across load
  // and save.
  EXPECT_EQ(Serialize(*back), text);
  // Human-readable where the data allows it.
  EXPECT_NE(text.find("\"\\\"SoundVolume\\\"\" = dword:00000064"), std::string::npos) << text;
  // A type-1 value that ends in a UTF-16 NUL is shown as an sz string, with the NUL dropped and
  // the inner quote escaped.
  EXPECT_NE(text.find("\"\" = sz:\"x\\\"€\""), std::string::npos) << text;
}

// The text mixes CRLF and LF line ends, ; and # comments, a blank line, leading tabs and spaces,
// and both spaced and unspaced '='.
TEST(RegistryText, HandWrittenTextIsAccepted) {
  const std::string text =
      "; comment\r\n"
      "# another\n"
      "\n"
      "  [\"Software\\\\A\\\\\"]  \r\n"
      "\t\"N\"=dword:0000000A\n"
      "\"B\" = binary:\n"
      "\"C\" = hex(7):00 FF\n"
      "[\"software\\\\a\"]\n"
      "\"n\" = dword:0000000b\n";
  auto s = Parse(text);
  ASSERT_TRUE(s.has_value());
  ASSERT_EQ(s->keys().size(), 1u);  // same key, merged; trailing backslash dropped
  EXPECT_EQ(s->keys()[0].path, u"Software\\A");
  // Both the key path and the value name are matched without regard to case.
  const auto* n = s->FindValue(u"SOFTWARE\\a", u"N");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->name, u"N");  // first spelling kept, later value wins
  // dword:0000000b is stored little-endian, as 0B 00 00 00.
  EXPECT_EQ(n->data, Bytes({0x0B, 0, 0, 0}));
  // binary: with nothing after it gives an empty value.
  EXPECT_TRUE(s->FindValue(u"Software\\A", u"B")->data.empty());
  // hex(N) sets the type number directly, here 7.
  EXPECT_EQ(s->FindValue(u"Software\\A", u"C")->type, 7u);
}

TEST(RegistryText, DamagedTextIsRejectedWhole) {
  // Each text holds one fault. Any fault must make Parse return no store, never a partly filled
  // one.
  const std::string bad[] = {
      "\"N\" = dword:00000001\n",                    // value before any key
      "[\"K\"]\n\"N\" = dword:0000001\n",            // short dword
      "[\"K\"]\n\"N\" = dword:000000011\n",          // long dword
      "[\"K\"]\n\"N\" = qword:00\n",                 // unknown type
      "[\"K\"]\n\"N\" = binary:0g\n",                // not hex
      "[\"K\"]\n\"N\" = binary:0\n",                 // half a byte
      "[\"K\"]\n\"N\" = hex(99999999999):00\n",      // type too large
      "[\"K\"]\n\"N\" = hex(1:00\n",
      "[\"K\"]\n\"N = dword:00000001\n",             // unterminated name
      "[\"K\"]\n\"N\\q\" = dword:00000001\n",        // unknown escape
      "[\"K\"]\n\"N\\u12\" = dword:00000001\n",      // short \u
      "[\"K\"]\n\"N\" dword:00000001\n",             // no '='
      "[\"K\"]\n\"N\" = dword:00000001 x\n",         // trailing text
      "[\"K\"\n",                                    // unterminated section
      "[K]\n",                                       // unquoted section
      "[\"K\"] x\n",
      "[\"K\"]\n\"\xC3\" = dword:00000001\n",        // invalid UTF-8
      "garbage\n",
      std::string("[\"K\"]\n\"N\" = sz:\"abc\n"),
  };
  for (const std::string& text : bad) EXPECT_FALSE(Parse(text).has_value()) << text;
  // Text longer than kMaxFileBytes is refused even though every line is a valid comment.
  EXPECT_FALSE(Parse(std::string(registry_store::kMaxFileBytes + 1, ';')).has_value());
  // Empty text is a valid empty store.
  EXPECT_TRUE(Parse("").has_value());
}

TEST(RegistryText, KeyPathsAreCanonicalAndAncestorsExist) {
  // Canonical form drops leading, trailing and doubled separators.
  EXPECT_EQ(registry_store::CanonicalKeyPath(u"\\a\\\\b\\"), u"a\\b");
  // Joining does not double a separator that is already there, and two empty parts join to an
  // empty path.
  EXPECT_EQ(registry_store::JoinKeyPath(u"Software\\X\\", u"Screen 1"), u"Software\\X\\Screen 1");
  EXPECT_EQ(registry_store::JoinKeyPath(u"", u""), u"");
  Store s;
  s.EnsureKey(u"A\\B\\C");
  // EnsureKey also creates every ancestor, and lookups ignore case.
  EXPECT_TRUE(s.KeyExists(u"a\\b"));
  EXPECT_TRUE(s.KeyExists(u"A\\B\\c"));
  EXPECT_FALSE(s.KeyExists(u"A\\B\\"));  // callers canonicalise first
  // Matching works on whole components, so A\BC is not taken as a child of A\B.
  EXPECT_FALSE(s.KeyExists(u"A\\BC"));
  EXPECT_FALSE(s.KeyExists(u"A\\B\\C\\D"));
}

TEST(RegistryText, NamesCompareWithoutCase) {
  EXPECT_TRUE(registry_store::NamesEqual(u"\"SoundVolume\"", u"\"SOUNDVOLUME\""));
  EXPECT_FALSE(registry_store::NamesEqual(u"Grüße", u"GRÜSSE"));  // unit for unit only
  // ö and Ö fold together, and ß matches itself.
  EXPECT_TRUE(registry_store::NamesEqual(u"größe", u"GRÖßE"));
  // The quote characters are part of the name, so a quoted and an unquoted name differ.
  EXPECT_FALSE(registry_store::NamesEqual(u"\"SoundVolume\"", u"SoundVolume"));
}

}  // namespace
