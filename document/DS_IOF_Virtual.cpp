/*
 * Gives the stream interface its do-nothing writers, an unbounded default Remaining and the
 * shared, checked count reader.
 */
#include "document/DS_IOF_Virtual.h"

#include <cstdint>
#include <string>

#include "document/DocumentError.h"

DS_IOF_Virtual::~DS_IOF_Virtual() = default;

void DS_IOF_Virtual::WriteResource(const DocResource&) {}
void DS_IOF_Virtual::WriteBlob(const DocBlob&) {}
void DS_IOF_Virtual::WriteString(const std::u16string&) {}
void DS_IOF_Virtual::WriteInt64(std::int64_t) {}
void DS_IOF_Virtual::WriteFloat(float) {}
void DS_IOF_Virtual::WritePoint(const POINT&) {}
void DS_IOF_Virtual::WriteInt(std::int32_t) {}
void DS_IOF_Virtual::WriteUInt(std::uint32_t) {}
void DS_IOF_Virtual::WriteByte(std::uint8_t) {}
void DS_IOF_Virtual::WriteBool(bool) {}
void DS_IOF_Virtual::WriteULong(std::uint32_t) {}

std::size_t DS_IOF_Virtual::Remaining() const { return SIZE_MAX; }

std::uint32_t DS_IOF_Virtual::ReadCount(std::size_t minElementBytes) {
  std::int32_t raw = 0;
  ReadInt(raw);
  // Read as unsigned, so a negative count such as -1 becomes 4294967295.
  const auto count = static_cast<std::uint32_t>(raw);
  const std::size_t per = minElementBytes == 0 ? 1 : minElementBytes;
  // Dividing avoids overflowing count times per; minElementBytes 0 counts as 1: with 10 bytes left
  // and 4 per element, 2 fit and 3 throw.
  if (count > Remaining() / per)
    throw DocumentError("list of " + std::to_string(count) + " elements is longer than the data left");
  return count;
}
