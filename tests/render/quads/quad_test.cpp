// Screen quads: fitted rectangles, the centred square, vertex colours and alphas, the
// fire grid, and textured and coloured quads drawn into real pixels.
#include "render/ColourQuad.h"
#include "render/GridMesh.h"
#include "render/TexturedQuad.h"
#include "tests/render/render_fixture.h"

namespace {

using render_test::Rgb;

struct Rect {
  float left, top, right, bottom;
};
// Corners run bottom-left, top-left, bottom-right, top-right; y grows downwards, so bottom is the
// larger y.
void ExpectRect(const ScreenQuad& q, Rect r) {
  EXPECT_FLOAT_EQ(q.corners[0].x, r.left);   EXPECT_FLOAT_EQ(q.corners[0].y, r.bottom);
  EXPECT_FLOAT_EQ(q.corners[1].x, r.left);   EXPECT_FLOAT_EQ(q.corners[1].y, r.top);
  EXPECT_FLOAT_EQ(q.corners[2].x, r.right);  EXPECT_FLOAT_EQ(q.corners[2].y, r.bottom);
  EXPECT_FLOAT_EQ(q.corners[3].x, r.right);  EXPECT_FLOAT_EQ(q.corners[3].y, r.top);
}

TEST(ScreenQuadTest, UnitQuadCarriesTheCornerTextureCoordinates) {
  ScreenQuad q;
  // In the default quad all positions are 0 and w is 1; only the texture coordinates differ per
  // corner.
  const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(q.corners[k].x, 0);
    EXPECT_EQ(q.corners[k].w, 1);
    EXPECT_EQ(q.corners[k].u, uv[k][0]);
    EXPECT_EQ(q.corners[k].v, uv[k][1]);
  }
}

TEST(ScreenQuadTest, FitAspectCentresTheLargestRectangleOfThePicturesProportions) {
  struct Case {
    UINT pw, ph;
    float w, h;
    Rect expected;
  } cases[] = {
      {400, 200, 800, 600, {0, 100, 800, 500}},     // wider: full width
      {200, 400, 800, 600, {250, 0, 550, 600}},     // taller: full height
      {400, 300, 800, 600, {0, 0, 800, 600}},       // equal proportions fill exactly
      {1600, 1200, 1920, 1080, {240, 0, 1680, 1080}},
      {0, 300, 800, 600, {0, 0, 800, 600}},         // no width: the target's proportions
      {300, 0, 800, 600, {0, 0, 800, 600}},
  };
  // For example, 400 x 200 in 800 x 600 is width-bound: height 800 / 2 = 400, centred as y 100 to
  // 500. 1600 x 1200 in 1920 x 1080 is height-bound: width 1080 * 4 / 3 = 1440, left (1920 - 1440)
  // / 2 = 240.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pw << "x" << c.ph << " in " << c.w << "x" << c.h);
    ExpectRect(ScreenQuad::FitAspect(c.pw, c.ph, c.w, c.h), c.expected);
  }
  // An empty target stays finite too.
  const ScreenQuad q = ScreenQuad::FitAspect(0, 0, 0, 0);
  // The zero target must not yield NaN or infinity from a division by 0.
  for (const auto& c : q.corners) EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y));
}

TEST(ScreenQuadTest, AlphaBytesKeepTheLowEightBitsOfTheTruncatedProduct) {
  // 128 * 0.25 = 32 exactly.
  EXPECT_EQ(AlphaByte(128 * 0.25f), 32u);
  EXPECT_EQ(AlphaByte(255 * 1.0f), 255u);
  // 382.5 truncates to 382 = 0x17E, and only the low byte 0x7E is kept.
  EXPECT_EQ(AlphaByte(255 * 1.5f), 382u & 0xFF);  // wraps
  EXPECT_EQ(AlphaByte(NAN), 0u);
  // NaN and a value far out of range both come out 0.
  EXPECT_EQ(AlphaByte(1e30f), 0u);
}

class QuadTest : public render_test::DeviceFixture<128, 96> {};

TEST_F(QuadTest, FullScreenAndScaleFollowTheBackBuffer) {
  // FullScreen takes its size from the fixture's 128 x 96 back buffer.
  ExpectRect(ScreenQuad::FullScreen(), {0, 0, 128, 96});
  // Scaled by 128 / 64 = 2 in x and 96 / 192 = 0.5 in y: left 10 to 20, top 20 to 10, right 30 to
  // 60, bottom 40 to 20.
  const ScreenQuad scaled = ScreenQuad::ScaleToBackBuffer(ScreenQuad::Rect(10, 20, 30, 40), 64, 192);
  ExpectRect(scaled, {20, 10, 60, 20});
}

