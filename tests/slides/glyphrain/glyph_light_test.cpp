// The glyph-rain light on a real 64 x 48 device: its record, the grid it makes from the
// picture and the glyph strip, glyphs on real pixels by state and background mode, columns
// falling over the frames, the sprite chunks, and a device reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "document/DS_DocResManager.h"
#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DocumentError.h"
#include "document/DocResource.h"
#include "document/ResourceBuffer.h"
#include "platform/win32/crt.h"
#include "render/ScreenViewMapping.h"
#include "render/ViewMetrics.h"
#include "slides/DS_MatrixCodeLight.h"
#include "tests/render/render_fixture.h"
#include "tests/slides/slideshow/scene_driver.h"
#include "tests/support/record_round_trip.h"
#include "tests/support/scene_device_fixture.h"

namespace {

using render_test::Channel;
using render_test::Near;
using render_test::Rgb;
using scene_test::SolidTga;
using scene_test::Tga;

constexpr DWORD kGreen = 0x00FF00;  // parameter colours: red in the lowest byte
constexpr DWORD kRed = 0x0000FF;

TEST(GlyphLightRecord, RoundTripAndVersionOne) {
  DS_MatrixCodeLight light;
  light.cellSize.SetRaw(12);
  light.density.SetRaw(70);
  light.shuffleCount.SetRaw(9);
  light.flicker.SetRaw(1);
  light.backgroundMode.SetRaw(1);
  light.columnStyle.SetRaw(0);
  light.glyphColour.SetRaw(0x123456);
  light.headColour.SetRaw(0xABCDEF);
  light.glyphTransparency.Set(40);
  light.glyphImage.SetKeyRaw(FileKey{u"strip.png", 77});
  light.imageLink.SetKeyRaw(FileKey{u"sky.jpg", 5});
  light.camera.enabled.SetRaw(1);
  DS_IOF_W out;
  light.Write(out);

  std::size_t left = 99;
  auto read = recordtest::ReadLightBack(out.bytes(), &left);
  auto* m = dynamic_cast<DS_MatrixCodeLight*>(read.get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(m->cellSize.Get(), 12u);
  EXPECT_EQ(m->density.Get(), 70u);
  EXPECT_EQ(m->shuffleCount.Get(), 9u);
  EXPECT_EQ(m->flicker.Get(), 1);
  EXPECT_EQ(m->backgroundMode.Get(), 1);
  EXPECT_EQ(m->columnStyle.Get(), 0);
  EXPECT_EQ(m->glyphColour.Get(), 0x123456u);
  EXPECT_EQ(m->headColour.Get(), 0xABCDEFu);
  EXPECT_FLOAT_EQ(m->glyphTransparency.scaled(), 0.6f) << "the scaled value follows the raw one";
  EXPECT_EQ(m->glyphImage.GetKey(), (FileKey{u"strip.png", 77}));
  EXPECT_EQ(m->imageLink.GetKey(), (FileKey{u"sky.jpg", 5}));
  EXPECT_EQ(m->camera.enabled.Get(), 1);
  DS_IOF_W again;
  m->Write(again);
  EXPECT_EQ(again.bytes(), out.bytes());

  // A record cut short anywhere is a document error, not a crash.
  recordtest::ExpectEveryCutIsADocumentError(out.bytes(), [&](const recordtest::Bytes& cut) { return recordtest::ReadLightBack(cut, &left); });

  // Version 1 has no glyph strip: the default (resource 40 of the module) stays.
  DS_IOF_W w;
  w.WriteString(u"DS_MatrixCodeLight");
  w.WriteInt(1);
  for (int i = 0; i < 9; ++i) w.WriteUInt(i == 0 ? 10 : 0);
  w.WriteString(u"DS_2D_Light");
  w.WriteInt(1);
  auto v1 = recordtest::ReadLightBack(w.bytes(), &left);
  auto* m1 = dynamic_cast<DS_MatrixCodeLight*>(v1.get());
  ASSERT_NE(m1, nullptr);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(m1->cellSize.Get(), 10u);
  EXPECT_EQ(m1->glyphImage.GetKey(), (FileKey{u"common_res.dll", 40}));
  EXPECT_FLOAT_EQ(m1->glyphTransparency.scaled(), 1.0f);
}

class GlyphLightTest : public sw_test::SceneDeviceFixture<64, 48> {
 protected:
  void SetUp() override {
    SceneDeviceFixture::SetUp();
    if (!Opened()) return;
    light_ = std::make_unique<DS_MatrixCodeLight>();
    light_->cellSize.SetRaw(8);  // 9 x 7 cells over 64 x 48
    light_->shuffleCount.SetRaw(1);
    light_->columnStyle.SetRaw(0);
    light_->glyphColour.SetRaw(kGreen);
    light_->headColour.SetRaw(kRed);
  }
  void TearDown() override {
    light_.reset();
    SceneDeviceFixture::TearDown();
  }

  DS_ImageFileLink Embed(const std::u16string& name, const scene_test::Bytes& bytes) {
    DocResource record(name);
    record.SetData(bytes.size(), bytes.data());
    return manager_->AddImageResource(record);
  }

  // The slide's start: resources, view = back buffer, Stretch, 2D state. The strip is
  // 8 x 16 of opaque white: 16 div 8 + 2 = 4 glyphs, every one a full cell.
  void Load(const scene_test::Bytes& picture, bool withStrip = true) {
    light_->imageLink = Embed(u"picture.tga", picture);
    if (withStrip)
      light_->glyphImage = Embed(u"strip.tga", SolidTga(8, 16, 0xFFFFFFFF));
    else
      light_->glyphImage.SetKeyRaw(FileKey{u"", 999999});
    ResetRandForTesting();
    light_->LoadResources();
    light_->SetViewSize(64, 48);
    light_->SetLayoutMode(kPicStretch);
    light_->Activate();
  }

  std::vector<DWORD> Frame(float t) {
    light_->Animate(t);
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF00FF, 1.0f, 0);
    dev_->BeginScene();
    light_->RenderBackground(false);
    light_->PostProcess();
    dev_->EndScene();
    return Read();
  }

  // Keeps the grid as the test sets it: no column writes inside the grid or starts a run.
  void FreezeColumns() {
    GlyphRain& rain = *light_->rainState.rain;
    for (auto& c : rain.columnStates) c = {1 << 30, 0, rain.Rows()};
    std::fill(rain.cells.begin(), rain.cells.end(), 0u);
  }

  // Whether the 8 x 8 cell (row, column) shows a glyph: green clearly above red.
  bool Lit(const std::vector<DWORD>& px, int row, int column) {
    const DWORD c = At(px, static_cast<UINT>(8 * column + 4), static_cast<UINT>(8 * row + 4));
    return Channel(c, 8) > 40 && Channel(c, 16) < 40;
  }

  std::unique_ptr<DS_MatrixCodeLight> light_;
};

TEST_F(GlyphLightTest, GridAndBatchFollowPictureCellAndStrip) {
  light_->density.SetRaw(0);
  Load(SolidTga(64, 48, 0xFF808080));
  const GlyphRain& rain = *light_->rainState.rain;
  EXPECT_EQ(rain.Columns(), 9);
  EXPECT_EQ(rain.Rows(), 7);
  EXPECT_EQ(rain.glyphCount, 4);
  EXPECT_EQ(rain.density, 1) << "density 0 is raised to 1";
  EXPECT_EQ(light_->glyphBatch.SpriteCount(), 63u);
  EXPECT_NE(light_->glyphBatch.Chunks()[0]->texture.Get(), nullptr);
  EXPECT_TRUE(light_->luminanceMap.empty()) << "background mode 0 keeps no map";

  // Cell size 0 counts as 1.
  light_->cellSize.SetRaw(0);
  light_->LoadResources();
  EXPECT_EQ(light_->rainState.rain->Columns(), 65);
  EXPECT_EQ(light_->glyphBatch.SpriteCount(), 65u * 49u);
}

TEST_F(GlyphLightTest, MissingStripLeavesOneGlyphAndNoTexture) {
  Load(SolidTga(64, 48, 0xFF808080), false);
  EXPECT_EQ(light_->rainState.rain->glyphCount, 1);
  EXPECT_EQ(light_->glyphBatch.Chunks()[0]->texture.Get(), nullptr);
  for (int i = 0; i < 5; ++i) Frame(0.1f * static_cast<float>(i));  // draws untextured
}

struct CellCase {
  const char* name;
  int mode;
  int counter;
  std::uint32_t flags;
  DWORD expected;
};

TEST_F(GlyphLightTest, OneGlyphShowsByStateAndBackground) {
  // Over a grey picture (luminance 128 / 255); black background mode weights ordinary and
  // fading glyphs by it, bright ones not.
  const std::vector<CellCase> cases = {
      {"ordinary over the picture", 0, 0, 0, 0x00FF00},
      {"fading over the picture", 0, -1, 0, 0x40C040},
      {"ordinary on black", 1, 0, 0, 0x008000},
      {"fading on black", 1, -1, 0, 0x004000},
      {"bright on black", 1, 5, 0, 0xFF0000},
      {"changing on black", 1, 0, GlyphRain::kChanging, 0xFF0000},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.name);
    light_->backgroundMode.SetRaw(c.mode);
    Load(SolidTga(64, 48, 0xFF808080));
    FreezeColumns();
    std::uint32_t cell = 1u | c.flags;
    GlyphRain::SetCounter(cell, c.counter);
    light_->rainState.rain->Cell(2, 3) = cell;
    const auto px = Frame(0);
    EXPECT_TRUE(Near(Rgb(At(px, 28, 20)), c.expected, 3)) << std::hex << At(px, 28, 20);
    EXPECT_TRUE(Near(Rgb(At(px, 24, 16)), c.expected, 3)) << "the whole cell";
    const DWORD background = c.mode == 0 ? 0x808080 : 0x000000;
    for (auto [x, y] : {std::pair{20u, 20u}, {36u, 20u}, {28u, 12u}, {28u, 28u}})
      EXPECT_TRUE(Near(Rgb(At(px, x, y)), background, 3)) << x << "," << y << ": " << std::hex << At(px, x, y);
  }
}

