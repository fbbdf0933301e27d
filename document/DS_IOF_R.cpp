/*
 * Decodes document primitives from a ResourceBuffer, refusing data blocks longer than the bytes
 * that remain and raising DocumentError for them.
 */
#include "document/DS_IOF_R.h"

#include <bit>
#include <string>

#include "document/DocResource.h"
#include "document/DocumentError.h"

void DS_IOF_R<ResourceBuffer>::ReadResource(DocResource& value) {
  // Wire order: Int id, String module, then the blob; the Int's bits are kept, so -1 gives id
  // 4294967295.
  std::int32_t id = 0;
  ReadInt(id);
  value.resourceId = static_cast<std::uint32_t>(id);
  ReadString(value.module);
  ReadBlob(value);
}

void DS_IOF_R<ResourceBuffer>::ReadBlob(DocBlob& value) {
  const std::uint32_t size = buffer_->ReadU32();
  // Checked before copying, so a damaged size cannot read past the buffer; a size of 0 copies
  // nothing and goes straight to the name.
  if (size != 0) {
    if (size > buffer_->Remaining())
      throw DocumentError("data block of " + std::to_string(size) + " bytes is longer than the data left");
    value.data.assign(buffer_->Cursor(), buffer_->Cursor() + size);
    buffer_->Skip(size);
  }
  ReadString(value.name);
}

void DS_IOF_R<ResourceBuffer>::ReadString(std::u16string& value) { ReadArchiveStringFromMemory(*buffer_, value); }

void DS_IOF_R<ResourceBuffer>::ReadInt64(std::int64_t& value) {
  value = static_cast<std::int64_t>(buffer_->ReadU64());
}

// bit_cast keeps the stored bits, with no numeric conversion.
void DS_IOF_R<ResourceBuffer>::ReadFloat(float& value) { value = std::bit_cast<float>(buffer_->ReadU32()); }

void DS_IOF_R<ResourceBuffer>::ReadPoint(POINT& value) {
  ReadInt(value.x);
  ReadInt(value.y);
}

void DS_IOF_R<ResourceBuffer>::ReadInt(std::int32_t& value) { value = static_cast<std::int32_t>(buffer_->ReadU32()); }
void DS_IOF_R<ResourceBuffer>::ReadUInt(std::uint32_t& value) { value = buffer_->ReadU32(); }
void DS_IOF_R<ResourceBuffer>::ReadULong(std::uint32_t& value) { value = buffer_->ReadU32(); }
void DS_IOF_R<ResourceBuffer>::ReadByte(std::uint8_t& value) { value = buffer_->ReadU8(); }
// Any nonzero byte reads as true.
void DS_IOF_R<ResourceBuffer>::ReadBool(bool& value) { value = buffer_->ReadU8() != 0; }
