/*
 * Keeps a resource record's name and bytes in step and moves records through the document streams.
 * A single record is parsed from a memory block by wrapping it in a ResourceBuffer and a reading
 * stream. Lists are an Int count followed by that many records.
 */
#include "document/DocResource.h"

#include <cstring>

#include "document/DS_IOF_R.h"
#include "document/ResourceBuffer.h"

void DocResource::SetName(const std::u16string& newName) {
  // Returning early on the same name keeps the existing bytes.
  if (newName == name) return;
  data.clear();
  data.shrink_to_fit();
  name = newName;
}

void DocResource::SetData(std::size_t n, const void* bytes) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  // A null pointer stores no bytes whatever n is, leaving data empty.
  data.assign(p, p + (p ? n : 0));
}

std::size_t DocResource::ParseFromMemory(const void* memory, std::size_t size) {
  ResourceBuffer buffer(memory, size);
  DS_IOF_R<ResourceBuffer> stream(&buffer);
  stream.ReadResource(*this);
  // The caller learns from this how far into the block the record reached.
  return buffer.Consumed();
}

DocResource DocResource::ReadNamed(DS_IOF_Virtual& stream) {
  DocResource record;
  stream.ReadResource(record);
  return record;
}

// Smallest Resource on the wire: Int id, empty String, UInt size 0, empty String.
static constexpr std::size_t kMinResourceBytes = 16;

void ReadDocResourceList(DS_IOF_Virtual& stream, std::vector<DocResource>& list) {
  // The smallest record size goes to ReadCount so the count can be weighed against the bytes that
  // remain.
  const std::uint32_t count = stream.ReadCount(kMinResourceBytes);
  for (std::uint32_t i = 0; i < count; ++i) list.push_back(DocResource::ReadNamed(stream));
}

void WriteDocResourceList(DS_IOF_Virtual& stream, const std::vector<DocResource>& list) {
  stream.WriteInt(static_cast<std::int32_t>(list.size()));
  for (const auto& record : list) stream.WriteResource(record);
}

std::u16string FileNameFromPath(const std::u16string& path) {
  const auto slash = path.rfind(u'\\');
  // For example, "C:\dir\a.x" gives "a.x". Forward slashes do not separate, and "a.x" alone gives
  // an empty name.
  if (slash == std::u16string::npos) return {};
  return path.substr(slash + 1);
}
