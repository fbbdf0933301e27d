/*
 * Runs the rain grid one frame at a time. SpawnColumns starts runs and flashes, and StepColumns
 * writes or erases glyphs through PutGlyph. NextCell then walks the grid for drawing, yielding
 * each non-empty cell as a sprite while UpdateCell ages every changed cell it passes. kChanged
 * marks the cells that still need aging.
 */
#include "slides/GlyphRain.h"

#include <algorithm>

#include "platform/win32/crt.h"

int GlyphRain::CellForView(int cell, int viewWidth, int viewHeight) {
  const std::int64_t w = std::max(viewWidth, 0), h = std::max(viewHeight, 0);
  int c = std::max(cell, 1);
  while ((w / c + 1) * (h / c + 1) > kMaxCells) ++c;
  return c;
}

std::unique_ptr<GlyphRain> GlyphRain::Create(const GlyphRainSettings& settings, int viewWidth,
                                             int viewHeight) {
  auto rain = std::make_unique<GlyphRain>();
  const int cell = CellForView(settings.cell, viewWidth, viewHeight);
  rain->cell = cell;
  rain->columns = std::max(viewWidth, 0) / cell + 1;
  rain->rows = std::max(viewHeight, 0) / cell + 1;
  rain->cells.assign(static_cast<std::size_t>(rain->columns) * rain->rows, 0u);
  rain->columnStates.assign(static_cast<std::size_t>(rain->columns), ColumnState{});
  rain->density = std::clamp(settings.density, 1, 100);
  rain->shuffle = settings.shuffle;
  rain->flicker = settings.flicker != 0;
  // The strip's true count: it divides the strip into its bands. The glyphs drawn into
  // cells come from the first kMaxGlyph, the most a cell's eight bits hold.
  rain->glyphCount = std::max(settings.glyphCount, 1);
  rain->headsAllowed = settings.style != 0;
  rain->mixed = settings.style != 0 && settings.style != 1;
  rain->ReseedShuffle();
  return rain;
}

int GlyphRain::RandomCellIndex() {
  const int column = rand() % columns;
  const int row = rand() % rows;
  return row * columns + column;
}

void GlyphRain::ReseedShuffle() {
  for (std::uint32_t& c : cells) c &= ~kChanging;
  // A shuffle count of 0 asks for no changing cell (not for four billion of them).
  if (shuffle <= 1) return;
  // Picks may land on the same cell twice, so fewer than shuffle - 1 cells may end up changing;
  // shuffle 10 makes 9 picks.
  const std::size_t picks = std::min(static_cast<std::size_t>(shuffle - 1), kMaxShufflePicksPerCell * cells.size());
  for (std::size_t i = 0; i < picks; ++i) cells[RandomCellIndex()] |= kChanging;
}

void GlyphRain::PutGlyph(int row, int glyph, int column) {
  if (row >= rows || column < 0 || column >= columns) return;
  std::uint32_t* target;
  if (row < 0) {
    constexpr std::uint32_t kMoved = kGlyphMask | kCounterMask;
    // Walking bottom-up lets each cell take its upper neighbour's glyph and counter before that
    // neighbour is overwritten; the bottom row's old content drops out.
    for (int r = rows - 1; r >= 1; --r) {
      std::uint32_t& below = Cell(r, column);
      const std::uint32_t above = Cell(r - 1, column);
      if (Glyph(below) != 0 && Glyph(above) == 0)
        SetCounter(below, -1);  // the end of a trail fades where it is
      else
        below = (below & ~kMoved) | (above & kMoved);
      below |= kChanged;
    }
    target = &Cell(0, column);
  } else {
    target = &Cell(row, column);
  }
  *target = (*target & ~kGlyphMask) | (static_cast<std::uint32_t>(glyph) & kGlyphMask) | kChanged;
  // A head's glyph starts bright for 1 or 2 frames, while a falling column's new top starts
  // ordinary. Writing 0 leaves the counter as it is.
  if (glyph != 0) SetCounter(*target, row < 0 ? 0 : rand() % 2 + 1);
}

void GlyphRain::StepColumns(bool eraseOnly) {
  for (int c = 0; c < columns; ++c) {
    ColumnState& s = columnStates[c];
    if (s.delay > 0) {
      --s.delay;
    } else {
      if (s.remaining <= 0) {
        PutGlyph(s.row, 0, c);
      } else {
        PutGlyph(s.row, eraseOnly ? 0 : rand() % std::min(glyphCount, kMaxGlyph) + 1, c);
        --s.remaining;
      }
      if (s.row >= 0 && s.row < rows) ++s.row;
    }
    if (rand() % 10 == 0) {
      // Drawn in a statement of its own, so the two rand() calls happen in a fixed order; the new
      // delay is 0..8 frames.
      const int a = rand() % 5;
      s.delay = a + rand() % 5;
    }
  }
}

