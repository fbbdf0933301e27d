// The glyph grid without a device: its size, the random choices in their order (the
// generator's sequence from its first state is 41, 18467, 6334, 26500, 19169, 15724, ...),
// columns moving down, heads, fading and changing cells.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/win32/crt.h"
#include "slides/GlyphRain.h"

namespace {

using Rain = GlyphRain;

GlyphRainSettings Settings(int shuffle, int density = 20, int style = 0, int glyphCount = 4) {
  GlyphRainSettings s;
  s.cell = 16;
  s.density = density;
  s.shuffle = shuffle;
  s.style = style;
  s.glyphCount = glyphCount;
  return s;
}

std::uint32_t GlyphCell(int glyph, int counter, std::uint32_t flags = 0) {
  std::uint32_t c = static_cast<std::uint32_t>(glyph) | flags;
  Rain::SetCounter(c, counter);
  return c;
}

TEST(GlyphRain, GridCoversThePictureWithOneCellToSpare) {
  ResetRandForTesting();
  auto rain = Rain::Create(Settings(1), 64, 48);
  EXPECT_EQ(rain->Columns(), 5);
  EXPECT_EQ(rain->Rows(), 4);
  EXPECT_EQ(rain->cells.size(), 20u);
  // A picture smaller than a cell still has one cell.
  auto tiny = Rain::Create(Settings(1), 3, 0);
  EXPECT_EQ(tiny->Columns(), 1);
  EXPECT_EQ(tiny->Rows(), 1);
}

TEST(GlyphRain, ACellTooSmallForTheViewGrowsUntilTheGridFits) {
  GlyphRainSettings s = Settings(1);
  s.cell = 1;
  // 1921 x 1081 cells fit: the document's cell stands.
  auto full = Rain::Create(s, 1920, 1080);
  EXPECT_EQ(full->cell, 1);
  EXPECT_EQ(full->Columns(), 1921);
  // 8193 x 8193 cells would not: the smallest cell that fits, 5 pixels, still covers the view.
  auto large = Rain::Create(s, 8192, 8192);
  EXPECT_EQ(large->cell, 5);
  EXPECT_EQ(Rain::CellForView(1, 8192, 8192), 5);
  EXPECT_LE(static_cast<std::int64_t>(large->cells.size()), Rain::kMaxCells);
  EXPECT_GT(large->Columns() * large->cell, 8192);
  EXPECT_GT(large->Rows() * large->cell, 8192);
}

TEST(GlyphRain, ChangingCellsAreDrawnColumnThenRow) {
  ResetRandForTesting();
  auto rain = Rain::Create(Settings(3), 64, 48);  // two changing cells
  EXPECT_TRUE(rain->Cell(18467 % 4, 41 % 5) & Rain::kChanging);    // (3, 1)
  EXPECT_TRUE(rain->Cell(26500 % 4, 6334 % 5) & Rain::kChanging);   // (0, 4)
  int changing = 0;
  for (std::uint32_t c : rain->cells) changing += (c & Rain::kChanging) ? 1 : 0;
  EXPECT_EQ(changing, 2);
  EXPECT_EQ(ms_rand(), 19169);

  // A count of 0 or 1 asks for none and draws nothing.
  for (int shuffle : {0, 1}) {
    ResetRandForTesting();
    auto none = Rain::Create(Settings(shuffle), 64, 48);
    for (std::uint32_t c : none->cells) EXPECT_EQ(c, 0u);
    EXPECT_EQ(ms_rand(), 41);
  }
}

TEST(GlyphRain, AHugeShuffleCountStopsPickingOnceEveryCellIsTaken) {
  // Two billion picks asked for on a 2 x 2 grid: every cell changes, and the generator
  // has moved on by two draws for each of the 16 picks per cell only.
  ResetRandForTesting();
  auto rain = Rain::Create(Settings(0x7FFFFFFF), 16, 16);
  ASSERT_EQ(rain->cells.size(), 4u);
  for (std::uint32_t c : rain->cells) EXPECT_TRUE(c & Rain::kChanging);
  const unsigned after = ms_randstate();
  ResetRandForTesting();
  for (std::size_t i = 0; i < 2 * Rain::kMaxShufflePicksPerCell * 4; ++i) ms_rand();
  EXPECT_EQ(after, ms_randstate());
}

TEST(GlyphRain, DensityDivisorSteps) {
  const int table[][2] = {{0, 85},  {1, 85},  {9, 85},  {10, 60}, {14, 60}, {15, 45}, {20, 25},
                          {25, 20}, {30, 15}, {35, 10}, {44, 10}, {45, 8},  {50, 7},  {55, 5},
                          {64, 5},  {65, 3},  {79, 3},  {80, 2},  {89, 2},  {90, 1},  {100, 1},
                          {250, 1}};
  for (const auto& [density, divisor] : table) {
    auto rain = Rain::Create(Settings(1, density), 16, 16);
    EXPECT_EQ(rain->DensityDivisor(), divisor) << "density " << density;
  }
}

TEST(GlyphRain, FallingColumnMovesDownAndItsTailFades) {
  ResetRandForTesting();
  auto rain = Rain::Create(Settings(1), 16, 48);  // 2 columns, 4 rows
  rain->Cell(0, 0) = GlyphCell(5, 0);
  rain->Cell(2, 0) = GlyphCell(7, 0);
  rain->PutGlyph(-1, 9, 0);
  EXPECT_EQ(rain->Cell(0, 0), GlyphCell(9, 0, Rain::kChanged));
  EXPECT_EQ(rain->Cell(1, 0), GlyphCell(5, 0, Rain::kChanged));
  EXPECT_EQ(rain->Cell(2, 0), GlyphCell(7, -1, Rain::kChanged)) << "the end of the trail fades in place";
  EXPECT_EQ(rain->Cell(3, 0), GlyphCell(7, 0, Rain::kChanged));
  EXPECT_EQ(rain->Cell(0, 1), 0u) << "other columns stay";
  EXPECT_EQ(ms_rand(), 41) << "a falling glyph draws no random number";

  // A head writes in place and shines for rand() mod 2 + 1 frames; past the grid nothing.
  ResetRandForTesting();
  rain->PutGlyph(2, 3, 1);
  EXPECT_EQ(rain->Cell(2, 1), GlyphCell(3, 41 % 2 + 1, Rain::kChanged));
  rain->PutGlyph(4, 3, 1);
  EXPECT_EQ(ms_rand(), 18467);
}

TEST(GlyphRain, StepColumnsWritesOrErases) {
  for (bool eraseOnly : {false, true}) {
    ResetRandForTesting();
    auto rain = Rain::Create(Settings(1, 20, 0, 34), 0, 48);  // one column of 4 rows
    rain->columnStates[0] = {3, 0, -1};
    rain->Cell(0, 0) = GlyphCell(2, 0);
    ResetRandForTesting();
    rain->StepColumns(eraseOnly);
    EXPECT_EQ(rain->Cell(1, 0), GlyphCell(2, 0, Rain::kChanged));
    EXPECT_EQ(Rain::Glyph(rain->Cell(0, 0)), eraseOnly ? 0 : 41 % 34 + 1);
    EXPECT_EQ(rain->columnStates[0].remaining, 2);
    EXPECT_EQ(rain->columnStates[0].row, -1);
    // The delay draw comes last: 18467 mod 10 (or 41 mod 10 when erasing) is not 0.
    EXPECT_EQ(rain->columnStates[0].delay, 0);
    EXPECT_EQ(ms_rand(), eraseOnly ? 18467 : 6334);
  }
  // A waiting column only counts down; a head moves on a row.
  ResetRandForTesting();
  auto rain = Rain::Create(Settings(1, 20, 1, 34), 16, 48);
  rain->columnStates[0] = {2, 3, -1};
  rain->columnStates[1] = {0, 0, 1};
  rain->Cell(1, 1) = GlyphCell(4, 0);
  ResetRandForTesting();
  rain->StepColumns(false);
  EXPECT_EQ(rain->columnStates[0].delay, 2);
  EXPECT_EQ(rain->columnStates[0].remaining, 2);
  EXPECT_EQ(Rain::Glyph(rain->Cell(1, 1)), 0) << "an idle head erases";
  EXPECT_EQ(rain->columnStates[1].row, 2);
}

TEST(GlyphRain, SpawnStartsRunsInTheGeneratorsOrder) {
  ResetRandForTesting();
  auto rain = Rain::Create(Settings(1, 100, 1), 64, 48);  // 5 x 4, heads, divisor 1
  rain->SpawnColumns();
  // Per column: start test, remaining, two delay draws, the erasing test, the head row.
  const Rain::ColumnState expected[5] = {
      {0, 6334 % 5 + 26500 % 5, 15724 % 2},   // 19169 mod 4 != 0: an erasing run
      {0, 26962 % 5 + 24464 % 5, 28145 % 2},  // 5705 mod 4 != 0
      {0, 9961 % 5 + 491 % 5, 11942 % 2},     // 2995 mod 4 != 0
      {0, 32391 % 5 + 14604 % 5, 153 % 2},    // 3902 mod 4 != 0
      {0, 17421 % 5 + 18716 % 5, 19895 % 2},  // 19718 mod 4 != 0
  };
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(rain->columnStates[c].remaining, expected[c].remaining) << c;
    EXPECT_EQ(rain->columnStates[c].delay, expected[c].delay) << c;
    EXPECT_EQ(rain->columnStates[c].row, expected[c].row) << c;
  }
  EXPECT_EQ(ms_rand(), 21726) << "then one reseed test (5447 mod 500)";

