/*
 * Copies the alpha of one texture level into one byte a texel, row by row. AlphaLayout gives the
 * texel size and the alpha byte's place for the two formats read: A8 is a single byte, and
 * A8R8G8B8's alpha is the fourth byte in memory.
 */
#include "render/TextureAlpha.h"

namespace {

// The alpha byte's offset and the bytes of a texel of the formats whose alpha is read.
bool AlphaLayout(D3DFORMAT format, unsigned* offset, unsigned* bytes) {
  switch (format) {
    case D3DFMT_A8: *offset = 0; *bytes = 1; return true;
    case D3DFMT_A8R8G8B8: *offset = 3; *bytes = 4; return true;
    default: return false;
  }
}

}  // namespace

bool ReadLevelAlpha(IDirect3DTexture9* texture, unsigned level, LevelAlpha* out) {
  D3DSURFACE_DESC desc{};
  unsigned offset = 0, bytes = 0;
  if (!texture || !out || FAILED(texture->GetLevelDesc(level, &desc)) ||
      !AlphaLayout(desc.Format, &offset, &bytes) || desc.Width == 0 || desc.Height == 0)
    return false;
  D3DLOCKED_RECT locked{};
  // out is left untouched unless the lock succeeds, because the writes to it come after this.
  if (FAILED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY)) || !locked.pBits) return false;
  out->width = desc.Width;
  out->height = desc.Height;
  out->alpha.resize(static_cast<size_t>(desc.Width) * desc.Height);
  for (unsigned y = 0; y < desc.Height; ++y) {
    // Rows are stepped by Pitch, which can be larger than width times the texel size.
    const BYTE* row = static_cast<const BYTE*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
    std::uint8_t* alpha = out->alpha.data() + static_cast<size_t>(y) * desc.Width;
    for (unsigned x = 0; x < desc.Width; ++x) alpha[x] = row[x * bytes + offset];
  }
  // Unlocked only after the copy, because the locked memory is read directly.
  texture->UnlockRect(level);
  return true;
}
