// The byte source of a document stream: a read cursor into a block of memory that knows
// where the block ends. Every read copies bytes from the cursor and advances it; a read
// past the end raises DocumentError and leaves the cursor where it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ResourceBuffer {
 public:
  // An empty buffer: no data, nothing to read.
  ResourceBuffer() = default;
  ResourceBuffer(const void* data, std::size_t size) { Reset(data, size); }
  void Reset(const void* data, std::size_t size);

  bool HasData() const { return begin_ != nullptr; }
  const std::uint8_t* Cursor() const { return cursor_; }
  std::size_t Remaining() const { return static_cast<std::size_t>(end_ - cursor_); }
  std::size_t Consumed() const { return static_cast<std::size_t>(cursor_ - begin_); }

  void Read(void* destination, std::size_t n);
  void Skip(std::size_t n);
  std::uint8_t ReadU8();
  std::uint16_t ReadU16();
  std::uint32_t ReadU32();
  std::uint64_t ReadU64();

  // A 4-byte count, then exactly count raw 4-byte values; the vector is resized to count.
  void ReadUInt32Vector(std::vector<std::uint32_t>& values);

 private:
  void Require(std::size_t n) const;

  const std::uint8_t* begin_ = nullptr;
  const std::uint8_t* cursor_ = nullptr;
  const std::uint8_t* end_ = nullptr;
};

// Reads one String (three marker bytes, the length in one of its three forms, UTF-16LE
// text). Length 0 leaves the destination as it was; otherwise the destination takes the
// text up to its first NUL, while the cursor always passes the whole text.
void ReadArchiveStringFromMemory(ResourceBuffer& buffer, std::u16string& destination);
