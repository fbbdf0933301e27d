// The identity of a file link: its path and 64-bit stamp. Keys compare exactly: paths code
// unit by code unit (a proper prefix first, no case folding), then stamps as signed values.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

struct FileKey {
  std::u16string path;
  std::int64_t stamp = 0;

  friend bool operator==(const FileKey&, const FileKey&) = default;
  friend std::strong_ordering operator<=>(const FileKey& a, const FileKey& b) {
    if (auto c = a.path.compare(b.path); c != 0) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.stamp <=> b.stamp;
  }
};