TEST_F(GlyphLightTest, AStripOfMoreGlyphsThanACellHoldsShowsEachGlyphsOwnBand) {
  // A strip 2 wide and 596 high holds 596 div 2 + 2 = 300 glyphs of about two rows each;
  // its rows from 560 down are transparent. Glyph 255 (the most a cell holds) is band 254
  // of 300, rows 505 to 507: opaque, so the cell is lit; glyph 1 likewise.
  light_->glyphImage = Embed(u"tall_strip.tga", scene_test::Tga(2, 596, [](int, int y) {
                               return y < 560 ? 0xFFFFFFFFu : 0x00000000u;
                             }));
  light_->imageLink = Embed(u"picture.tga", SolidTga(64, 48, 0xFF808080));
  ResetRandForTesting();
  light_->LoadResources();
  light_->SetViewSize(64, 48);
  light_->SetLayoutMode(kPicStretch);
  light_->Activate();
  EXPECT_EQ(light_->rainState.rain->glyphCount, 300);
  for (std::uint32_t glyph : {1u, 255u}) {
    SCOPED_TRACE(glyph);
    FreezeColumns();
    light_->rainState.rain->Cell(2, 3) = glyph;
    const auto px = Frame(0);
    EXPECT_TRUE(Lit(px, 2, 3)) << std::hex << At(px, 28, 20);
  }
}

