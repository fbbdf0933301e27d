// What the fire effect hands its effect each frame, and the grid it draws: corners,
// texture coordinates per tiling, and what clones and copies share.
#include <gtest/gtest.h>

#include "objects/screenfx/DS_BrushObj.h"
#include "objects/screenfx/DS_FireFX.h"
#include "render/ScreenViewMapping.h"
#include "tests/objects/screenfx/fx_fixture.h"
#include "tests/objects/screenfx/pixel_fixture.h"

namespace {

using fxtest::RecordingEffect;

// A probe light that also records the grid draws.
class GridProbe : public fxtest::ProbeLight {
 public:
  std::vector<Draw> meshDraws;
  void RenderMeshFx(const DS_IndexedMesh<DX_V::PT>& mesh, ID3DXEffect* effect) override {
    meshDraws.push_back({&mesh, effect});
  }
};

// Installs a recording effect on the object and keeps a raw pointer to it, so the test can read
// back every parameter Apply set.
RecordingEffect* Record(DS_FX_Constructor& fx) {
  auto* e = new RecordingEffect;
  fx.effect = EffectRef(e);
  return e;
}

void ExpectFloats(const std::vector<float>& got, std::vector<float> want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << i;
}

class FireApply : public ::testing::Test {
 protected:
  void SetUp() override { UseScreenViewMapping(&mapping_); }
  void TearDown() override { UseScreenViewMapping(nullptr); }
  ScreenViewMapping mapping_;
};

TEST_F(FireApply, DefaultsAndScrollOffsetsAtEffectTimeTen) {
  DS_FireFX fx;
  fx.useSceneTexture.Set(1);  // the fire keeps its one technique
  RecordingEffect* e = Record(fx);
  // Sets the scroll clock to effect time ten; the c11 to c13 offsets expected below are the ones
  // for that time.
  fx.speed.SetClock(fx.speed.step(), 10.0f, 0.0f);
  mapping_.mode = kPicOffscreen;
  // In the offscreen mode the draw scale is not passed on, and the background scale factor stays
  // 1, 1; in the fit mode of a later test it becomes 0.5, 0.75.
  mapping_.drawScaleX = 0.5f;
  GridProbe light;
  fx.Apply(light);
  EXPECT_EQ(e->Technique(), "Main");
  ExpectFloats(e->Floats("ColorK1"), {1, 0, 0});
  ExpectFloats(e->Floats("ColorK2"), {0, 1, 0});
  EXPECT_NEAR(e->Float("Density"), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(e->Float("Brightness"), 0.3f);
  ExpectFloats(e->Floats("bg_scale_factor"), {1, 1});
  ExpectFloats(e->Floats("c11"), {0, 13});
  ExpectFloats(e->Floats("c12"), {0, 21});
  ExpectFloats(e->Floats("c13"), {0, 23});
  EXPECT_EQ(e->Texture("Mask"), nullptr);
  // The picture drawn so far is handed over for the draw and let go after it.
  const auto& calls = e->calls;
  // The first Background call carries the probe's marker texture, the picture drawn so far; by the
  // end of Apply it has been set back to null.
  const auto first = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.name == "Background"; });
  ASSERT_NE(first, calls.end());
  EXPECT_EQ(first->texture, light.marker);
  EXPECT_EQ(e->Texture("Background"), nullptr);
  EXPECT_EQ(e->Texture("Noise"), nullptr);
  EXPECT_EQ(e->Texture("Pattern"), nullptr);
  const auto names = e->Names();
  EXPECT_NE(std::find(names.begin(), names.end(), "WorldViewProj"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "ViewProj"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "Scale"), names.end());
  // Asked for the picture drawn so far, the fire draws it back whole on the picture quad
  // before the flames on the grid.
  ASSERT_EQ(light.draws.size(), 1u);
  EXPECT_EQ(light.draws[0].mesh, light.GetImageQuad());
  EXPECT_EQ(light.draws[0].effect, e);
  // The order checked below: the picture is handed over, CopyBackground draws it on the image
  // quad, and then Main draws the flames on the grid.
  const auto copy = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.name == "CopyBackground"; });
  const auto main = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.name == "Main"; });
  ASSERT_NE(copy, calls.end());
  EXPECT_LT(first - calls.begin(), copy - calls.begin()) << "the picture is handed over before it is drawn";
  EXPECT_LT(copy - calls.begin(), main - calls.begin());
  ASSERT_EQ(light.meshDraws.size(), 1u);
  EXPECT_EQ(light.meshDraws[0].mesh, &fx.grid);
  EXPECT_EQ(light.meshDraws[0].effect, e);
}

