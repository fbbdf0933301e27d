/*
 * Sprite i lives in chunk i / 16383 at slot i % 16383, with four vertices per slot. Positions and
 * colours are written through the locked vertex pointer, so those writes take effect only between
 * LockAll and UnlockAll. Draw renders each chunk with its own texture reference.
 */
#include "slides/GlyphBatch.h"

#include <algorithm>

#include "render/CurrentDevice.h"

GlyphBatch::GlyphBatch() { chunks.push_back(std::make_unique<Chunk>()); }

void GlyphBatch::Resize(UINT n) {
  // The first chunk's texture is kept across the rebuild, so the new chunks carry the same glyph
  // strip.
  ComPtr<IDirect3DTexture9> texture = chunks.empty() ? ComPtr<IDirect3DTexture9>() : chunks[0]->texture;
  UnlockAll();
  // Example: n = 20000 gives 2 chunks of 16383 and 3617 sprites; n = 16383 also gives 2, the
  // second one empty.
  const UINT count = n / kChunkSprites + 1;
  chunks.clear();
  for (UINT k = 0; k < count; ++k) {
    auto chunk = std::make_unique<Chunk>();
    const UINT sprites = std::min(n - kChunkSprites * k, kChunkSprites);
    chunk->CreateSprites(sprites);
    chunk->texture = texture;
    chunks.push_back(std::move(chunk));
  }
  spriteCount = n;
}

void GlyphBatch::LockAll() {
  for (auto& c : chunks) c->Lock();
}

void GlyphBatch::UnlockAll() {
  for (auto& c : chunks) c->Unlock();
}

DX_V::PRCT* GlyphBatch::Vertices(UINT i) {
  const UINT k = i / kChunkSprites, slot = i % kChunkSprites;
  if (i >= spriteCount || k >= chunks.size()) return nullptr;
  Chunk& c = *chunks[k];
  // Null unless the chunk is locked and all four of the slot's vertices lie within its vertex
  // count.
  if (!c.locked || 4 * slot + 3 >= c.vertexCount) return nullptr;
  return c.locked + 4 * slot;
}

void GlyphBatch::SetSpritePosition(UINT i, const D3DXVECTOR3& P, const D3DXVECTOR3& U,
                                   const D3DXVECTOR3& V) {
  DX_V::PRCT* v = Vertices(i);
  if (!v) return;
  const D3DXVECTOR3 corners[4] = {P - U + V, P - U - V, P + U + V, P + U - V};
  for (int k = 0; k < 4; ++k) {
    v[k].x = corners[k].x;
    v[k].y = corners[k].y;
    v[k].z = corners[k].z;
    v[k].rhw = 1.0f;
  }
}

void GlyphBatch::SetSpriteColour(UINT i, D3DCOLOR colour) {
  if (DX_V::PRCT* v = Vertices(i))
    for (int k = 0; k < 4; ++k) v[k].colour = colour;
}

void GlyphBatch::SetSpriteUV(UINT i, float left, float right, float top, float bottom) {
  if (i >= spriteCount) return;
  chunks[i / kChunkSprites]->SetSpriteUV(i % kChunkSprites, left, right, top, bottom);
}

void GlyphBatch::SetTexture(IDirect3DTexture9* texture) {
  for (auto& c : chunks) c->texture = ComPtr<IDirect3DTexture9>::Share(texture);
}

void GlyphBatch::Draw(UINT sprites) const {
  IDirect3DDevice9* d = CurrentDevice;
  if (!d) return;
  UINT first = 0;  // of the chunk
  for (const auto& c : chunks) {
    // left counts the requested sprites from this chunk's first sprite on. If that is fewer than
    // half the chunk's triangles, two triangles per sprite are drawn; otherwise every triangle is.
    // With sprites = 20000, the second chunk draws 2 x 3617 = 7234 triangles.
    const UINT left = sprites > first ? sprites - first : 0;
    first += kChunkSprites;
    const UINT triangles = left < c->triangleCount / 2 ? 2 * left : c->triangleCount;
    if (!c->vertexBuffer || !c->indexBuffer || triangles == 0) continue;
    d->SetTexture(0, c->texture.Get());
    d->SetIndices(c->indexBuffer);
    d->SetVertexShader(nullptr);
    d->SetFVF(DX_V::PRCT::FVF);
    d->SetStreamSource(0, c->vertexBuffer, 0, sizeof(DX_V::PRCT));
    d->DrawIndexedPrimitive(c->primitiveType, 0, 0, c->vertexCount, 0, triangles);
  }
}
