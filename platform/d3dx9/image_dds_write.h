// Writes an image record as DDS file bytes, all its levels, in its own pixel format.
#pragma once

#include <vector>

#include "platform/d3dx9/image_record.h"

namespace sw::image {

// Returns false (and writes nothing) for formats a DDS file cannot name here.
bool EncodeDds(const Image& img, std::vector<BYTE>* out);

}  // namespace sw::image