TEST_F(FireApply, WithoutThePictureDrawnSoFarOnlyTheGridIsDrawn) {
  DS_FireFX fx;
  RecordingEffect* e = Record(fx);
  GridProbe light;
  fx.Apply(light);
  EXPECT_EQ(e->Technique(), "Main");
  const auto names = e->Names();
  EXPECT_EQ(std::find(names.begin(), names.end(), "CopyBackground"), names.end());
  EXPECT_TRUE(light.draws.empty());
  ASSERT_EQ(light.meshDraws.size(), 1u);
  EXPECT_EQ(light.meshDraws[0].mesh, &fx.grid);
}

TEST_F(FireApply, ColoursAreReadByteWiseAndPlacementScalesOutsideTheOffscreenMode) {
  DS_FireFX fx;
  fx.color1.Set(0x336699);  // component 1 is the lowest byte
  fx.color2.Set(0x000033);
  fx.brightness.Set(50);
  fx.density.Set(175);
  RecordingEffect* e = Record(fx);
  mapping_.mode = kPicFit;
  mapping_.drawScaleX = 0.5f;
  mapping_.drawScaleY = 0.75f;
  GridProbe light;
  fx.Apply(light);
  // ColorK1 is colour 2 read low byte first, 0x33 / 255 = 0.2, and ColorK2 is colour 1 less colour
  // 2: 0x99, 0x66, 0x33 give 0.6, 0.4, 0.2, minus 0.2, 0, 0. The defaults fit too: (1, 1, 0) less
  // (1, 0, 0) is (0, 1, 0).
  ExpectFloats(e->Floats("ColorK1"), {0.2f, 0, 0});
  ExpectFloats(e->Floats("ColorK2"), {0.6f - 0.2f, 0.4f, 0.2f});
  ExpectFloats(e->Floats("bg_scale_factor"), {0.5f, 0.75f});
  // Brightness fits raw / 50, so 50 gives 1.0, and density fits (raw - 100) / 100, so 175 gives
  // 0.75.
  EXPECT_FLOAT_EQ(e->Float("Brightness"), 1.0f);
  EXPECT_NEAR(e->Float("Density"), 0.75f, 1e-6f);
}

TEST_F(FireApply, WithoutAnEffectNothingIsDrawn) {
  DS_FireFX fx;
  // Cloned into a brush object that has no resource manager, the fire gets no effect, so nothing
  // is drawn and it does not ask for the picture drawn so far.
  DS_BrushObj object(fx.Clone());  // no resource manager: no effect
  GridProbe light;
  object.Update(3.0f);
  object.Render(light);
  EXPECT_TRUE(light.meshDraws.empty());
  EXPECT_FALSE(object.NeedsSceneTexture());
}

// The grid on a real device.
class FireGrid : public fxpixels::EffectSlideTest {
 protected:
  // Locks the grid, copies one vertex and unlocks it; a failed lock yields a default vertex, so
  // the loop goes on after the recorded failure.
  static DX_V::PT Vertex(GridMesh& grid, int i) {
    DX_V::PT* v = grid.Lock();
    EXPECT_NE(v, nullptr);
    const DX_V::PT p = v ? v[i] : DX_V::PT{};
    grid.Unlock();
    return p;
  }
  // x runs from 10 to 50 between corners 0 and 1 and corners 2 and 3, and y runs from 20 to 40
  // between the even and the odd corners.
  static void SetCorners(DS_FireFX& fx) {
    fx.quad.corner0.SetRaw({10, 20, 0});
    fx.quad.corner1.SetRaw({10, 40, 0});
    fx.quad.corner2.SetRaw({50, 20, 0});
    fx.quad.corner3.SetRaw({50, 40, 0});
  }
};

