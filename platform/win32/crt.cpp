#include "platform/win32/crt.h"

#include <atomic>
#include <cstdint>

namespace {
// One stream for the process; the system draws from one thread, the atomic only keeps a
// stray second caller from being undefined behaviour.
std::atomic<std::uint32_t> g_state{1};
}  // namespace

int ms_rand() {
  std::uint32_t x = g_state.load(std::memory_order_relaxed);
  x = x * 214013u + 2531011u;
  g_state.store(x, std::memory_order_relaxed);
  return static_cast<int>((x >> 16) & 0x7FFFu);
}

void ms_srand(unsigned seed) { g_state.store(seed, std::memory_order_relaxed); }

unsigned ms_randstate() { return g_state.load(std::memory_order_relaxed); }

void ResetRandForTesting() { ms_srand(1); }

// Our programs' rand and srand (see crt.h): hidden, so only code linked into the
// executable binds to them.
extern "C" __attribute__((visibility("hidden"))) int rand() noexcept { return ms_rand(); }
extern "C" __attribute__((visibility("hidden"))) void srand(unsigned seed) noexcept { ms_srand(seed); }
