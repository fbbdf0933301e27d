/*
 * Checks the float-to-integer conversions and the one-dimensional value noise built on a hashed
 * integer lattice. RoundToInt follows the current rounding mode and TruncToInt32 cuts toward zero;
 * both give INT_MIN outside the int range or for NaN. Noise1D blends two lattice values with a
 * cosine weight, and FractalNoise1D sums octaves of it.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <cmath>
#include <limits>

#include "document/RoundToInt.h"
#include "document/ValueNoise.h"

namespace {

TEST(RoundToInt, NearestWithTiesToEven) {
  struct Case {
    float in;
    int out;
  } const cases[] = {
      {0.5f, 0},   {1.5f, 2},          {2.5f, 2},         {-0.5f, 0},      {-1.5f, -2},
      {-2.5f, -2}, {2.4999998f, 2},    {2.5000002f, 3},   {-7.6f, -8},     {0.0f, 0},
      {2147483520.0f, 2147483520},     {-2147483648.0f, INT_MIN},
      {2147483648.0f, INT_MIN},        {1e20f, INT_MIN},  {-1e20f, INT_MIN},
      {std::numeric_limits<float>::infinity(), INT_MIN},
      {std::numeric_limits<float>::quiet_NaN(), INT_MIN},
  };
  // 2147483520 is the largest float below 2^31, while 2147483648 is just over INT_MAX and already
  // maps to INT_MIN.
  for (const auto& c : cases) EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
}

TEST(RoundToInt, FollowsTheCurrentRoundingMode) {
  ASSERT_EQ(std::fesetround(FE_DOWNWARD), 0);
  const int down = RoundToInt(2.7f);
  // The mode is restored before the expectation, so a failure cannot leave later tests rounding
  // downward.
  std::fesetround(FE_TONEAREST);
  EXPECT_EQ(down, 2);
}

TEST(TruncToInt32, TowardZeroAndIndefiniteOutOfRange) {
  EXPECT_EQ(TruncToInt32(-1.9L), -1);
  EXPECT_EQ(TruncToInt32(2147483647.9L), 2147483647);
  EXPECT_EQ(TruncToInt32(-2147483648.9L), INT32_MIN);
  EXPECT_EQ(TruncToInt32(2147483648.0L), INT32_MIN);
  EXPECT_EQ(TruncToInt32(std::nanl("")), INT32_MIN);
}

// Lattice values worked out by hand from the hash (32-bit wrap-around):
// h(0) = 1376312589, h(1) = 1316808037, h(-1) = 107238581, h(7) = 941604453.
TEST(Noise1D, LatticeValues) {
  struct Case {
    int k;
    double h;
  } const cases[] = {{0, 1376312589}, {1, 1316808037}, {2, 758455919}, {-1, 107238581},
                     {-2, 1828789163}, {7, 941604453}, {INT_MAX, 107238581}, {INT_MIN, 1376312589}};
  // Each lattice value is 1 - h/2^30; INT_MAX shares -1's value and INT_MIN shares 0's, so keys
  // that differ by 2^31 hash alike.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(NoiseLatticeValue(c.k), 1.0 - c.h / 1073741824.0) << c.k;
}

TEST(Noise1D, InterpolatesWithTheCosine) {
  const double v0 = NoiseLatticeValue(0), v1 = NoiseLatticeValue(1);
  EXPECT_EQ(Noise1D(0.0), v0);
  // At the cell's midpoint the cosine weight is exactly one half.
  EXPECT_NEAR(Noise1D(0.5), (v0 + v1) / 2, 1e-7);
  struct Case {
    double x, value;
  } const cases[] = {
      {0.25, -0.27367521531063954}, {1.75, 0.21747978155978037},
      {-0.25, -0.27367521531063954},  // toward zero: same cell and weight as 0.25
      {-1.5, 0.309167638677641},      {3.0, -0.2571851881220937},
  };
  for (const auto& c : cases) EXPECT_NEAR(Noise1D(c.x), c.value, 1e-12) << c.x;
}

TEST(Noise1D, OutOfRangeInputStaysDefined) {
  for (double x : {3e9, -3e9, 2147483647.5, 1e300}) {
    const double v = Noise1D(x);
    EXPECT_TRUE(std::isfinite(v)) << x;
    EXPECT_LE(std::fabs(v), 1.0 + 1e-12) << x;
  }
  // NaN passes through rather than being clamped.
  EXPECT_TRUE(std::isnan(Noise1D(std::nan(""))));
}

TEST(FractalNoise1D, SumsOctaves) {
  // Zero or negative octave counts sum nothing.
  EXPECT_EQ(FractalNoise1D(5.0, 75.0, 0.5, 0), 0.0);
  EXPECT_EQ(FractalNoise1D(5.0, 75.0, 0.5, -3), 0.0);
  // One octave is plain noise at x divided by the period.
  EXPECT_EQ(FractalNoise1D(50.0, 75.0, 0.5, 1), Noise1D(50.0 / 75.0));
  // N(10/75) + 0.5 N(20/75), worked out by hand.
  EXPECT_NEAR(FractalNoise1D(10.0, 75.0, 0.5, 2), -0.4157068851616651, 1e-12);
}

}  // namespace
