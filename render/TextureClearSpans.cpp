#include "render/TextureClearSpans.h"

#include <algorithm>
#include <cmath>

bool TextureClearMap::Read(IDirect3DTexture9* texture, unsigned levels) {
  levels_.clear();
  if (!texture) return false;
  const unsigned count = std::min<unsigned>(levels, texture->GetLevelCount());
  std::vector<LevelAlpha> read(count);
  for (unsigned level = 0; level < count; ++level)
    if (!ReadLevelAlpha(texture, level, &read[level])) return false;
  if (read.empty()) return false;
  levels_ = std::move(read);
  return true;
}

TextureUSpan TextureClearMap::ClearSpan(float top, float bottom) const {
  TextureUSpan span{0.0f, 1.0f};
  if (levels_.empty() || !(top <= bottom)) return {};
  std::vector<std::uint8_t> columns;
  for (const LevelAlpha& l : levels_) {
    // A bilinear sample at v reads rows floor(v h - 1/2) and the one below: for every v
    // of the band, within rows floor(top h - 1) to floor(bottom h) + 1. Past an edge the
    // addressing mode decides which row it is: then nothing is known to be clear.
    const double h = l.height, w = l.width;
    const double first = std::floor(static_cast<double>(top) * h - 1.0);
    const double last = std::floor(static_cast<double>(bottom) * h) + 1.0;
    if (!(first >= 0.0) || !(last <= h - 1.0)) return {};
    columns.assign(l.width, 1);
    for (unsigned y = static_cast<unsigned>(first); y <= static_cast<unsigned>(last); ++y) {
      const std::uint8_t* row = l.Row(y);
      for (unsigned x = 0; x < l.width; ++x) columns[x] &= row[x] == 0;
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
