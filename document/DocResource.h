// The two embedded-data records of the document: DocBlob (a named block of bytes) and
// DocResource (a blob with the resource id and module it came from).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class DS_IOF_Virtual;

struct DocBlob {
  std::u16string name;
  // The owned bytes; empty when the record holds no data.
  std::vector<std::uint8_t> data;

  DocBlob() = default;
  explicit DocBlob(std::u16string blobName) : name(std::move(blobName)) {}

  std::uint32_t size() const { return static_cast<std::uint32_t>(data.size()); }
  bool HasData() const { return !data.empty(); }
};

struct DocResource : DocBlob {
  std::uint32_t resourceId = 0;
  // A module name or the source path of the embedded file.
  std::u16string module;

  DocResource() = default;
  DocResource(std::uint32_t id, std::u16string moduleName) : resourceId(id), module(std::move(moduleName)) {}
  explicit DocResource(std::u16string resourceName) : DocBlob(std::move(resourceName)) {}

  // A different name frees the data; the record's own name changes nothing.
  void SetName(const std::u16string& newName);
  // Replaces the data with a copy of n bytes.
  void SetData(std::size_t n, const void* bytes);
  // Replaces the data with resource resourceId (type "DDS") of the module named by module;
  // a module that cannot be loaded leaves the search to the program's own resources.
  // Returns false, leaving the record unchanged, when the resource is not found.
  bool LoadFromModule();

  // The Resource form from a block of memory; returns the bytes consumed. Raises
  // DocumentError when the record does not fit in size bytes.
  std::size_t ParseFromMemory(const void* data, std::size_t size);

  // A new, empty record filled by the stream's ReadResource.
  static DocResource ReadNamed(DS_IOF_Virtual& stream);
};

// Int count, then count records read by DocResource::ReadNamed, appended to list.
void ReadDocResourceList(DS_IOF_Virtual& stream, std::vector<DocResource>& list);
void WriteDocResourceList(DS_IOF_Virtual& stream, const std::vector<DocResource>& list);

// The part of path after its last backslash; empty when path holds no backslash.
std::u16string FileNameFromPath(const std::u16string& path);
