// A colour parameter.
#pragma once

#include "document/MediaParamT.h"
#include "platform/d3d9/d3d9types.h"

// Red in the lowest byte, green in the next, blue in the third.
class MediaColor : public MediaParamT<ULONG> {
 public:
  using MediaParamT<ULONG>::MediaParamT;

  // The Direct3D colour (alpha, red, green, blue from the high byte down) of the value.
  D3DCOLOR ToD3DColor(BYTE alpha) const {
    const ULONG v = Get();
    return (static_cast<D3DCOLOR>(alpha) << 24) | ((v & 0xFFu) << 16) | (v & 0xFF00u) |
           ((v >> 16) & 0xFFu);
  }
};
