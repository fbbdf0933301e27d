// The key of a picture that its module could not give: the module's name and the
// resource id, ordered by name (exactly, code unit by code unit) and then by id.
#pragma once

#include <compare>
#include <string>

struct ImageKey {
  std::u16string name;
  int index = 0;

  friend bool operator==(const ImageKey&, const ImageKey&) = default;
  friend std::strong_ordering operator<=>(const ImageKey& a, const ImageKey& b) {
    if (auto c = a.name.compare(b.name); c != 0) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.index <=> b.index;
  }
};
