// The water surface's grid, drops, stepping rule and refraction table, without a device
// (the grid is made; the buffers are not).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/win32/crt.h"
#include "render/CurrentDevice.h"
#include "slides/RippleSurface.h"

namespace {

// A columns x rows grid over a unit square (rowFactor chosen so the rows come out even).
void MakeGrid(RippleSurface& s, UINT columns, UINT rows) {
  s.Resize(1.0f, 1.0f, (static_cast<float>(rows) + 0.5f) / static_cast<float>(columns),
           static_cast<float>(columns) / 128.0f);
  ASSERT_EQ(s.GetColumns(), columns);
  ASSERT_EQ(s.GetRows(), rows);
}

RippleCell& At(RippleSurface& s, UINT r, UINT c) { return s.Cells()[r * s.GetColumns() + c]; }

struct SizeCase {
  float width, height, rowFactor, detail;
  UINT columns, rows;
};

TEST(RippleGrid, SizeFollowsExtentDetailAndCellLimit) {
  ASSERT_EQ(CurrentDevice, nullptr);
  const SizeCase cases[] = {
      {400, 300, 1.0f, 1.0f, 128, 96},          // the usual 4:3 picture
      {400, 300, 1.0f, 65.0f / 128, 64, 48},    // 65 columns round down; rows from 65
      {30, 30, 1.5f, 1.0f, 128, 192},           // row factor
      {1, 1, 1.0f, 4.0f, 128, 512},             // 512 x 512 too many: rows kept
      {1, 1, 1.0f, 3.0f, 170, 384},             // 65536 / 384 = 170.6 -> 170 (even)
      {1000, 1, 1.0f, 1.0f, 128, 2},            // rows would be 0: one band of quads
      {1, 1, 1.0f, 0.001f, 2, 2},               // columns would be 0
      {1, 1, 1.0f, 1e30f, 2, 32768},            // absurd detail: no wrap-around
      {1, 1e30f, 1.0f, 1.0f, 2, 32768},         // absurd proportions
  };
  for (const SizeCase& c : cases) {
    RippleSurface s;
    EXPECT_EQ(s.Resize(c.width, c.height, c.rowFactor, c.detail), D3DERR_INVALIDCALL)
        << "no device, no buffers";
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " rf " << c.rowFactor
                                    << " detail " << c.detail);
    EXPECT_EQ(s.GetColumns(), c.columns);
    EXPECT_EQ(s.GetRows(), c.rows);
    EXPECT_EQ(s.GetCellCount(), c.columns * c.rows);
    EXPECT_LE(s.GetCellCount(), RippleSurface::kMaxCells);
    EXPECT_EQ(s.GetVertexCount(), s.GetCellCount());
    EXPECT_EQ(s.GetIndexCount(), 2 * s.GetCellCount());
    EXPECT_EQ(s.Cells().size(), s.GetCellCount());
    EXPECT_FLOAT_EQ(s.surfaceWidth, c.width);
    EXPECT_FLOAT_EQ(s.invHeight, 1.0f / c.height);
  }
}

TEST(RippleGrid, BadExtentsAreRefusedAndKeepTheGrid) {
  RippleSurface s;
  s.Resize(400, 300, 1, 1);
  At(s, 5, 5).height = 0.5f;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float bad[][4] = {{0, 300, 1, 1},   {-400, 300, 1, 1}, {400, nan, 1, 1},
                          {inf, 300, 1, 1}, {400, 300, 0, 1},  {400, 300, 1, -2},
                          {400, 300, 1, nan}};
  for (const auto& b : bad) {
    EXPECT_EQ(s.Resize(b[0], b[1], b[2], b[3]), E_INVALIDARG);
    EXPECT_EQ(s.GetColumns(), 128u);
    EXPECT_EQ(s.GetRows(), 96u);
    EXPECT_FLOAT_EQ(s.surfaceWidth, 400.0f);
    EXPECT_EQ(At(s, 5, 5).height, 0.5f);
  }
  // A valid resize starts calm.
  s.Resize(400, 300, 1, 1);
  EXPECT_EQ(At(s, 5, 5).height, 0.0f);
}

TEST(RippleGrid, NoGridYetMeansNoDropNoStep) {
  RippleSurface s;  // 4 x 4 by default, but no cells until sized
  ResetRandForTesting();
  s.AddRandomDrop();
  s.Substep();
  EXPECT_EQ(s.Step(D3DXVECTOR3(0, 120, 0)), D3DERR_INVALIDCALL);
  EXPECT_TRUE(s.Cells().empty());
  EXPECT_EQ(rand(), 41) << "no random number was drawn";
}

