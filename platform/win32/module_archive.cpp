/*
 * Reads and writes the resource module archive described in the header. Build lays out a 16-byte
 * header, one 32-byte index entry per resource, and then the data blocks. Parse checks such a file
 * field by field and returns its index without copying any data. Both use the little-endian
 * ReadU32/WriteU32 helpers and share IsValidTypeName, so a name Build accepts is one Parse
 * accepts. Each stops at the first bad entry or resource and leaves a reason through Fail.
 */
#include "platform/win32/module_archive.h"

#include <cstring>
#include <set>
#include <utility>

namespace module_archive {
namespace {

// Assembles a little-endian value from four bytes; the caller must make sure all four lie inside
// the buffer.
std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Stores v little-endian at bytes at..at+3 of a vector that is already sized; it never grows the
// vector.
void WriteU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Lets a check report and return in one statement; a null error pointer just drops the reason.
bool Fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

// Space (0x20) and DEL are excluded, so a type name can hold no blanks or control characters.
bool IsPrintable(char c) { return c > 0x20 && c < 0x7F; }

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

}  // namespace

bool IsValidTypeName(const std::string& name) {
  // A leading '#' is refused because Build keys integer types as "#<number>", and a name of that
  // form would otherwise collide with an integer type.
  if (name.empty() || name.size() > kMaxTypeNameLength || name == "." || name == ".." || name[0] == '#') return false;
  for (char c : name)
    if (!IsPrintable(c) || c == '/' || c == '\\') return false;
  return true;
}

std::optional<std::vector<Entry>> Parse(const std::uint8_t* bytes, std::size_t size, std::string* error) {
  if (!bytes || size < kHeaderSize) {
    Fail(error, "shorter than the archive header");
    return std::nullopt;
  }
  if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
    Fail(error, "not a resource module (bad magic)");
    return std::nullopt;
  }
  if (ReadU32(bytes + 8) != kVersion) {
    Fail(error, "unknown archive version " + std::to_string(ReadU32(bytes + 8)));
    return std::nullopt;
  }
  const std::uint64_t count = ReadU32(bytes + 12);
  // Dividing the room left after the header avoids overflow in count * kEntrySize. A 100-byte file
  // has room for (100 - 16) / 32 = 2 entries, so a count of 3 is refused before anything is
  // reserved.
  if (count > (size - kHeaderSize) / kEntrySize) {
    Fail(error, "index of " + std::to_string(count) + " entries runs past the end of the file");
    return std::nullopt;
  }
  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint8_t* e = bytes + kHeaderSize + i * kEntrySize;
    const std::string where = "entry " + std::to_string(i) + ": ";
    Entry entry;
    std::size_t nameLength = 0;
    while (nameLength < 16 && e[nameLength] != 0) ++nameLength;
    entry.typeName.assign(reinterpret_cast<const char*>(e), nameLength);
    // Every byte after the first NUL must be zero, so a valid name has exactly one encoding.
    for (std::size_t k = nameLength; k < 16; ++k)
      if (e[k] != 0) {
        Fail(error, where + "type name is not NUL-padded");
        return std::nullopt;
      }
    const std::uint32_t typeId = ReadU32(e + 16);
    const std::uint32_t id = ReadU32(e + 20);
    entry.offset = ReadU32(e + 24);
    entry.size = ReadU32(e + 28);
    // An empty name means an integer type, which needs a typeId of 1..0xFFFF; a named type must
    // store typeId 0.
    if (entry.typeName.empty()) {
      if (typeId == 0 || typeId > 0xFFFF) {
        Fail(error, where + "bad integer type " + std::to_string(typeId));
        return std::nullopt;
      }
      entry.typeId = static_cast<std::uint16_t>(typeId);
    } else if (!IsValidTypeName(entry.typeName) || typeId != 0) {
      Fail(error, where + "bad type name");
      return std::nullopt;
    }
    if (id == 0 || id > 0xFFFF) {
      Fail(error, where + "bad resource id " + std::to_string(id));
      return std::nullopt;
    }
    entry.id = static_cast<std::uint16_t>(id);
    // The sum is taken in 64 bits so offset + size cannot wrap around before it is compared with
    // the file size.
    if (static_cast<std::uint64_t>(entry.offset) + entry.size > size) {
      Fail(error, where + "data runs past the end of the file");
      return std::nullopt;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::optional<std::vector<std::uint8_t>> Build(const std::vector<Resource>& resources, std::string* error) {
  std::set<std::pair<std::string, std::uint32_t>> seen;
  // The index has a fixed size, so data starts right after it: three resources put the first block
  // at 16 + 3 * 32 = 112.
  std::uint64_t dataStart = kHeaderSize + kEntrySize * static_cast<std::uint64_t>(resources.size());
  std::uint64_t end = dataStart;
  std::vector<std::uint64_t> offsets;
  for (const Resource& r : resources) {
    const std::string what = (r.typeName.empty() ? "#" + std::to_string(r.typeId) : r.typeName) + " " +
                             std::to_string(r.id);
    if (r.typeName.empty() ? r.typeId == 0 : !IsValidTypeName(r.typeName)) {
      Fail(error, what + ": bad resource type");
      return std::nullopt;
    }
    if (r.id == 0) {
      Fail(error, what + ": resource id 0");
      return std::nullopt;
    }
    // Named types match without regard to case, so "dds" and "DDS" are one type.
    const std::string key = r.typeName.empty() ? "#" + std::to_string(r.typeId) : UpperAscii(r.typeName);
    // A (type, id) pair already in the set fails the build; ids compare exactly, types by the key
    // above.
    if (!seen.insert({key, r.id}).second) {
      Fail(error, what + ": appears twice");
      return std::nullopt;
    }
    // Rounds up to a multiple of 16, so a 5-byte block ending at 53 puts the next block at 64. An
    // empty block still gets an aligned offset.
    end = (end + 15) & ~std::uint64_t{15};
    offsets.push_back(end);
    end += r.bytes.size();
    // Checked after each block so that every offset and size written below fits its u32 field.
    if (end > 0xFFFFFFFFull) {
      Fail(error, "archive larger than 4 GiB");
      return std::nullopt;
    }
  }
  // The buffer starts zeroed, which supplies the NUL padding of names and the gaps between aligned
  // blocks.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(end), 0);
  std::memcpy(out.data(), kMagic, sizeof kMagic);
  WriteU32(out, 8, kVersion);
  WriteU32(out, 12, static_cast<std::uint32_t>(resources.size()));
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const Resource& r = resources[i];
    const std::size_t e = kHeaderSize + i * kEntrySize;
    // At most 15 bytes are copied because IsValidTypeName capped the name, so the 16-byte field
    // keeps a NUL.
    std::memcpy(out.data() + e, r.typeName.data(), r.typeName.size());
    WriteU32(out, e + 16, r.typeName.empty() ? r.typeId : 0);
    WriteU32(out, e + 20, r.id);
    WriteU32(out, e + 24, static_cast<std::uint32_t>(offsets[i]));
    WriteU32(out, e + 28, static_cast<std::uint32_t>(r.bytes.size()));
    if (!r.bytes.empty()) std::memcpy(out.data() + offsets[i], r.bytes.data(), r.bytes.size());
  }
  return out;
}

}  // namespace module_archive