  // A run that keeps its glyphs: one draw later the erasing test meets 15724 mod 4 == 0.
  ResetRandForTesting();
  auto kept = Rain::Create(Settings(1, 100, 0), 0, 48);  // one falling column of 4 rows
  ms_rand();
  kept->SpawnColumns();
  EXPECT_EQ(kept->columnStates[0].remaining, 6334 % 4 + 3);
  EXPECT_EQ(kept->columnStates[0].delay, 26500 % 5 + 19169 % 5);
  EXPECT_EQ(kept->columnStates[0].row, -1) << "style 0 draws no head choice";
  EXPECT_EQ(ms_rand(), 29358);
}

TEST(GlyphRain, FlickerNeedsTwoColumnsAndLightsGlyphCells) {
  GlyphRainSettings s = Settings(1);
  s.flicker = 1;
  s.density = 1;
  ResetRandForTesting();
  auto narrow = Rain::Create(s, 0, 48);
  narrow->columnStates[0].remaining = 5;  // not idle: no start test
  narrow->SpawnColumns();
  EXPECT_EQ(ms_rand(), 18467) << "one column: only the reseed test";

  // 64 columns: n = (rand() mod 320) div 10 - 1 flashes.
  ResetRandForTesting();
  auto wide = Rain::Create(s, 63 * 16, 0);
  for (auto& col : wide->columnStates) col.remaining = 5;
  for (int c = 0; c < 64; ++c) wide->Cell(0, c) = GlyphCell(1, 0);
  ResetRandForTesting();
  wide->SpawnColumns();
  // 41 mod 320 = 41: three flashes, each a column, a row and (on a glyph) a counter draw.
  EXPECT_EQ(wide->Cell(0, 18467 % 64), GlyphCell(1, 26500 % 20, Rain::kChanged));  // counter 0
  EXPECT_EQ(wide->Cell(0, 19169 % 64), GlyphCell(1, 11478 % 20, Rain::kChanged));
  EXPECT_EQ(wide->Cell(0, 29358 % 64), GlyphCell(1, 24464 % 20, Rain::kChanged));
  int flashed = 0;
  for (int c = 0; c < 64; ++c) flashed += (wide->Cell(0, c) & Rain::kChanged) ? 1 : 0;
  EXPECT_EQ(flashed, 3);
  EXPECT_EQ(ms_rand(), 28145) << "then the reseed test (5705)";
}

