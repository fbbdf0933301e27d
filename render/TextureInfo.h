// One texture with the size of the picture it was made from (the texture itself may be
// larger: pictures are rounded up to powers of two).
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9tex.h"
#include "platform/win32/com.h"

struct TextureSet;

struct TextureInfo {
  ComPtr<IDirect3DTexture9> texture;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float aspect = 1.0f;  // height / width

  // Takes texture (one more reference) and the picture's size from info. A picture
  // without a width keeps aspect 1.0 rather than dividing by zero.
  void Assign(const D3DXIMAGE_INFO& info, IDirect3DTexture9* newTexture);
  // The first frame of a set with the set's size; an empty set gives a new record.
  static void FromFirst(const TextureSet& set, TextureInfo& info);
};

// height / width, or 1.0 when either is missing.
float PictureAspect(std::uint32_t width, std::uint32_t height);
