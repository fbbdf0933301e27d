/*
 * Converts to 32-bit integers, with every value that has no such integer mapped to the minimum.
 */
#include "document/RoundToInt.h"

#include <climits>
#include <cmath>

namespace {

constexpr long double kLow = -2147483648.0L;  // -2^31
constexpr long double kHigh = 2147483648.0L;  // 2^31

}  // namespace

int RoundToInt(float value) {
  const float r = std::nearbyint(value);
  // The negated test also catches NaN, since every comparison with NaN is false; 2147483648.0f
  // gives INT_MIN, while -2147483648.0f stays.
  if (!(r >= kLow && r < kHigh)) return INT_MIN;
  return static_cast<int>(r);
}

std::int32_t TruncToInt32(long double value) {
  const long double t = std::trunc(value);
  if (!(t >= kLow && t < kHigh)) return INT32_MIN;
  return static_cast<std::int32_t>(t);
}
