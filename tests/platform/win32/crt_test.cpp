/*
 * Tests the single generator behind ms_rand, rand and std::rand, covering its reset, seeding and
 * range, and checks that towlower and iswdigit handle ASCII only.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win32/crt.h"

namespace {

TEST(Rand, StartsWithTheKnownSequenceAndResets) {
  // Reset the shared generator state so the sequence starts from its first value whatever earlier
  // tests drew.
  ResetRandForTesting();
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int want : expected) EXPECT_EQ(ms_rand(), want);
  ResetRandForTesting();
  EXPECT_EQ(ms_rand(), 41);
}

TEST(Rand, PlainRandCallsReachOurGenerator) {
  // Code written as rand() / std::rand() must draw from the same single stream.
  ResetRandForTesting();
  EXPECT_EQ(rand(), 41);
  EXPECT_EQ(std::rand(), 18467);
  EXPECT_EQ(ms_rand(), 6334);
  // srand(1) puts the generator where a reset leaves it, so the next value is again 41.
  srand(1);
  EXPECT_EQ(ms_rand(), 41);
  // Reset on exit so later tests see a fresh stream.
  ResetRandForTesting();
}

TEST(Rand, StaysInRangeOverTheWholePeriodSample) {
  ResetRandForTesting();
  // lo starts at the maximum and hi at 0 so the first draw sets both.
  int lo = kMsRandMax, hi = 0;
  for (int i = 0; i < 200000; ++i) {
    const int v = ms_rand();
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_EQ(lo, 0);
  // Over 200000 draws both ends of 0..kMsRandMax must occur.
  EXPECT_EQ(hi, kMsRandMax);
  ResetRandForTesting();
}

TEST(WideCharacters, LowerAndDigitAreAsciiOnly) {
  struct Case {
    WCHAR in, lower;
    bool digit;
  } cases[] = {
      {u'A', u'a', false}, {u'Z', u'z', false}, {u'a', u'a', false}, {u'@', u'@', false}, {u'[', u'[', false},
      {u'0', u'0', true},  {u'9', u'9', true},  {u'/', u'/', false}, {u':', u':', false},
      {u'\u00C4', u'\u00C4', false},  // Ä stays
      {u'\u0660', u'\u0660', false},  // Arabic-Indic zero is no digit here
      {u'\uFF21', u'\uFF21', false},  // full-width A stays
  };
  for (const Case& c : cases) {
    EXPECT_EQ(towlower(c.in), c.lower) << int(c.in);
    EXPECT_EQ(iswdigit(c.in) != 0, c.digit) << int(c.in);
  }
}

}  // namespace
