// Builds RIFF images for tests: chunks with stated sizes that may lie, and pad bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace riff_test {

using Bytes = std::vector<std::uint8_t>;

inline void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void Put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void PutId(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }

// A chunk: id, size (the body's unless stated), body, and a pad byte after an odd body.
inline Bytes Chunk(const char* id, const Bytes& body, std::int64_t statedSize = -1) {
  Bytes b;
  PutId(b, id);
  Put32(b, statedSize < 0 ? static_cast<std::uint32_t>(body.size()) : static_cast<std::uint32_t>(statedSize));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() % 2) b.push_back(0xEE);
  return b;
}

// "RIFF" of the given form around the concatenated chunks.
inline Bytes Riff(const char* form, const std::vector<Bytes>& chunks, std::int64_t statedSize = -1) {
  Bytes body;
  PutId(body, form);
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  return Chunk("RIFF", body, statedSize);
}

// The 16 bytes of a plain "fmt " body, plus cbSize when asked.
inline Bytes Fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                 std::int32_t blockAlign = -1) {
  Bytes b;
  const std::uint16_t align = blockAlign < 0 ? static_cast<std::uint16_t>(channels * bits / 8)
                                             : static_cast<std::uint16_t>(blockAlign);
  Put16(b, tag);
  Put16(b, channels);
  Put32(b, rate);
  Put32(b, rate * align);
  Put16(b, align);
  Put16(b, bits);
  return b;
}

}  // namespace riff_test