TEST_F(GlyphLightTest, AFullGridOnlyErasesNextFrame) {
  Load(SolidTga(64, 48, 0xFF000000));
  GlyphRain& rain = *light_->rainState.rain;
  for (auto& c : rain.columnStates) c = {100, 0, 0};  // heads writing from row 0
  std::fill(rain.cells.begin(), rain.cells.end(), 1u);
  Frame(0);
  EXPECT_EQ(static_cast<UINT>(light_->rainState.cursor.drawn), light_->glyphBatch.SpriteCount());
  Frame(0.03f);
  // Every head that wrote in both frames wrote an empty glyph the second time.
  int erased = 0;
  for (int c = 0; c < rain.Columns(); ++c) {
    if (rain.columnStates[c].remaining != 98) continue;
    EXPECT_EQ(GlyphRain::Glyph(rain.Cell(1, c)), 0) << "column " << c;
    ++erased;
  }
  EXPECT_GT(erased, 0);
}

TEST_F(GlyphLightTest, ColumnsFallFromTheTop) {
  light_->backgroundMode.SetRaw(1);
  light_->density.SetRaw(100);
  Load(SolidTga(64, 48, 0xFFFFFFFF));
  int firstLitFrame = -1;
  bool reachedBottom = false;
  for (int frame = 0; frame < 40; ++frame) {
    const auto px = Frame(0.03f * static_cast<float>(frame));
    int lowest = -1;
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 8; ++c)
        if (Lit(px, r, c)) lowest = std::max(lowest, r);
    if (lowest < 0) continue;
    if (firstLitFrame < 0) {
      firstLitFrame = frame;
      EXPECT_EQ(lowest, 0) << "glyphs enter at the top row";
    }
    // A glyph moves down at most one cell per frame.
    EXPECT_LE(lowest, frame - firstLitFrame) << "frame " << frame;
    if (lowest == 5) reachedBottom = true;
  }
  EXPECT_GE(firstLitFrame, 0) << "no glyph ever appeared";
  EXPECT_TRUE(reachedBottom) << "no glyph reached the bottom row";
}