TEST(RippleDrop, DepthPatternAtTheRandomCellColumnFirst) {
  RippleSurface s;
  MakeGrid(s, 16, 16);
  s.dropStrength = 0.8f;
  ResetRandForTesting();
  s.AddRandomDrop();
  // Column 41 mod 14 + 1 = 14, row 18467 mod 14 + 1 = 2.
  const UINT r0 = 2, c0 = 14;
  for (UINT r = 0; r < 16; ++r)
    for (UINT c = 0; c < 16; ++c) {
      const int dr = std::abs(static_cast<int>(r) - static_cast<int>(r0));
      const int dc = std::abs(static_cast<int>(c) - static_cast<int>(c0));
      float expected = 0.0f;
      if (dr <= 1 && dc <= 1) expected = -0.8f * (dr + dc == 0 ? 0.25f : dr + dc == 1 ? 0.125f : 0.0625f);
      EXPECT_FLOAT_EQ(At(s, r, c).velocity, expected) << r << "," << c;
      EXPECT_EQ(At(s, r, c).height, 0.0f);
    }
  EXPECT_EQ(rand(), 6334) << "exactly two random numbers per drop";

  // A grid of 2 x 2 has no interior cell: no drop and no random number.
  RippleSurface tiny;
  MakeGrid(tiny, 2, 2);
  ResetRandForTesting();
  tiny.AddRandomDrop();
  for (const RippleCell& cell : tiny.Cells()) EXPECT_EQ(cell.velocity, 0.0f);
  EXPECT_EQ(rand(), 41);
}

// One substep by hand on a 4 x 4 grid whose only raised cell is (1, 1) at height 1.
TEST(RippleStep, OneSubstepByHand) {
  RippleSurface s;
  MakeGrid(s, 4, 4);
  At(s, 1, 1).height = 1.0f;
  s.Substep();
  const double v11 = -0.25, v12 = 1.0 / 24, v21 = 1.0 / 24, v22 = 1.0 / 48;
  const double m = (1.0 + v11 + v12 + v21 + v22) / 16;
  EXPECT_NEAR(s.GetMeanLevel(), m, 1e-7);
  EXPECT_NEAR(At(s, 1, 1).velocity, v11, 1e-7);
  EXPECT_NEAR(At(s, 1, 2).velocity, v12, 1e-7);
  EXPECT_NEAR(At(s, 2, 1).velocity, v21, 1e-7);
  EXPECT_NEAR(At(s, 2, 2).velocity, v22, 1e-7);
  EXPECT_NEAR(At(s, 1, 1).height, 1.0 + v11 - m, 1e-7);
  EXPECT_NEAR(At(s, 2, 2).height, v22 - m, 1e-7);
  for (UINT i = 0; i < 4; ++i) {  // the border sinks by the mean level
    EXPECT_NEAR(At(s, 0, i).height, -m, 1e-7);
    EXPECT_NEAR(At(s, 3, i).height, -m, 1e-7);
    EXPECT_EQ(At(s, i, 0).velocity, 0.0f);
  }

  // The second substep: cells above and to the left are already zeroed when a cell is
  // averaged, those below and to the right still hold the sunken level.
  const double h11 = 1.0 + v11 - m, h12 = v12 - m, h21 = v21 - m, h22 = v22 - m;
  s.Substep();
  const double avg11 = (0 + 0 + -m + h22) / 12 + (0 + h21 + 0 + h12) / 6;
  EXPECT_NEAR(At(s, 1, 1).velocity, (avg11 - h11) * 0.25 + v11 * 0.99, 1e-6);
  const double avg22 = (h11 + 0 + -m + -m) / 12 + (h12 + -m + h21 + -m) / 6;
  EXPECT_NEAR(At(s, 2, 2).velocity, (avg22 - h22) * 0.25 + v22 * 0.99, 1e-6);
}

TEST(RippleStep, DampingAndVelocityScale) {
  const struct {
    float damping, velocityScale;
  } cases[] = {{0.99f, 1.0f}, {0.5f, 2.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}};
  for (const auto& c : cases) {
    RippleSurface s;
    MakeGrid(s, 4, 4);
    s.damping = c.damping;
    s.velocityScale = c.velocityScale;
    At(s, 1, 1).velocity = 1.0f;
    s.Substep();
    SCOPED_TRACE(testing::Message() << "damping " << c.damping << " scale " << c.velocityScale);
    const float m = c.damping / 16.0f;  // the only moving cell, at height 0
    EXPECT_FLOAT_EQ(At(s, 1, 1).velocity, c.damping);
    EXPECT_FLOAT_EQ(At(s, 1, 1).height, c.damping * c.velocityScale - m);
    EXPECT_FLOAT_EQ(At(s, 2, 2).velocity, 0.0f);
    EXPECT_FLOAT_EQ(At(s, 2, 2).height, -m);
  }
}

