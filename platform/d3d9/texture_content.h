// What a texture's pixels were made from, for textures that share them (gl_resources.h).
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>

namespace sw::d3d9 {

// 128 bits of a hash of the source bytes and of the parameters that made pixels of them,
// and the source's size. Textures made by the same code from equal keys hold equal pixels.
struct TextureContentKey {
  uint64_t a = 0, b = 0, size = 0;
  // The key of `size` bytes made into pixels with these parameters.
  static TextureContentKey Of(const void* bytes, size_t size, const uint64_t* parameters,
                              size_t count);
  bool empty() const { return a == 0 && b == 0 && size == 0; }
  auto operator<=>(const TextureContentKey&) const = default;
};

}  // namespace sw::d3d9
