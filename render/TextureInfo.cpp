/*
 * Fills TextureInfo records, either from a decoded picture's info and texture or from the first
 * frame of a TextureSet with the set's size.
 */
#include "render/TextureInfo.h"

#include "document/TextureSet.h"

float PictureAspect(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return 1.0f;
  return static_cast<float>(height) / static_cast<float>(width);
}

void TextureInfo::Assign(const D3DXIMAGE_INFO& info, IDirect3DTexture9* newTexture) {
  // Assigning the texture already held leaves its reference as it is.
  if (newTexture != texture.Get()) texture = ComPtr<IDirect3DTexture9>::Share(newTexture);
  width = info.Width;
  height = info.Height;
  aspect = PictureAspect(width, height);
}

void TextureInfo::FromFirst(const TextureSet& set, TextureInfo& info) {
  // Reset first, so an empty set leaves a default record.
  info = TextureInfo();
  if (set.frames.empty()) return;
  info.texture = set.frames.front();
  info.width = static_cast<std::uint32_t>(set.width);
  info.height = static_cast<std::uint32_t>(set.height);
  info.aspect = set.aspect;
}
