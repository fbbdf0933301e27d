/*
 * Builds the picture quad in two steps: Reset makes the buffer and the texture coordinates, then
 * SetSize or SetTexture writes the positions. Each write goes through Lock and does nothing when
 * Lock gives no pointer.
 */
#include "slides/ImageQuad.h"

void ImageQuad::Reset() {
  CreateQuad();
  if (DX_V::PT* v = Lock()) {
    // Each pair matches SetSize's position for the same vertex: v is 1 at y = height and 0 at y =
    // 0.
    static constexpr float kUV[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int k = 0; k < 4; ++k) {
      v[k].u = kUV[k][0];
      v[k].v = kUV[k][1];
    }
    Unlock();
  }
}

void ImageQuad::SetSize(float width, float height) {
  if (DX_V::PT* v = Lock()) {
    const float pos[4][2] = {{0, height}, {0, 0}, {width, height}, {width, 0}};
    for (int k = 0; k < 4; ++k) {
      v[k].x = pos[k][0];
      v[k].y = pos[k][1];
      v[k].z = 0;
    }
    Unlock();
  }
}

void ImageQuad::SetTexture(const TextureInfo& info) {
  texture = info.texture;
  SetSize(static_cast<float>(info.width), static_cast<float>(info.height));
}

void ImageQuad::BindTextured() const {
  if (!CurrentDevice) return;
  CurrentDevice->SetTexture(0, texture.Get());
  BindVertices();
}
