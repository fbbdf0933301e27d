/*
 * Keeps a screen quad's texture reference count and fills its four pre-transformed vertices.
 * SetTexture is the one place references move: the copy constructor adds a reference for the
 * copied pointer, while assignment and the destructor go through SetTexture. The Set*Quad methods
 * create the buffer, lock it, write the corners through FillVertices and then paint every vertex
 * opaque white. CopyQuad and SetAlpha change an existing buffer in place.
 */
#include "render/TexturedQuad.h"

#include <cmath>

#include "render/ResourceTextures.h"

TexturedQuad::TexturedQuad(const TexturedQuad& o) : DS_SimpleMesh(o), texture(o.texture) {
  if (texture) texture->AddRef();
}

TexturedQuad& TexturedQuad::operator=(const TexturedQuad& o) {
  if (this == &o) return *this;
  DS_SimpleMesh::operator=(o);
  SetTexture(o.texture);
  return *this;
}

TexturedQuad::~TexturedQuad() { SetTexture(nullptr); }

void TexturedQuad::SetTexture(IDirect3DTexture9* t) {
  if (t == texture) return;
  // The new reference is taken before the old one is dropped, and the same pointer has already
  // returned early, so the count of the kept texture never passes through zero.
  if (t) t->AddRef();
  if (texture) texture->Release();
  texture = t;
}

void TexturedQuad::Bind() const {
  if (!CurrentDevice) return;
  CurrentDevice->SetTexture(0, texture);
  BindVertices();
}

void TexturedQuad::SetCentred(IDirect3DTexture9* t) {
  SetTexture(t);
  const ScreenQuad full = ScreenQuad::FullScreen();
  const float h = std::trunc(full.Height());
  const float w = std::trunc(full.Width());
  // The side is two thirds of the truncated height; a 1920 x 1080 buffer gives side 720, x0 600
  // and y0 180.
  const float side = (h + h) / 3.0f;
  const float x0 = (w - side) * 0.5f, y0 = (h - side) * 0.5f;
  CreateQuad();
  if (Lock()) {
    FillVertices(ScreenQuad::Rect(x0, y0, x0 + side, y0 + side));
    Unlock();
    // SetColour takes its own lock, so it runs only after Unlock.
    SetColour(0xFFFFFFFF);
  }
}

void TexturedQuad::SetResourceCentred(int id) {
  // The old texture is dropped first, so a failed load leaves the quad without a texture.
  SetTexture(nullptr);
  IDirect3DTexture9* loaded = nullptr;
  LoadResourceTexture(&loaded, id, false);
  SetCentred(loaded);
  // The load's own reference is released once SetCentred has taken one, leaving the quad as the
  // texture's holder.
  if (loaded) loaded->Release();
}

void TexturedQuad::SetTextureAndQuad(IDirect3DTexture9* t, const ScreenQuad& quad) {
  SetTexture(t);
  CreateQuad();
  if (Lock()) {
    FillVertices(quad);
    Unlock();
    SetColour(0xFFFFFFFF);
  }
}

void TexturedQuad::SetQuad(const ScreenQuad& quad) { SetTextureAndQuad(nullptr, quad); }

void TexturedQuad::CopyQuad(const ScreenQuad& quad) {
  // Nothing is written until CreateQuad has made a buffer of at least four vertices.
  if (vertexCount < 4) return;
  if (Lock()) {
    FillVertices(quad);
    Unlock();
  }
}

void TexturedQuad::FillVertices(const ScreenQuad& quad) {
  DX_V::PRCT* v = locked;
  if (!v || vertexCount < 4) return;
  for (int k = 0; k < 4; ++k) {
    const auto& c = quad.corners[k];
    v[k].x = c.x;
    v[k].y = c.y;
    v[k].z = 0;
    v[k].rhw = c.w;
    v[k].u = c.u;
    v[k].v = c.v;
  }
}

void TexturedQuad::SetColour(D3DCOLOR colour) {
  if (DX_V::PRCT* v = Lock()) {
    for (UINT k = 0; k < vertexCount; ++k) v[k].colour = colour;
    Unlock();
  }
}

void TexturedQuad::SetAlpha(BYTE alpha, float factor) {
  // For example, alpha 200 with factor 0.5 gives 100 at every vertex.
  const DWORD a = AlphaByte(factor * static_cast<float>(alpha));
  if (DX_V::PRCT* v = Lock()) {
    for (UINT k = 0; k < vertexCount; ++k) v[k].colour = WithAlpha(v[k].colour, a);
    Unlock();
  }
}
