// Float-to-integer conversions with the results of the floating-point unit, defined for
// every input: a value that has no 32-bit integer (out of range, NaN) gives INT_MIN, the
// unit's "integer indefinite".
#pragma once

#include <cstdint>

// Rounds with the current rounding mode (round to nearest, ties to even, unless changed).
int RoundToInt(float value);

// Truncates toward zero.
std::int32_t TruncToInt32(long double value);
