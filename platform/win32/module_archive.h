// The file format of a resource module: a data-only archive of typed, numbered byte
// blocks. Little-endian throughout:
//   header  "SWRESMOD" (8 bytes), u32 version (1), u32 entry count
//   index   count entries of 32 bytes: char typeName[16] (printable ASCII, NUL-padded;
//           empty for an integer type), u32 typeId (the integer type when the name is
//           empty, else 0), u32 id (1..0xFFFF), u32 offset, u32 size
//   data    the blocks, each at its offset from the start of the file
// This file depends on the standard library only, so the resource compiler shares it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace module_archive {

inline constexpr char kMagic[8] = {'S', 'W', 'R', 'E', 'S', 'M', 'O', 'D'};
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 16;
inline constexpr std::size_t kEntrySize = 32;
inline constexpr std::size_t kMaxTypeNameLength = 15;
// The file name extension of a module archive: "common_res.dll" is common_res.swmod.
inline constexpr char kFileExtension[] = ".swmod";

// One resource of an archive, as the index names it.
struct Entry {
  std::string typeName;  // named type such as "DDS"; empty for an integer type
  std::uint16_t typeId = 0;
  std::uint16_t id = 0;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};

// Checks a whole archive file and returns its index, or nothing with a reason in
// *error. Every entry must lie within the bytes given; the count must fit them too, so
// a damaged header never makes us allocate or read beyond the file.
std::optional<std::vector<Entry>> Parse(const std::uint8_t* bytes, std::size_t size, std::string* error = nullptr);

// A resource to write into an archive.
struct Resource {
  std::string typeName;  // empty for an integer type
  std::uint16_t typeId = 0;
  std::uint16_t id = 0;
  std::vector<std::uint8_t> bytes;
};

// True when name can be stored as a named type: 1..15 printable ASCII characters, no
// '/' or '\\', not "." or "..", and not of the "#<number>" integer form.
bool IsValidTypeName(const std::string& name);

// Builds the archive of the resources (blocks aligned to 16 bytes). Fails with a
// reason for a bad type, an id of 0, a repeated (type, id) or more than 4 GiB of data.
std::optional<std::vector<std::uint8_t>> Build(const std::vector<Resource>& resources, std::string* error = nullptr);

}  // namespace module_archive
