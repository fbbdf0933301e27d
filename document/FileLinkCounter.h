// The process-wide counter that stamps links made from embedded records that came without
// a resource id: 0 first, then 1, 2, ...
#pragma once

#include <cstdint>

// The counter's value before the call; the counter then moves on by one (wrapping).
std::int32_t TakeFileLinkCounter();
// Puts the counter back to 0.
void ResetFileLinkCounterForTesting();
