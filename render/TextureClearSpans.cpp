#include "render/TextureClearSpans.h"

#include <algorithm>
#include <cmath>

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

bool TextureClearMap::Read(IDirect3DTexture9* texture, unsigned levels) {
  levels_.clear();
  if (!texture) return false;
  const unsigned count = std::min<unsigned>(levels, texture->GetLevelCount());
  std::vector<Level> read;
  for (unsigned level = 0; level < count; ++level) {
    D3DSURFACE_DESC desc{};
    unsigned offset = 0, bytes = 0;
    if (FAILED(texture->GetLevelDesc(level, &desc)) || !AlphaLayout(desc.Format, &offset, &bytes) ||
        desc.Width == 0 || desc.Height == 0)
      return false;
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY)) || !locked.pBits) return false;
    Level l{desc.Width, desc.Height, std::vector<std::uint8_t>(static_cast<size_t>(desc.Width) * desc.Height)};
    for (unsigned y = 0; y < desc.Height; ++y) {
      const BYTE* row = static_cast<const BYTE*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
      for (unsigned x = 0; x < desc.Width; ++x) l.clear[static_cast<size_t>(y) * desc.Width + x] = row[x * bytes + offset] == 0;
    }
    texture->UnlockRect(level);
    read.push_back(std::move(l));
  }
  if (read.empty()) return false;
  levels_ = std::move(read);
  return true;
}

TextureUSpan TextureClearMap::ClearSpan(float top, float bottom) const {
  TextureUSpan span{0.0f, 1.0f};
  if (levels_.empty() || !(top <= bottom)) return {};
  std::vector<std::uint8_t> columns;
  for (const Level& l : levels_) {
    // A bilinear sample at v reads rows floor(v h - 1/2) and the one below: for every v
    // of the band, within rows floor(top h - 1) to floor(bottom h) + 1. Past an edge the
    // addressing mode decides which row it is: then nothing is known to be clear.
    const double h = l.height, w = l.width;
    const double first = std::floor(static_cast<double>(top) * h - 1.0);
    const double last = std::floor(static_cast<double>(bottom) * h) + 1.0;
    if (!(first >= 0.0) || !(last <= h - 1.0)) return {};
    columns.assign(l.width, 1);
    for (unsigned y = static_cast<unsigned>(first); y <= static_cast<unsigned>(last); ++y) {
      const std::uint8_t* row = &l.clear[static_cast<size_t>(y) * l.width];
      for (unsigned x = 0; x < l.width; ++x) columns[x] &= row[x];
    }
    // The widest run of clear columns c0..c1: a sample at u reads columns floor(u w - 1/2)
    // and the next, both inside the run for u from (c0 + 1/2) / w to (c1 + 1/2) / w; half
    // a texel is kept to spare on each side, which also keeps it off the edges.
    unsigned bestFirst = 1, bestLast = 0, runFirst = 0;
    bool inRun = false;
    for (unsigned x = 0; x < l.width; ++x) {
      if (!columns[x]) {
        inRun = false;
        continue;
      }
      if (!inRun) runFirst = x;
      inRun = true;
      if (bestFirst > bestLast || x - runFirst > bestLast - bestFirst) {
        bestFirst = runFirst;
        bestLast = x;
      }
    }
    if (bestFirst > bestLast) return {};
    span.left = std::max(span.left, static_cast<float>((bestFirst + 1.0) / w));
    span.right = std::min(span.right, static_cast<float>(bestLast / w));
    if (span.Empty()) return {};
  }
  return span;
}
