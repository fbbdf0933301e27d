// The key of data that has no file (a screen effect's painted mask): a GUID with a name
// and a flag for keys made in this run. Keys are ordered by the GUID's 16 bytes alone.
#pragma once

#include <cstring>
#include <string>

#include "platform/win32/com.h"

struct GuidKey {
  GUID id = GUID_NULL;
  std::u16string name;
  bool isNew = false;

  // A fresh GUID, an empty name, isNew set.
  static GuidKey MakeNew();
};

struct GuidLess {
  bool operator()(const GuidKey& a, const GuidKey& b) const {
    static_assert(sizeof(GUID) == 16);
    return std::memcmp(&a.id, &b.id, sizeof(GUID)) < 0;
  }
};