TEST_F(FireGrid, EightByEightCellsBetweenTheCornersWithTilingOnU) {
  if (!Opened()) GTEST_SKIP();
  // Each raw tiling is paired with where u ends: 50, 100 and 200 give 2, 1 and 0.5, the reciprocal
  // of the scaled tiling, and 0 gives 100.
  const std::pair<unsigned, float> cases[] = {{50, 2.0f}, {100, 1.0f}, {200, 0.5f}, {0, 100.0f}};
  for (const auto& [raw, uEnd] : cases) {
    SCOPED_TRACE(raw);
    DS_FireFX fx;
    SetCorners(fx);
    fx.tiling.Set(raw);
    fx.Bind(ComPtr<IDirect3DTexture9>());
    GridMesh& g = fx.grid;
    // Eight by eight cells take 9 * 9 = 81 vertices and 8 * 8 * 2 = 128 triangles.
    EXPECT_EQ(g.vertexCount, 81u);
    EXPECT_EQ(g.triangleCount, 128u);
    EXPECT_EQ(g.primitiveType, D3DPT_TRIANGLELIST);
    EXPECT_EQ(g.columns, 8);
    EXPECT_EQ(g.rows, 8);
    ASSERT_NE(g.indexBuffer, nullptr);
    // Vertices go nine to a column along v: index 8 ends the first column at corner 1, 72 = 8 * 9
    // starts the last one at corner 2, and 40 = 4 * 9 + 4 is the centre.
    const struct {
      int index;
      float x, y, u, v;
    } want[] = {{0, 10, 20, 0, 0}, {8, 10, 40, 0, 1}, {72, 50, 20, uEnd, 0}, {80, 50, 40, uEnd, 1},
                {40, 30, 30, uEnd / 2, 0.5f}};
    for (const auto& w : want) {
      const DX_V::PT p = Vertex(g, w.index);
      EXPECT_NEAR(p.x, w.x, 1e-4f) << w.index;
      EXPECT_NEAR(p.y, w.y, 1e-4f) << w.index;
      EXPECT_NEAR(p.u, w.u, 1e-4f * uEnd) << w.index;
      EXPECT_NEAR(p.v, w.v, 1e-5f) << w.index;
    }
  }
}

TEST_F(FireGrid, ClonesAndCopiesShareTexturesAndBuffers) {
  if (!Opened()) GTEST_SKIP();
  const auto noise = scene_test::SolidTga(4, 4, 0xFF808080);
  DocResource record(u"noise.tga");
  record.SetData(noise.size(), noise.data());
  DS_FireFX fx;
  SetCorners(fx);
  fx.noiseImage = manager_->AddImageResource(record);
  fx.patternImage = fx.noiseImage;
  fx.Bind(ComPtr<IDirect3DTexture9>());
  ASSERT_TRUE(fx.noiseTexture);
  EXPECT_EQ(fx.patternTexture.Get(), fx.noiseTexture.Get());

  auto clone = fx.Clone();
  auto& c = static_cast<DS_FireFX&>(*clone);
  EXPECT_EQ(c.noiseTexture.Get(), fx.noiseTexture.Get());
  EXPECT_EQ(c.grid.vertexBuffer, fx.grid.vertexBuffer);
  EXPECT_EQ(c.grid.indexBuffer, fx.grid.indexBuffer);
  EXPECT_EQ(c.grid.columns, 8);

  DS_FireFX copy;
  copy.CopyFrom(fx);
  EXPECT_EQ(copy.grid.vertexBuffer, fx.grid.vertexBuffer);
  EXPECT_EQ(copy.grid.triangleCount, 128u);
  EXPECT_EQ(copy.noiseTexture.Get(), fx.noiseTexture.Get());
  EXPECT_EQ(copy.quad.corner3.Get().x, 50.0f);
  EXPECT_EQ(copy.noiseImage.GetKey(), fx.noiseImage.GetKey());
  // The clone outlives the original's buffers.
  fx.grid = GridMesh();
  EXPECT_EQ(Vertex(c.grid, 80).x, 50.0f);
}

}  // namespace
