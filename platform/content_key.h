// A key for bytes and the parameters that turned them into something derived (pixels of a
// texture, decoded sound frames): equal keys mean equal results, so the result can be
// made once and shared.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>

namespace sw {

// 128 bits of a hash of the source bytes and of the parameters, and the source's size.
struct ContentKey {
  uint64_t a = 0, b = 0, size = 0;
  // The key of `size` bytes made into a result with these parameters.
  static ContentKey Of(const void* bytes, size_t size, const uint64_t* parameters, size_t count);
  bool empty() const { return a == 0 && b == 0 && size == 0; }
  auto operator<=>(const ContentKey&) const = default;
};

}  // namespace sw
