// The sprite batch of the glyph-rain light: every cell's glyph as one pre-transformed
// textured sprite, in chunks of at most 16383 sprites so that each chunk's vertices fit
// a 16-bit index buffer. All chunks share one texture (the glyph strip).
#pragma once

#include <memory>
#include <vector>

#include "platform/d3dx9/d3dx9math.h"
#include "platform/win32/com.h"
#include "render/DS_SpriteArrayT.h"

class GlyphBatch {
 public:
  static constexpr UINT kChunkSprites = 16383;

  // One sprite array with its texture.
  class Chunk : public DS_SpriteArrayT<DX_V::PRCT> {
   public:
    ComPtr<IDirect3DTexture9> texture;
  };

  // One empty chunk.
  GlyphBatch();

  // n sprites in n div 16383 + 1 chunks (the last one may hold none), each with the
  // texture of the first chunk. Needs the device; sprites start transparent.
  void Resize(UINT n);
  // Locks every chunk's vertices (whole buffer) until UnlockAll.
  void LockAll();
  void UnlockAll();
  // Sprite i as the rectangle P -/+ U -/+ V (rhw 1). Nothing outside a lock.
  void SetSpritePosition(UINT i, const D3DXVECTOR3& centre, const D3DXVECTOR3& halfAxisU,
                         const D3DXVECTOR3& halfAxisV);
  void SetSpriteColour(UINT i, D3DCOLOR colour);
  void SetSpriteUV(UINT i, float left, float right, float top, float bottom);
  // Every chunk holds texture (one reference each).
  void SetTexture(IDirect3DTexture9* texture);
  // Draws the first `sprites` sprites (all of them by default) of every chunk that has
  // sprites on CurrentDevice; render states are the caller's.
  void Draw(UINT sprites = ~0u) const;

  UINT SpriteCount() const { return spriteCount; }
  const std::vector<std::unique_ptr<Chunk>>& Chunks() const { return chunks; }

 private:
  DX_V::PRCT* Vertices(UINT i);

  UINT spriteCount = 0;
  std::vector<std::unique_ptr<Chunk>> chunks;
};