TEST_F(QuadTest, CentredSquareIsTwoThirdsOfTheHeight) {
  TexturedQuad q;
  // A null texture still lays out the square and its vertices.
  q.SetCentred(nullptr);
  DX_V::PRCT* v = q.Lock();
  ASSERT_NE(v, nullptr);
  // S = 64, x0 = 32, y0 = 16.
  const float expected[4][4] = {{32, 80, 0, 1}, {32, 16, 0, 0}, {96, 80, 1, 1}, {96, 16, 1, 0}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(v[k].x, expected[k][0]);
    EXPECT_EQ(v[k].y, expected[k][1]);
    EXPECT_EQ(v[k].u, expected[k][2]);
    EXPECT_EQ(v[k].v, expected[k][3]);
    EXPECT_EQ(v[k].rhw, 1);
    // The default vertex colour is opaque white, so a texture shows unchanged.
    EXPECT_EQ(v[k].colour, 0xFFFFFFFFu);
  }
  q.Unlock();
}

TEST_F(QuadTest, TexturedQuadDrawsItsPictureUprightWithVertexAlpha) {
  // A 2x2 picture: red, green over blue, white.
  const DWORD texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  IDirect3DTexture9* tex = MakeTexture(2, 2, [&](UINT x, UINT y) { return texels[y * 2 + x]; });
  TexturedQuad q;
  q.SetTextureAndQuad(tex, ScreenQuad::Rect(0, 0, 128, 96));
  // 128 * 0.25 = 32 = 0x20 goes into the alpha byte; the rgb stays white.
  q.SetAlpha(128, 0.25f);
  DX_V::PRCT* v = q.Lock();
  ASSERT_NE(v, nullptr);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(v[k].colour, 0x20FFFFFFu);
  q.Unlock();
  q.SetAlpha(255, 1.0f);

  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
  q.Bind();
  ASSERT_EQ(dev_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  auto px = Read();
  // Sampled well inside each quarter, away from filtered edges: the top row is red then green, so
  // the picture is upright.
  EXPECT_EQ(Rgb(At(px, 10, 10)), 0xFF0000u);
  EXPECT_EQ(Rgb(At(px, 117, 10)), 0x00FF00u);
  EXPECT_EQ(Rgb(At(px, 10, 85)), 0x0000FFu);
  EXPECT_EQ(Rgb(At(px, 117, 85)), 0xFFFFFFu);

  // Blended at alpha 32 of 255 over black: an eighth of the picture.
  q.SetAlpha(128, 0.25f);
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
  dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  dev_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  dev_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  dev_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  // Alpha is the texel's 255 times the vertex's 32, so white blends over black to about 0x20 per
  // channel.
  dev_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  dev_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  px = Read();
  EXPECT_TRUE(render_test::Near(Rgb(At(px, 117, 85)), 0x202020, 2)) << std::hex << At(px, 117, 85);

  // The same texture again changes nothing; SetQuad drops it.
  const ULONG refs = render_test::Refs(tex);
  // The texture already held is not AddRef'd again, so its count is unchanged.
  q.SetTextureAndQuad(tex, ScreenQuad::Rect(0, 0, 1, 1));
  EXPECT_EQ(render_test::Refs(tex), refs);
  // SetQuad without a texture releases the held one, lowering the count by one.
  q.SetQuad(ScreenQuad::Rect(0, 0, 1, 1));
  EXPECT_EQ(q.texture, nullptr);
  EXPECT_EQ(render_test::Refs(tex), refs - 1);
  tex->Release();
}

TEST_F(QuadTest, ColourQuadAlphasFollowTheCornerOrder) {
  ColourQuad q;
  q.Set(0xFF336699, ScreenQuad::Rect(0, 0, 128, 96));
  q.SetAlphas(1, 0, 0, 0);  // bottom-left, bottom-right, top-left, top-right
  DX_V::PRC* v = q.Lock();
  ASSERT_NE(v, nullptr);
  // The first SetAlphas argument lands on vertex 0, the bottom-left corner.
  EXPECT_EQ(v[0].colour, 0xFF336699u);  // bottom-left
  EXPECT_EQ(v[1].colour, 0x00336699u);
  EXPECT_EQ(v[2].colour, 0x00336699u);
  EXPECT_EQ(v[3].colour, 0x00336699u);
  q.Unlock();

  // Drawn with blending over white: only the bottom-left corner is the quad's colour.
  q.SetAlphas(1, 1, 0, 0);  // opaque along the bottom edge, clear along the top
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1, 0);
  dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  dev_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  dev_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  dev_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  dev_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  q.Bind();
  dev_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  auto px = Read();
  // Row 95 lies just inside the opaque edge, so the colour is almost the quad's, pulled slightly
  // towards white; row 0 is almost pure white.
  EXPECT_TRUE(render_test::Near(Rgb(At(px, 64, 95)), 0x366A9B, 6)) << std::hex << At(px, 64, 95);
  EXPECT_TRUE(render_test::Near(Rgb(At(px, 64, 0)), 0xFFFFFF, 6)) << std::hex << At(px, 64, 0);
}