int GlyphRain::DensityDivisor() const {
  static constexpr int kBelow[] = {10, 15, 20, 25, 30, 35, 45, 50, 55, 65, 80, 90};
  static constexpr int kDivisor[] = {85, 60, 45, 25, 20, 15, 10, 8, 7, 5, 3, 2};
  for (int i = 0; i < 12; ++i)
    if (density < kBelow[i]) return kDivisor[i];
  return 1;
}

void GlyphRain::SpawnColumns() {
  if (flicker && columns >= 2) {
    // With 80 columns, rand() % 400 / 10 - 1 gives -1..38 flashes, and a result of 0 or less
    // flashes none. Only cells with a resting glyph (counter 0) flash, staying bright for 0..19
    // frames.
    const int n = (rand() % ((columns / 2) * kFlickerDivisor)) / kFlickerDivisor - 1;
    for (int i = 0; i < n; ++i) {
      std::uint32_t& cell = cells[RandomCellIndex()];
      if (Glyph(cell) != 0 && Counter(cell) == 0) {
        SetCounter(cell, rand() % 20);
        cell |= kChanged;
      }
    }
  }
  const int divisor = DensityDivisor();
  for (ColumnState& s : columnStates) {
    if (s.remaining > 0 || rand() % divisor != 0) continue;
    // The length is drawn even for the three runs in four that become erasing runs, so the rand()
    // sequence stays the same.
    s.remaining = rand() % rows + 3;
    const int a = rand() % 5;
    s.delay = a + rand() % 5;
    if (rand() % 4 != 0) s.remaining = 0;  // an erasing run
    const bool head = mixed ? (rand() & 1) != 0 : headsAllowed;
    s.row = (head && rows >= 2) ? rand() % (rows / 2) : -1;
  }
  if (rand() % 500 == 0) ReseedShuffle();
}

void GlyphRain::UpdateCell(std::uint32_t& cell) {
  if (!(cell & kChanged)) return;
  cell &= ~kChanged;
  const int counter = Counter(cell);
  if (counter > 0) {
    SetCounter(cell, counter - 1);
    // A bright cell stays marked, so it keeps counting down over the next frames; a fading cell
    // empties when its counter reaches 0.
    cell |= kChanged;
  } else if (counter < 0) {
    SetCounter(cell, counter + 1);
    if (counter + 1 == 0) {
      cell &= ~kGlyphMask;
      cell |= kChanged;
    }
  }
  // A changing cell keeps kChanged, so every time it is passed it gets a new glyph from 0 to
  // min(glyphCount, 256) - 1.
  if ((cell & kChanging) && Glyph(cell) != 0) {
    // 0 empties the cell.
    cell = (cell & ~kGlyphMask) | static_cast<std::uint32_t>(rand() % std::min(glyphCount, kMaxGlyph + 1)) |
           kChanged;
  }
}

bool GlyphRain::NextCell(GlyphSprite& sprite, GlyphCursor& cursor, const GlyphLayout& layout) {
  while (cursor.row < rows) {
    const int row = cursor.row, column = cursor.column;
    if (++cursor.column >= columns) {
      cursor.column = 0;
      ++cursor.row;
    }
    std::uint32_t& cell = Cell(row, column);
    const int glyph = Glyph(cell);
    if (glyph != 0) {
      ++cursor.drawn;
      sprite.row = row;
      sprite.column = column;
      sprite.x = layout.left + layout.halfWidth * static_cast<float>(2 * column + 1);
      sprite.y = layout.top + layout.halfHeight * static_cast<float>(2 * row + 1);
      sprite.v0 = static_cast<float>(glyph - 1) / static_cast<float>(glyphCount);
      sprite.v1 = static_cast<float>(glyph) / static_cast<float>(glyphCount);
      sprite.colourMask = 0xFFFFFFFFu;
      const int counter = Counter(cell);
      sprite.state = (counter > 0 || (cell & kChanging)) ? 2 : counter == 0 ? 1 : 0;
    }
    // The sprite shows the cell as it was before this frame's aging, which happens after the read;
    // empty cells are aged too.
    UpdateCell(cell);
    if (glyph != 0) return true;
  }
  sprite.colourMask &= 0x00FFFFFFu;
  return false;
}
