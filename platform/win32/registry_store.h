// The settings store's contents and their text form.
//
// The file is UTF-8 text, one "[key path]" section per key followed by its values:
//
//   ; comment
//   ["Software\\Quillmere\\Sceneweaver\\Screensaver"]
//   "\"SoundVolume\"" = dword:00000064
//   "Adapter ID" = binary:00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff
//   "" = sz:"xdg-open \"%1\""
//   "Odd" = hex(4):01 02
//
// Key paths and value names are quoted with the escapes \\, \" and \uXXXX (controls and
// lone surrogates), so any UTF-16 text round-trips unit for unit. "dword:" holds a
// 4-byte REG_DWORD, "binary:" the bytes of a REG_BINARY, "sz:" a REG_SZ whose data is
// the quoted text followed by one NUL unit; every other type or size is "hex(<type>):"
// with the bytes. A key path joins its components with backslashes, without empty ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/win32/wintypes.h"

namespace registry_store {

// Largest file the store reads; a larger one counts as damaged, and a change that
// would make the file larger is refused.
inline constexpr std::size_t kMaxFileBytes = 1 << 20;

struct Value {
  std::u16string name;
  DWORD type = 0;
  std::vector<std::uint8_t> data;
};

// A key's values in the order stored; change them through Store only.
struct Key {
  std::u16string path;
  std::vector<Value> values;
  std::unordered_map<std::u16string, std::size_t> byName;  // folded name -> index
};

// Names compare case-insensitively, as the Win32 registry does: equal names have equal
// folded forms.
std::u16string FoldName(std::u16string_view name);
bool NamesEqual(std::u16string_view a, std::u16string_view b);

// "a\\b\\" and "\\a\\\\b" both become "a\\b".
std::u16string CanonicalKeyPath(std::u16string_view path);
// parent\child (either side may be empty), canonical.
std::u16string JoinKeyPath(std::u16string_view parent, std::u16string_view child);

class Store {
 public:
  const std::vector<Key>& keys() const { return keys_; }

  // The key with this canonical path, or null.
  Key* FindKey(std::u16string_view path);
  const Key* FindKey(std::u16string_view path) const;
  // A key exists when stored itself or when a stored key lies below it.
  bool KeyExists(std::u16string_view path) const;
  // The key, made (empty) when missing; `created` tells which.
  Key& EnsureKey(std::u16string_view path, bool* created = nullptr);

  const Value* FindValue(std::u16string_view path, std::u16string_view name) const;
  void SetValue(std::u16string_view path, std::u16string_view name, DWORD type, const std::uint8_t* data,
                std::size_t size);
  bool DeleteValue(std::u16string_view path, std::u16string_view name);

 private:
  std::vector<Key> keys_;
  std::unordered_map<std::u16string, std::size_t> byPath_;  // folded path -> index
};

// The store in text; nullopt when the text is damaged in any way (then nothing of it is
// trusted).
std::optional<Store> Parse(std::string_view text);
std::string Serialize(const Store& store);

}  // namespace registry_store
