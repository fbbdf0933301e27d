// The textures of one picture link: one texture per frame (a slot may be empty), the
// display time of each frame, and the picture's own size.
#pragma once

#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/win32/com.h"

struct TextureSet {
  std::vector<ComPtr<IDirect3DTexture9>> frames;
  std::vector<float> durations;  // seconds; empty for a still picture
  int width = 0;
  int height = 0;
  float aspect = 1.0f;  // height / width

  bool HasFrames() const { return !frames.empty(); }
};