TEST(RippleStep, StepIsFourSubstepsAndADropSpreadsOneCellEach) {
  RippleSurface a, b;
  MakeGrid(a, 64, 64);
  MakeGrid(b, 64, 64);
  ResetRandForTesting();
  a.AddRandomDrop();  // column 41 mod 62 + 1 = 42, row 18467 mod 62 + 1 = 54
  ResetRandForTesting();
  b.AddRandomDrop();
  ASSERT_LT(At(a, 54, 42).velocity, 0.0f);
  EXPECT_EQ(a.Step(D3DXVECTOR3(0, 120, 0)), D3DERR_INVALIDCALL) << "no vertex buffer";
  for (int i = 0; i < 4; ++i) b.Substep();
  for (size_t i = 0; i < a.Cells().size(); ++i) {
    ASSERT_EQ(a.Cells()[i].height, b.Cells()[i].height);
    ASSERT_EQ(a.Cells()[i].velocity, b.Cells()[i].velocity);
  }

  // Away from the border (whose zeroing spreads three cells in) and more than four cells
  // from the drop the water has only sunk evenly; four cells out the wave has arrived.
  const float level = At(a, 10, 10).height;
  for (UINT r = 4; r < 60; ++r)
    for (UINT c = 4; c < 60; ++c) {
      const int d = std::max(std::abs(static_cast<int>(r) - 54), std::abs(static_cast<int>(c) - 42));
      if (d > 4) {
        ASSERT_EQ(At(a, r, c).height, level) << r << "," << c;
      } else if (d == 4) {
        EXPECT_NE(At(a, r, c).height, level) << r << "," << c;
      }
    }
  // The wave is round: mirror images about the drop match.
  for (int dr = -4; dr <= 4; ++dr)
    for (int dc = -4; dc <= 4; ++dc) {
      const float h = At(a, 54 + dr, 42 + dc).height;
      EXPECT_NEAR(At(a, 54 - dr, 42 + dc).height, h, 1e-6f);
      EXPECT_NEAR(At(a, 54 + dr, 42 - dc).height, h, 1e-6f);
      EXPECT_NEAR(At(a, 54 + dc, 42 + dr).height, h, 1e-6f);
    }
  EXPECT_LT(At(a, 54, 42).height, level) << "the drop pushes the water down";
}

TEST(RippleTable, ValuesAtChosenSteps) {
  const struct {
    int index;
    float k, p;
    DWORD colour;
  } cases[] = {
      {0, 0.8814131f, -0.7501875f, 0xFD000000},   // grazing: alpha 253
      {128, 0.5133553f, -0.7501875f, 0x1F000000}, // 127^3 = 0x1F417F
      {255, 0.3339783f, -0.7501875f, 0x00000000}, // straight on: transparent
      {-1, 0.8814131f, -0.7501875f, 0xFD000000},  // facing away: entry 0
      {-256, 0.8814131f, -0.7501875f, 0xFD000000},
  };
  for (const auto& c : cases) {
    const RefractionEntry& e = RippleSurface::RefractionAt(c.index);
    EXPECT_NEAR(e.k, c.k, 2e-6f) << c.index;
    EXPECT_NEAR(e.p, c.p, 2e-6f) << c.index;
    EXPECT_EQ(e.colour, c.colour) << c.index;
  }
  // Alpha falls as the view turns towards the normal.
  for (int i = 1; i < 256; ++i)
    EXPECT_LE(RippleSurface::RefractionAt(i).colour >> 24, RippleSurface::RefractionAt(i - 1).colour >> 24);

  // One table for every surface, built on first use and kept.
  RippleSurface a, b;
  EXPECT_EQ(a.GetRefractionTable(), nullptr);
  a.BuildRefractionTable();
  b.BuildRefractionTable();
  ASSERT_NE(a.GetRefractionTable(), nullptr);
  EXPECT_EQ(a.GetRefractionTable(), b.GetRefractionTable());
  EXPECT_EQ(a.GetRefractionTable(), &RippleSurface::RefractionAt(0));
  EXPECT_EQ(a.GetRefractionTable() - 1, &RippleSurface::RefractionAt(-1));
}

}  // namespace
