// A geometry with the picture's textures and the timing of its frame sequence. Frame
// durations are in seconds of the owner's local time.
#pragma once

#include "document/TextureSet.h"

template <class Geometry>
class AnimatedTexture : public Geometry {
 public:
  // Switches to the next frame (cyclically) when more than the shown frame's duration
  // has passed since the last switch; returns whether it switched. A still picture (no
  // durations) never switches.
  bool Advance(float time) {
    if (textures.durations.empty()) return false;
    if (frameIndex >= textures.durations.size()) frameIndex = 0;
    if (!(time - lastSwitch > textures.durations[frameIndex])) return false;
    lastSwitch = time;
    frameIndex = static_cast<unsigned int>((frameIndex + 1) % textures.durations.size());
    return true;
  }

  // The texture of the frame shown; null when the picture has no texture there.
  IDirect3DTexture9* CurrentFrame() const {
    return frameIndex < textures.frames.size() ? textures.frames[frameIndex].Get() : nullptr;
  }

  TextureSet textures;  // holds one reference per frame
  unsigned int frameIndex = 0;
  float lastSwitch = 0.0f;
};
