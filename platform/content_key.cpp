/*
 * Builds a content key by folding each whole 8-byte word of the source, one tail word and then
 * each parameter into two 64-bit lanes with different constants. The lanes are then mixed into
 * each other and through a final avalanche step.
 */
#include "platform/content_key.h"

#include <bit>
#include <cstring>

namespace sw {

namespace {

uint64_t Finish(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ull;
  x ^= x >> 33;
  return x;
}

}  // namespace

ContentKey ContentKey::Of(const void* bytes, size_t size, const uint64_t* parameters,
                                        size_t count) {
  // Two lanes with different constants over 8-byte words, then the parameters.
  uint64_t a = 0x9e3779b97f4a7c15ull ^ size, b = 0xc2b2ae3d27d4eb4full + size;
  auto step = [&](uint64_t w) {
    a = std::rotl(a ^ (w * 0x87c37b91114253d5ull), 31) * 0x4cf5ad432745937full + 0x52dce729ull;
    b = std::rotl(b ^ (w * 0x94d049bb133111ebull), 27) * 0xbf58476d1ce4e5b9ull + 0x38495ab5ull;
  };
  const auto* p = static_cast<const unsigned char*>(bytes);
  size_t i = 0;
  // memcpy reads each word with no alignment requirement, in the machine's byte order.
  for (; i + 8 <= size; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    step(w);
  }
  uint64_t tail = size - i;
  // The tail holds the count of leftover bytes in its low byte and those bytes above it. With 3
  // left it is 3 | p0 << 8 | p1 << 16 | p2 << 24. It is always stepped, as 0 when size is a
  // multiple of 8.
  for (size_t k = 0; i + k < size; ++k) tail |= uint64_t{p[i + k]} << (8 * (k + 1));
  step(tail);
  for (size_t k = 0; k < count; ++k) step(parameters[k]);
  ContentKey key;
  key.a = Finish(a ^ std::rotl(b, 17));
  key.b = Finish(b + std::rotl(a, 41));
  key.size = size;
  return key;
}

}  // namespace sw
