// The few C runtime services the system relies on, with the behaviour the system was
// written against rather than glibc's.
//
// Random numbers: the system's scenes are authored against one particular generator
// (x = x * 214013 + 2531011 modulo 2^32, result (x >> 16) & 0x7FFF, first state 1, never
// seeded), so every run repeats the same sequence 41, 18467, 6334, 26500, 19169, ...
// The generator lives under its own name, `ms_rand`/`ms_srand`. In addition this library
// defines the global `rand` and `srand` itself, with hidden visibility: every call written
// as `rand()` or `std::rand()` in code linked into our programs binds to our generator at
// link time, while shared libraries we load keep glibc's and cannot disturb our sequence.
// There is one stream per process; `ResetRandForTesting` puts it back to its first state.
#pragma once

#include <cstdlib>

#include "platform/win32/wintypes.h"

#ifndef RAND_MAX
#define RAND_MAX 32767
#endif
static_assert(RAND_MAX >= 32767);
inline constexpr int kMsRandMax = 32767;

int ms_rand();
void ms_srand(unsigned seed);
// The generator's state: ms_srand(ms_randstate()) later continues the sequence from here.
unsigned ms_randstate();
void ResetRandForTesting();

// Case and digit tests per UTF-16 unit, ASCII only: 'A'-'Z' lower to 'a'-'z', every other
// unit stays as it is; only '0'-'9' are digits.
inline WCHAR towlower(WCHAR c) { return (c >= u'A' && c <= u'Z') ? static_cast<WCHAR>(c + 32) : c; }
inline WCHAR towupper(WCHAR c) { return (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - 32) : c; }
inline int iswdigit(WCHAR c) { return c >= u'0' && c <= u'9'; }
