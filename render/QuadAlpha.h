// Alpha bytes of quad vertices.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/d3d9/d3d9.h"

// The low 8 bits of trunc(value); values beyond any integer (and NaN) give 0 instead
// of undefined behaviour.
inline DWORD AlphaByte(float value) {
  if (!std::isfinite(value) || std::fabs(value) >= 9.0e18f) return 0;
  return static_cast<DWORD>(static_cast<int64_t>(value)) & 0xFF;
}

// colour with its alpha replaced.
inline D3DCOLOR WithAlpha(D3DCOLOR colour, DWORD alpha) {
  return (colour & 0x00FFFFFF) | (alpha << 24);
}