TEST_F(GlyphLightTest, BlackBackgroundDissolvesThePictureIntoGlyphs) {
  // Left half white, right half black. Over the picture glyphs show everywhere; on black
  // they take the picture's brightness, so none shows on the right.
  const auto picture = Tga(64, 48, [](int x, int) { return x < 32 ? 0xFFFFFFFFu : 0xFF000000u; });
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    light_->backgroundMode.SetRaw(mode);
    light_->density.SetRaw(100);
    Load(picture);
    int left = 0, right = 0;
    for (int frame = 0; frame < 30; ++frame) {
      const auto px = Frame(0.03f * static_cast<float>(frame));
      for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 4; ++c) left += Lit(px, r, c) ? 1 : 0;
        for (int c = 5; c < 8; ++c) right += Lit(px, r, c) ? 1 : 0;
      }
    }
    EXPECT_GT(left, 20);
    if (mode == 0)
      EXPECT_GT(right, 20);
    else
      EXPECT_EQ(right, 0);
  }
}

TEST_F(GlyphLightTest, DeviceResetKeepsTheRainDrawing) {
  Load(SolidTga(64, 48, 0xFF000000));
  FreezeColumns();
  light_->rainState.rain->Cell(1, 1) = 1u;
  EXPECT_TRUE(Lit(Frame(0), 1, 1));

  light_->OnDeviceLost();
  ASSERT_EQ(ResetWindowed(), D3D_OK) << "a default-pool object outlived the loss";
  light_->Activate();
  EXPECT_TRUE(Lit(Frame(0.1f), 1, 1));
}

TEST_F(GlyphLightTest, BatchSplitsIntoChunksOf16383) {
  GlyphBatch batch;
  EXPECT_EQ(batch.Chunks().size(), 1u);
  batch.Resize(2 * GlyphBatch::kChunkSprites);
  ASSERT_EQ(batch.Chunks().size(), 3u);
  EXPECT_EQ(batch.Chunks()[1]->vertexCount, 4 * GlyphBatch::kChunkSprites);
  EXPECT_EQ(batch.Chunks()[2]->vertexBuffer, nullptr) << "the last chunk holds no sprite";

  // Sprite 16383 is the first of the second chunk: both chunks draw.
  batch.Resize(GlyphBatch::kChunkSprites + 1);
  ASSERT_EQ(batch.Chunks().size(), 2u);
  IDirect3DTexture9* white = MakeTexture(1, 1, [](UINT, UINT) { return 0xFFFFFFFFu; });
  batch.SetTexture(white);
  white->Release();
  batch.LockAll();
  const D3DXVECTOR3 u(4, 0, 0), v(0, 4, 0);
  batch.SetSpritePosition(0, D3DXVECTOR3(10, 10, 0), u, v);
  batch.SetSpriteColour(0, 0xFFFF0000);
  batch.SetSpritePosition(GlyphBatch::kChunkSprites, D3DXVECTOR3(40, 30, 0), u, v);
  batch.SetSpriteColour(GlyphBatch::kChunkSprites, 0xFF00FF00);
  batch.SetSpriteColour(GlyphBatch::kChunkSprites + 1, 0xFFFFFFFF);  // past the end: ignored
  batch.UnlockAll();
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  dev_->BeginScene();
  batch.Draw();
  dev_->EndScene();
  const auto px = Read();
  EXPECT_TRUE(Near(Rgb(At(px, 10, 10)), 0xFF0000, 3));
  EXPECT_TRUE(Near(Rgb(At(px, 40, 30)), 0x00FF00, 3));
  EXPECT_TRUE(Near(Rgb(At(px, 25, 20)), 0x000000, 3));
}

}  // namespace
