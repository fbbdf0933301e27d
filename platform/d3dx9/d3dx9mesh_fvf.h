// Where each component of a flexible-vertex-format vertex lies.
#pragma once

#include "platform/d3d9/d3d9.h"

namespace sw::d3dx {

struct FvfLayout {
  static constexpr UINT kNone = 0xFFFFFFFFu;
  UINT stride = 0;
  UINT positionBytes = 0;  // 12 for XYZ, 16 for XYZRHW/XYZW, more with blend weights
  UINT normal = kNone;     // byte offsets, kNone when absent
  UINT pointSize = kNone;
  UINT diffuse = kNone;
  UINT specular = kNone;
  UINT texCount = 0;
  UINT texOffset[8] = {};
  UINT texFloats[8] = {};  // 1 to 4 floats per set
};

// The layout of fvf; stride 0 when fvf has no position or is malformed.
FvfLayout LayoutOf(DWORD fvf);

}  // namespace sw::d3dx
