/*
 * Parses a multi-frame module picture from raw bytes. Any DocumentError raised while reading gives
 * an empty result.
 */
#include "document/ModulePicture.h"

#include <cstring>

#include "document/DS_IOF_R.h"
#include "document/DocumentError.h"
#include "document/ResourceBuffer.h"

namespace {

// Smallest Resource: Int id, empty String (4 bytes), UInt size 0, empty String.
constexpr std::size_t kMinRecordBytes = 16;

}  // namespace

std::optional<ModulePicture> ParseModulePicture(const void* bytes, std::size_t size) {
  if (!bytes || size == 0) return std::nullopt;
  try {
    ResourceBuffer buffer(bytes, size);
    ModulePicture picture;
    const std::uint32_t durationCount = buffer.ReadU32();
    // Each duration needs four bytes, so a larger count cannot be whole. Rejecting it before
    // resize keeps a corrupt count from allocating.
    if (durationCount > buffer.Remaining() / 4) return std::nullopt;
    picture.durations.resize(durationCount);
    for (float& d : picture.durations) {
      const std::uint32_t bits = buffer.ReadU32();
      // Copying the bits turns them into a float without breaking aliasing rules.
      std::memcpy(&d, &bits, sizeof d);
    }
    const std::uint32_t recordCount = buffer.ReadU32();
    // Each record takes at least 16 bytes. For example, 100 bytes left admit at most 6 records.
    if (recordCount > buffer.Remaining() / kMinRecordBytes) return std::nullopt;
    picture.records.reserve(recordCount);
    DS_IOF_R<ResourceBuffer> stream(&buffer);
    for (std::uint32_t i = 0; i < recordCount; ++i) picture.records.push_back(DocResource::ReadNamed(stream));
    return picture;
  } catch (const DocumentError&) {
    return std::nullopt;
  }
}
