// Writes pictures as PNG files (used by the frame-capture seam).
#pragma once

#include <string>
#include <vector>

#include "platform/win32/wintypes.h"

namespace sw::d3d9 {

// Writes 0xAARRGGBB pixels (row 0 = top) as an 8-bit RGB PNG. False with a message on
// standard error when the file cannot be written.
bool WritePngRgb(const std::string& path, const std::vector<DWORD>& pixels, UINT width, UINT height);

}  // namespace sw::d3d9
