// The grid of the glyph-rain light: square cells over the slide picture into which falling
// columns write random glyphs of a glyph strip. Glyphs brighten, fade and vanish, a few
// cells keep changing their glyph, and with flicker on random cells flash. Every random
// choice draws from the process-wide rand() in a fixed order, so a run repeats itself.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// What the light hands to the rain when it makes one.
struct GlyphRainSettings {
  int cell = 16;        // cell edge in picture pixels (at least 1)
  int density = 20;     // 1..100
  int shuffle = 10;     // one more than the number of changing cells
  int flicker = 0;      // non-zero: random cells flash
  int style = 0;        // 0 falling columns, 1 writing heads, other values either
  int glyphCount = 1;   // glyphs in the strip (at least 1)
};

// Where a cell's sprite goes on screen: the view's top-left corner and the sprite's half
// width and height in back-buffer pixels.
struct GlyphLayout {
  float left = 0, top = 0;
  float halfWidth = 0, halfHeight = 0;
};

// One sprite as NextCell produces it.
struct GlyphSprite {
  float x = 0, y = 0;             // centre
  float v0 = 0, v1 = 1;           // band of the strip (u runs 0..1)
  std::uint32_t colourMask = 0xFFFFFFFFu;
  int state = 1;                  // 2 bright, 1 ordinary, 0 fading
  int row = 0, column = 0;
};

// The walk of NextCell over the grid in one frame, with the count of sprites it made.
struct GlyphCursor {
  int row = 0, column = 0;
  int drawn = 0;
};

class GlyphRain {
 public:
  // Cell word: bits 0..7 glyph (0 empty), bits 8..15 a signed counter (positive: bright
  // frames left, negative: fading), then the changed and the changing flags.
  static constexpr std::uint32_t kGlyphMask = 0xFFu;
  // The highest glyph a cell holds: of a strip with more glyphs only the first kMaxGlyph
  // are drawn, each as often as any other.
  static constexpr int kMaxGlyph = 255;
  static constexpr std::uint32_t kCounterMask = 0xFF00u;
  static constexpr std::uint32_t kChanged = 0x10000u;
  static constexpr std::uint32_t kChanging = 0x20000u;
  static constexpr int kFlickerDivisor = 10;
  // Random picks of changing cells stop after this many per cell: by then every cell is
  // changing (all but e^-16 of them), and a document's count of two billion would
  // otherwise stall the light for seconds at every reseed.
  static constexpr std::size_t kMaxShufflePicksPerCell = 16;
  // Cells at most in a grid (one sprite each): a document's cell size of 1 on a very
  // large picture would otherwise ask for hundreds of millions of sprites.
  static constexpr std::int64_t kMaxCells = std::int64_t{1} << 22;

  struct ColumnState {
    int remaining = 0;  // glyphs still to write (0 or less: an erasing column)
    int delay = 0;      // frames to wait
    int row = 0;        // head row, or -1 for a falling column
  };

  // The cell edge for a view: cell (at least 1), grown only as far as the grid of
  // (viewWidth div cell + 1) x (viewHeight div cell + 1) cells needs to stay within
  // kMaxCells.
  static int CellForView(int cell, int viewWidth, int viewHeight);
  // A calm grid of (viewWidth div c + 1) x (viewHeight div c + 1) cells for a view of the
  // picture's size, c = CellForView; then the changing cells are chosen.
  static std::unique_ptr<GlyphRain> Create(const GlyphRainSettings& settings, int viewWidth,
                                           int viewHeight);

  // Clears every changing flag and sets it on (shuffle - 1) random cells, at most
  // kMaxShufflePicksPerCell picks per cell of the grid.
  void ReseedShuffle();
  // Writes glyph into column: at row (a head), or at the top after moving the column down
  // one cell (row below 0). Rows past the grid take nothing.
  void PutGlyph(int row, int glyph, int column);
  // One frame of every column; eraseOnly writes empty glyphs only.
  void StepColumns(bool eraseOnly);
  // 1 in this many idle columns starts a run each frame.
  int DensityDivisor() const;
  // Flicker, new runs for idle columns, and now and then new changing cells.
  void SpawnColumns();
  // Walks from the cursor to the next cell with a glyph and describes its sprite, bringing
  // every changed cell it passes up to date. False at the end of the grid (the sprite's
  // mask then loses its alpha so that it draws nothing).
  bool NextCell(GlyphSprite& sprite, GlyphCursor& cursor, const GlyphLayout& layout);

  int Columns() const { return columns; }
  int Rows() const { return rows; }
  std::uint32_t& Cell(int row, int column) { return cells[static_cast<std::size_t>(row) * columns + column]; }
  std::uint32_t Cell(int row, int column) const { return cells[static_cast<std::size_t>(row) * columns + column]; }
  static int Glyph(std::uint32_t cell) { return static_cast<int>(cell & kGlyphMask); }
  static int Counter(std::uint32_t cell) { return static_cast<std::int8_t>((cell & kCounterMask) >> 8); }
  static void SetCounter(std::uint32_t& cell, int counter) {
    cell = (cell & ~kCounterMask) | ((static_cast<std::uint32_t>(counter) & 0xFFu) << 8);
  }

  int cell = 1;  // edge in picture pixels, from CellForView
  int columns = 1, rows = 1;
  std::vector<std::uint32_t> cells;
  std::vector<ColumnState> columnStates;
  int density = 1;
  int shuffle = 0;
  bool flicker = false;
  int glyphCount = 1;
  bool headsAllowed = false;
  bool mixed = false;

 private:
  int RandomCellIndex();
  void UpdateCell(std::uint32_t& cell);
};
