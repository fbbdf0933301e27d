// A pre-transformed textured quad: one strip of four 28-byte vertices with a texture.
#pragma once

#include "render/DS_SimpleMesh.h"

class TexturedQuad : public DS_SimpleMesh<DX_V::PRCT> {
 public:
  TexturedQuad() = default;
  TexturedQuad(const TexturedQuad& o);
  TexturedQuad& operator=(const TexturedQuad& o);
  ~TexturedQuad();

  // Stage 0 texture, no vertex shader, the record's format, stream 0. The caller sets
  // its render states and draws DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2).
  void Bind() const;

  // The texture of the program's own picture resource `id` on a square of two thirds of
  // the back buffer's height, centred.
  void SetResourceCentred(int id);
  // As SetResourceCentred with a texture already loaded (one reference taken).
  void SetCentred(IDirect3DTexture9* texture);
  // Takes the texture (one reference), creates the buffer, writes the corners and
  // opaque white at every vertex.
  void SetTextureAndQuad(IDirect3DTexture9* texture, const ScreenQuad& quad);
  // As SetTextureAndQuad, without a texture.
  void SetQuad(const ScreenQuad& quad);
  // Writes the corners into the existing buffer; colours kept.
  void CopyQuad(const ScreenQuad& quad);
  // Corners into the locked vertices: x, y, z 0, rhw = w, u, v; colours untouched.
  void FillVertices(const ScreenQuad& quad);
  // Every vertex's alpha = low 8 bits of trunc(factor x alpha); colour kept.
  void SetAlpha(BYTE alpha, float factor);
  // Replaces the texture (one reference taken, the old one released).
  void SetTexture(IDirect3DTexture9* t);

  IDirect3DTexture9* texture = nullptr;

 private:
  void SetColour(D3DCOLOR colour);
};
