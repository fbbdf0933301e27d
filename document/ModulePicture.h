// A picture stored in a resource module with several frames: a 4-byte count d and d
// 4-byte float frame durations (seconds), then a 4-byte count m and m records in the
// Resource form of the document (one picture file per frame).
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "document/DocResource.h"

struct ModulePicture {
  std::vector<float> durations;
  std::vector<DocResource> records;
};

// The picture in size bytes, or nothing when the bytes do not hold one whole: counts are
// checked against the bytes left before anything is allocated.
std::optional<ModulePicture> ParseModulePicture(const void* bytes, std::size_t size);
