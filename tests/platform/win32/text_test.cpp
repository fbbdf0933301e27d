/*
 * Exercises the text layer: UTF-8 and UTF-16 conversion with U+FFFD for invalid input,
 * MultiByteToWideChar's counting and truncation, and printf-style formatting into UTF-16 through
 * FormatW and FormatWTo. The truncating forms end with a NUL when they have room for one and drop
 * a surrogate pair whole rather than split it.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/text.h"

namespace {

TEST(Utf, ValidTextRoundTrips) {
  const std::u16string samples[] = {u"", u"plain", u"\"SoundVolume\"", u"Grüße €", u"\U0001F600 emoji", u"a\0b"};
  for (const auto& s : samples) EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(s)), s);
  // é takes two UTF-8 bytes, and the emoji, a UTF-16 pair, takes four.
  EXPECT_EQ(Utf16ToUtf8(u"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
}

// Every byte of an invalid or truncated sequence becomes one U+FFFD, and decoding resumes at the
// next byte, as the counts in each case show.
TEST(Utf, InvalidUtf8IsReplacedWithoutLosingWhatFollows) {
  struct Case {
    std::string in;
    std::u16string out;
  } cases[] = {
      {"a\x80z", u"a\uFFFDz"},                    // stray continuation
      {"a\xC3", u"a\uFFFD"},                      // truncated at the end
      {"\xC0\xAFz", u"\uFFFD\uFFFDz"},            // overlong '/'
      {"\xED\xA0\x80!", u"\uFFFD\uFFFD\uFFFD!"},  // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xFF\xFE", u"\uFFFD\uFFFD"},
      {"\xE2\x82", u"\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << c.in;
}

TEST(Utf, LoneSurrogatesBecomeReplacementCharacters) {
  // The literal is split so that 'b' is not absorbed into the hex escape; "\xEF\xBF\xBD" is U+FFFD
  // in UTF-8.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(u"a") + char16_t(0xD800) + u"b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD83D))), "\xEF\xBF\xBD");
}

TEST(MultiByteToWideChar, ConvertsMeasuresAndTruncates) {
  WCHAR buf[8];
  // A length of -1 counts the terminating NUL, so four characters plus one give 5.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "Grün", -1, nullptr, 0), 5);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "Grün", -1, buf, 8), 5);
  EXPECT_EQ(std::u16string(buf), u"Grün");
  // With an explicit length, no NUL is read or counted.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 2, buf, 8), 2);
  EXPECT_EQ(buf[0], u'a');
  EXPECT_EQ(buf[1], u'b');

  // Too small: as much as fits, NUL-terminated, and the failure is reported.
  WCHAR small[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdef", -1, small, 4), 0);
  EXPECT_EQ(std::u16string(small), u"abc");
  // A surrogate pair is never cut in half.
  WCHAR pair[3];
  // "a" plus the pair needs three units, and the NUL would need a fourth, so the pair is dropped
  // whole.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a\xF0\x9F\x98\x80", -1, pair, 3), 0);
  EXPECT_EQ(std::u16string(pair), u"a");

  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, -1, buf, 8), 0);
  // Code page 1252 is refused; only CP_ACP converts here.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, buf, 8), 0);
}

// 0.005 rounds up to 0.01, %u prints -1 as 4294967295, and %s accepts a pointer or a u16string
// without expanding any % inside the argument.
TEST(FormatW, FormsUsedByTheSystem) {
  struct Case {
    std::u16string got, want;
  } cases[] = {
      {FormatW(u"%.02f fps (%dx%dx%d)", 59.94f, 1920, 1080, 32), u"59.94 fps (1920x1080x32)"},
      {FormatW(u"%.02f", 0.005), u"0.01"},
      {FormatW(u"%.02f", -2.0), u"-2.00"},
      {FormatW(u"Screen %d", 1), u"Screen 1"},
      {FormatW(u"Monitor %d", 10), u"Monitor 10"},
      {FormatW(u"%d by %d, %d bit color", 800, 600, 16), u"800 by 600, 16 bit color"},
      {FormatW(u"%u", 4294967295u), u"4294967295"},
      {FormatW(u"%u", -1), u"4294967295"},
      {FormatW(u"%d", -2147483647 - 1), u"-2147483648"},
      {FormatW(u"%s %s", u"xdg-open", std::u16string(u"http://x/?a=%d")), u"xdg-open http://x/?a=%d"},
      {FormatW(u"%5d|%-5d|%05d|%x|%X", 42, 42, -42, 255, 255), u"   42|42   |-0042|ff|FF"},
      {FormatW(u"100%% %c", u'!'), u"100% !"},
      {FormatW(u"%ls", u"wide"), u"wide"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// A conversion with no argument left, or one that is not understood, is copied as text and
// consumes no argument.
TEST(FormatW, MissingOrUnknownConversionsAreCopiedNotRead) {
  EXPECT_EQ(FormatW(u"%d and %d", 1), u"1 and %d");
  EXPECT_EQ(FormatW(u"%n%p%q %d", 5), u"%n%p%q 5");
  EXPECT_EQ(FormatW(u"tail %"), u"tail %");
  EXPECT_EQ(FormatW(u"%s", static_cast<LPCWSTR>(nullptr)), u"(null)");
}

TEST(FormatW, BufferFormTruncatesAndTerminates) {
  WCHAR buf[8];
  for (WCHAR& c : buf) c = u'#';
  // A capacity of 8 holds seven units and the NUL, and the return value counts only the units
  // written.
  EXPECT_EQ(FormatWTo(buf, 8, u"Screen %d", 12345), 7);
  EXPECT_EQ(std::u16string(buf), u"Screen ");
  // A capacity of 1 leaves only the terminator, and a capacity of 0 returns 0.
  EXPECT_EQ(FormatWTo(buf, 1, u"abc"), 0);
  EXPECT_EQ(buf[0], u'\0');
  EXPECT_EQ(FormatWTo(buf, 0, u"abc"), 0);
  WCHAR pair[3];
  EXPECT_EQ(FormatWTo(pair, 3, u"a\U0001F600"), 1);  // never half a pair
  EXPECT_EQ(std::u16string(pair), u"a");
}

}  // namespace
