// The background picture of a 2D light as a textured quad in picture pixels: a strip of
// four position-and-texture-coordinate vertices (bottom-left, top-left, bottom-right,
// top-right) with the picture's texture and size.
#pragma once

#include "platform/win32/com.h"
#include "render/DS_SimpleMesh.h"
#include "render/TextureInfo.h"

class ImageQuad : public DS_SimpleMesh<DX_V::PT> {
 public:
  ImageQuad() = default;
  ImageQuad(const ImageQuad&) = delete;
  ImageQuad& operator=(const ImageQuad&) = delete;

  // (Re)creates the four-vertex buffer and writes the texture coordinates (0, 1), (0, 0),
  // (1, 1), (1, 0); positions are left to SetSize.
  void Reset();
  // Positions (0, height), (0, 0), (width, height), (width, 0) at z 0. Nothing without a
  // buffer.
  void SetSize(float width, float height);
  // Takes the picture's texture (one reference) and sizes the quad to the picture.
  void SetTexture(const TextureInfo& info);
  // Texture on stage 0, the record's format, stream 0; the caller draws.
  void BindTextured() const;

  ComPtr<IDirect3DTexture9> texture;
  TextureInfo textureInfo;
};
