/*
 * Appends each primitive to bytes_ in little-endian order, Strings as a marker, a length in the
 * shortest form and two bytes per UTF-16 unit; every reader throws, since the stream only writes.
 */
#include "document/DS_IOF_W.h"

#include <bit>

#include "document/DocResource.h"
#include "document/DocumentError.h"

void DS_IOF_W::Put32(std::uint32_t v) {
  // Low byte first: 0x01020304 is appended as 04 03 02 01.
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Same order ReadResource expects: Int id, String module, then the blob.
void DS_IOF_W::WriteResource(const DocResource& value) {
  WriteInt(static_cast<std::int32_t>(value.resourceId));
  WriteString(value.module);
  WriteBlob(value);
}

void DS_IOF_W::WriteBlob(const DocBlob& value) {
  // The length goes out as a U32, so a larger block would not round-trip and is refused.
  if (value.data.size() > UINT32_MAX) throw DocumentError("data block too large for the document");
  Put32(value.size());
  bytes_.insert(bytes_.end(), value.data.begin(), value.data.end());
  WriteString(value.name);
}

void DS_IOF_W::WriteString(const std::u16string& value) {
  if (value.size() > UINT32_MAX) throw DocumentError("string too long for the document");
  const auto length = static_cast<std::uint32_t>(value.size());
  bytes_.insert(bytes_.end(), {0xFF, 0xFE, 0xFF});
  // Lengths 0 to 254 take one byte; 255 to 65534 take FF then two bytes; larger ones FF FF FF then
  // a U32. A 300-unit string gives FF FE FF FF 2C 01.
  if (length < 0xFF) {
    bytes_.push_back(static_cast<std::uint8_t>(length));
  } else {
    bytes_.push_back(0xFF);
    if (length < 0xFFFF) {
      bytes_.push_back(static_cast<std::uint8_t>(length));
      bytes_.push_back(static_cast<std::uint8_t>(length >> 8));
    } else {
      bytes_.insert(bytes_.end(), {0xFF, 0xFF});
      Put32(length);
    }
  }
  // Each UTF-16 unit is stored low byte first; no terminator follows.
  for (char16_t c : value) {
    bytes_.push_back(static_cast<std::uint8_t>(c));
    bytes_.push_back(static_cast<std::uint8_t>(c >> 8));
  }
}

void DS_IOF_W::WriteInt64(std::int64_t value) {
  const auto v = static_cast<std::uint64_t>(value);
  // Low 32 bits first, so the 8 bytes are the value in little-endian order.
  Put32(static_cast<std::uint32_t>(v));
  Put32(static_cast<std::uint32_t>(v >> 32));
}

void DS_IOF_W::WriteFloat(float value) { Put32(std::bit_cast<std::uint32_t>(value)); }
void DS_IOF_W::WritePoint(const POINT& value) {
  WriteInt(value.x);
  WriteInt(value.y);
}
void DS_IOF_W::WriteInt(std::int32_t value) { Put32(static_cast<std::uint32_t>(value)); }
void DS_IOF_W::WriteUInt(std::uint32_t value) { Put32(value); }
void DS_IOF_W::WriteULong(std::uint32_t value) { Put32(value); }
void DS_IOF_W::WriteByte(std::uint8_t value) { bytes_.push_back(value); }
void DS_IOF_W::WriteBool(bool value) { bytes_.push_back(value ? 1 : 0); }

void DS_IOF_W::WriteOnly() { throw DocumentError("reading from a writing stream"); }
void DS_IOF_W::ReadResource(DocResource&) { WriteOnly(); }
void DS_IOF_W::ReadBlob(DocBlob&) { WriteOnly(); }
void DS_IOF_W::ReadString(std::u16string&) { WriteOnly(); }
void DS_IOF_W::ReadInt64(std::int64_t&) { WriteOnly(); }
void DS_IOF_W::ReadFloat(float&) { WriteOnly(); }
void DS_IOF_W::ReadPoint(POINT&) { WriteOnly(); }
void DS_IOF_W::ReadInt(std::int32_t&) { WriteOnly(); }
void DS_IOF_W::ReadUInt(std::uint32_t&) { WriteOnly(); }
void DS_IOF_W::ReadByte(std::uint8_t&) { WriteOnly(); }
void DS_IOF_W::ReadBool(bool&) { WriteOnly(); }
void DS_IOF_W::ReadULong(std::uint32_t&) { WriteOnly(); }