TEST(GlyphRain, NextCellDescribesSpritesAndUpdatesChangedCells) {
  ResetRandForTesting();
  auto rain = Rain::Create(Settings(1), 32, 16);  // 3 x 2
  rain->Cell(0, 1) = GlyphCell(2, 0);
  rain->Cell(0, 2) = GlyphCell(3, 0, Rain::kChanging | Rain::kChanged);
  rain->Cell(1, 0) = GlyphCell(1, 3, Rain::kChanged);
  rain->Cell(1, 2) = GlyphCell(4, -1, Rain::kChanged);
  const GlyphLayout layout{10, 20, 5, 4};
  GlyphCursor cursor;
  GlyphSprite s;

  struct Expect {
    int row, column, state;
    float x, y, v0, v1;
  };
  const Expect expected[] = {
      {0, 1, 1, 25, 24, 0.25f, 0.5f},
      {0, 2, 2, 35, 24, 0.5f, 0.75f},  // changing: bright
      {1, 0, 2, 15, 32, 0.0f, 0.25f},  // counter above 0: bright
      {1, 2, 0, 35, 32, 0.75f, 1.0f},  // counter below 0: fading
  };
  for (const Expect& e : expected) {
    ASSERT_TRUE(rain->NextCell(s, cursor, layout));
    EXPECT_EQ(s.row, e.row);
    EXPECT_EQ(s.column, e.column);
    EXPECT_EQ(s.state, e.state) << e.row << "," << e.column;
    EXPECT_FLOAT_EQ(s.x, e.x);
    EXPECT_FLOAT_EQ(s.y, e.y);
    EXPECT_FLOAT_EQ(s.v0, e.v0);
    EXPECT_FLOAT_EQ(s.v1, e.v1);
    EXPECT_EQ(s.colourMask, 0xFFFFFFFFu);
  }
  EXPECT_FALSE(rain->NextCell(s, cursor, layout));
  EXPECT_EQ(s.colourMask, 0x00FFFFFFu) << "past the grid a sprite is transparent";
  EXPECT_EQ(cursor.drawn, 4);

  // The changing cell took glyph 41 mod 4; the bright one counted down; the fading one
  // is gone; the plain one was not touched.
  EXPECT_EQ(rain->Cell(0, 2), GlyphCell(41 % 4, 0, Rain::kChanging | Rain::kChanged));
  EXPECT_EQ(rain->Cell(1, 0), GlyphCell(1, 2, Rain::kChanged));
  EXPECT_EQ(rain->Cell(1, 2), GlyphCell(0, 0, Rain::kChanged));
  EXPECT_EQ(rain->Cell(0, 1), GlyphCell(2, 0));

  // With one glyph in the strip a changing cell always empties.
  auto single = Rain::Create(Settings(1, 20, 0, 1), 16, 16);
  single->Cell(0, 0) = GlyphCell(1, 0, Rain::kChanging | Rain::kChanged);
  GlyphCursor c2;
  ASSERT_TRUE(single->NextCell(s, c2, layout));
  EXPECT_EQ(Rain::Glyph(single->Cell(0, 0)), 0);
}

