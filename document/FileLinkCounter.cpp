/*
 * Hands out successive stamps from one unsigned, wrapping counter.
 */
#include "document/FileLinkCounter.h"

namespace {
std::uint32_t counter = 0;
}

std::int32_t TakeFileLinkCounter() { return static_cast<std::int32_t>(counter++); }

void ResetFileLinkCounterForTesting() { counter = 0; }
