// The alpha of a texture's texels, read back from one of its levels.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/d3d9.h"

// One level's alpha, row by row, one byte a texel.
struct LevelAlpha {
  unsigned width = 0, height = 0;
  std::vector<std::uint8_t> alpha;
  const std::uint8_t* Row(unsigned y) const { return alpha.data() + static_cast<size_t>(y) * width; }
};

// Reads the alpha of level `level` of texture into out. False when the level cannot be
// locked or its alpha is not a plain byte of each texel (neither A8 nor A8R8G8B8).
bool ReadLevelAlpha(IDirect3DTexture9* texture, unsigned level, LevelAlpha* out);