TEST_F(QuadTest, UntransformedColouredQuadKeepsAlphasWhenItsColourChanges) {
  DS_SimpleMesh<DX_V::PC> q;
  q.SetQuad(0x80102030, ScreenQuad::Rect(1, 2, 3, 4));
  // In the corner order bottom-left, bottom-right, top-left, top-right, this makes vertices 1 and
  // 3 (the top) opaque.
  q.SetAlphas(0, 0, 1, 1);
  // Only the low 24 bits are taken: the 0xAA byte is ignored and the per-corner alphas stay.
  q.SetRGB(0xAAABCDEF);
  // Only x and y change: vertex 0 (bottom-left) gets (5, 8), vertex 3 (top-right) gets (7, 6), and
  // the colours are kept.
  q.CopyQuadPositions(ScreenQuad::Rect(5, 6, 7, 8));
  DX_V::PC* v = q.Lock();
  ASSERT_NE(v, nullptr);
  const DWORD alphas[4] = {0x00, 0xFF, 0x00, 0xFF};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(v[k].colour, alphas[k] << 24 | 0xABCDEF);
  EXPECT_EQ(v[0].x, 5);
  EXPECT_EQ(v[0].y, 8);
  EXPECT_EQ(v[3].x, 7);
  EXPECT_EQ(v[3].y, 6);
  q.Unlock();
}

TEST_F(QuadTest, GridCellsAreTwoTrianglesAndVerticesInterpolateTheCorners) {
  GridMesh grid;
  ASSERT_EQ(grid.CreateGrid(), D3D_OK);
  // 8 x 8 cells: 9 x 9 = 81 vertices and 2 triangles per cell, 128 in all.
  EXPECT_EQ(grid.vertexCount, 81u);
  EXPECT_EQ(grid.triangleCount, 128u);
  WORD* idx = grid.LockIndices();
  ASSERT_NE(idx, nullptr);
  // Cell (0, 0) joins vertices 0 and 1 with 9 and 10 of the next row, split along the edge from 1
  // to 9.
  EXPECT_EQ(std::vector<WORD>(idx, idx + 6), (std::vector<WORD>{0, 1, 9, 9, 1, 10}));
  // The last cell starts at index 63 * 6 = 378; its corners are 70, 71, 79 and 80.
  EXPECT_EQ(std::vector<WORD>(idx + 378, idx + 384), (std::vector<WORD>{70, 71, 79, 79, 71, 80}));
  grid.UnlockIndices();

  // Each corner is x, y, z, u, v. Vertex 40 is row 4, column 4, the centre, so each field is the
  // average of the four corners.
  grid.FillFromQuad({0, 0, 0, 0, 0}, {80, 0, 0, 1, 0}, {0, 40, 2, 0, 1}, {80, 40, 2, 1, 1});
  DX_V::PT* v = grid.Lock();
  ASSERT_NE(v, nullptr);
  EXPECT_FLOAT_EQ(v[40].x, 40);
  EXPECT_FLOAT_EQ(v[40].y, 20);
  EXPECT_FLOAT_EQ(v[40].z, 1);
  EXPECT_FLOAT_EQ(v[40].u, 0.5f);
  EXPECT_FLOAT_EQ(v[40].v, 0.5f);
  EXPECT_FLOAT_EQ(v[80].x, 80);
  EXPECT_FLOAT_EQ(v[10].x, 10);  // row 1, column 1
  EXPECT_FLOAT_EQ(v[10].y, 5);
  grid.Unlock();

  // The copy shares the index buffer pointer rather than building its own.
  GridMesh copy = grid;
  EXPECT_EQ(copy.indexBuffer, grid.indexBuffer);
  EXPECT_EQ(copy.columns, 8);
}

}  // namespace
