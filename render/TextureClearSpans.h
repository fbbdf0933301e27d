// Where a texture is clear: for a band of its rows, the widest span of u over which a
// bilinear sample reads only texels of alpha zero. A draw blended by the texture's alpha
// leaves the target as it is there.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "render/TextureAlpha.h"

// A span of the texture coordinate u (0 the left edge, 1 the right edge); empty unless
// left < right.
struct TextureUSpan {
  float left = 1.0f;
  float right = 0.0f;
  bool Empty() const { return !(left < right); }
};

class TextureClearMap {
 public:
  // Reads which texels of the first `levels` levels (all of them when there are fewer)
  // have alpha zero. False, leaving the map empty, when the alpha cannot be read here
  // (neither A8 nor A8R8G8B8).
  bool Read(IDirect3DTexture9* texture, unsigned levels);
  bool Empty() const { return levels_.empty(); }
  // The widest span of u over which a bilinear sample at any v from top to bottom, from
  // any level read, with wrapped or clamped addressing, reads texels of alpha zero only:
  // kept half a texel inside the clear texels' centres and never reaching an edge. Empty
  // when there is none or the map is empty.
  TextureUSpan ClearSpan(float top, float bottom) const;

 private:
  std::vector<LevelAlpha> levels_;
};
