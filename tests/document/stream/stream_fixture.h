// Small helpers shared by the stream tests: byte literals and a reader over them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/ResourceBuffer.h"

using Bytes = std::vector<std::uint8_t>;

// A reading stream over its own copy of some bytes.
struct Reader {
  explicit Reader(Bytes data) : bytes(std::move(data)), buffer(bytes.data(), bytes.size()), stream(&buffer) {}
  Bytes bytes;
  ResourceBuffer buffer;
  DS_IOF_R<ResourceBuffer> stream;
  std::size_t consumed() const { return buffer.Consumed(); }
};

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes Utf16le(const std::u16string& s) {
  Bytes out;
  for (char16_t c : s) {
    out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return out;
}
