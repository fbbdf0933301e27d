/*
 * Reads little-endian integers, raw bytes and length-prefixed UTF-16 strings from a memory block.
 * Each read checks the bytes left before touching or moving the cursor, so a short block throws
 * DocumentError with the cursor unchanged.
 */
#include "document/ResourceBuffer.h"

#include <cstring>
#include <string>

#include "document/DocumentError.h"

void ResourceBuffer::Reset(const void* data, std::size_t size) {
  begin_ = static_cast<const std::uint8_t*>(data);
  cursor_ = begin_;
  // Null data gives three null pointers, so Remaining is 0 and any read of one byte or more
  // throws.
  end_ = begin_ ? begin_ + size : nullptr;
}

void ResourceBuffer::Require(std::size_t n) const {
  if (n > Remaining())
    throw DocumentError("document data ends at byte " + std::to_string(Consumed()) + " but " +
                        std::to_string(n) + " more bytes are needed");
}

void ResourceBuffer::Read(void* destination, std::size_t n) {
  Require(n);
  if (n) std::memcpy(destination, cursor_, n);
  cursor_ += n;
}

void ResourceBuffer::Skip(std::size_t n) {
  Require(n);
  cursor_ += n;
}

std::uint8_t ResourceBuffer::ReadU8() {
  Require(1);
  return *cursor_++;
}

std::uint16_t ResourceBuffer::ReadU16() {
  Require(2);
  // The first byte is the low one: 34 12 gives 0x1234.
  const std::uint16_t v = static_cast<std::uint16_t>(cursor_[0] | (cursor_[1] << 8));
  cursor_ += 2;
  return v;
}

std::uint32_t ResourceBuffer::ReadU32() {
  Require(4);
  std::uint32_t v = 0;
  // Walks from the last byte down so the first byte lands lowest: 78 56 34 12 gives 0x12345678.
  for (int i = 3; i >= 0; --i) v = (v << 8) | cursor_[i];
  cursor_ += 4;
  return v;
}

std::uint64_t ResourceBuffer::ReadU64() {
  Require(8);
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | cursor_[i];
  cursor_ += 8;
  return v;
}

void ResourceBuffer::ReadUInt32Vector(std::vector<std::uint32_t>& values) {
  const std::uint32_t count = ReadU32();
  // Dividing the bytes left rather than multiplying count cannot overflow, and a count the data
  // cannot hold is rejected before resize allocates.
  if (count > Remaining() / 4)
    throw DocumentError("list of " + std::to_string(count) + " values is longer than the data left");
  values.resize(count);
  for (auto& v : values) v = ReadU32();
}

void ReadArchiveStringFromMemory(ResourceBuffer& buffer, std::u16string& destination) {
  buffer.Skip(3);  // the FF FE FF marker, never examined
  std::uint32_t length = buffer.ReadU8();
  // 0xFF escapes to a 16-bit length, and 0xFFFF to a 32-bit one: FF 2C 01 gives 300.
  if (length == 0xFF) {
    length = buffer.ReadU16();
    if (length == 0xFFFF) length = buffer.ReadU32();
  }
  if (length == 0) return;
  // Checked before the scan, so the NUL search below stays inside the block.
  if (length > buffer.Remaining() / 2)
    throw DocumentError("string of " + std::to_string(length) + " code units is longer than the data left");
  const std::uint8_t* bytes = buffer.Cursor();
  std::size_t used = 0;
  while (used < length && (bytes[2 * used] | bytes[2 * used + 1]) != 0) ++used;
  std::u16string text(used, u'\0');
  for (std::size_t i = 0; i < used; ++i)
    text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  // Passes all length code units, including any after the first NUL.
  buffer.Skip(std::size_t{length} * 2);
  destination = std::move(text);
}