TEST(GlyphRain, TheStripKeepsABandForEachOfItsGlyphs) {
  EXPECT_EQ(Rain::Create(Settings(1, 20, 0, 0), 16, 16)->glyphCount, 1);
  // A strip of 1000 glyphs keeps its 1000 bands: glyph g shows band g - 1 of them.
  ResetRandForTesting();
  auto rain = Rain::Create(Settings(1, 20, 0, 1000), 64, 64);
  EXPECT_EQ(rain->glyphCount, 1000);
  rain->Cell(0, 0) = GlyphCell(200, 0);
  GlyphSprite s;
  GlyphCursor cursor;
  ASSERT_TRUE(rain->NextCell(s, cursor, GlyphLayout{0, 0, 8, 8}));
  EXPECT_FLOAT_EQ(s.v0, 199.0f / 1000.0f);
  EXPECT_FLOAT_EQ(s.v1, 200.0f / 1000.0f);
}

TEST(GlyphRain, AStripOfMoreGlyphsThanACellHoldsGivesEveryGlyphAFairShare) {
  // A strip of 300 glyphs: cells hold glyphs 1..255, and both the glyphs columns write
  // and those changing cells take are drawn evenly from what a cell can hold, none of
  // them standing in for the glyphs above it.
  ResetRandForTesting();
  auto rain = Rain::Create(Settings(1, 20, 0, 300), 320, 320);
  struct Path {
    const char* name;
    std::function<void()> frame;
  } paths[] = {
      {"written by columns",
       [&] {
         for (auto& c : rain->columnStates) c = {1 << 30, 0, 0};
         rain->StepColumns(false);
       }},
      {"changing cells",
       [&] {
         for (auto& c : rain->cells) c = GlyphCell(1, 0, Rain::kChanging | Rain::kChanged);
         GlyphSprite s;
         GlyphCursor cursor;
         while (rain->NextCell(s, cursor, GlyphLayout{0, 0, 8, 8})) continue;
       }},
  };
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    std::map<int, int> counts;
    int draws = 0;
    for (int frame = 0; frame < 100; ++frame) {
      path.frame();
      for (int column = 0; column < rain->Columns(); ++column) {
        ++counts[Rain::Glyph(rain->Cell(0, column))];
        ++draws;
      }
    }
    EXPECT_LE(counts.rbegin()->first, Rain::kMaxGlyph);
    // 2100 draws over 255 or 256 values: about 8 each; no value takes four times that.
    for (const auto& [glyph, count] : counts) EXPECT_LE(count, 4 * draws / 255) << "glyph " << glyph;
  }
}

}  // namespace
