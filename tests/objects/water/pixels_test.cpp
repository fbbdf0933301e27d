// The water effect on real pixels: the bump picture shifts the picture through the bump
// transform, only where the mask lets it; the shift turns with the effect clock; the
// colour tints; a missing bump picture or effect draws cleanly.
#include <cmath>
#include <memory>
#include <numbers>

#include "document/DS_IOF_W.h"
#include "objects/screenfx/DS_WaterFX.h"
#include "render/ResourceTextures.h"
#include "tests/objects/screenfx/pixel_fixture.h"

namespace fxpixels {
namespace {

// A quarter-picture shift to the right: each band shows its right neighbour; the last one
// shows itself mirrored at the edge.
const std::vector<DWORD> kShifted = {0x00FF00, 0x0000FF, 0xFFFFFF, 0xFFFFFF};

void ExpectRow(const std::vector<DWORD>& got, const std::vector<DWORD>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_TRUE(Near(got[i], want[i], 3)) << "band " << i << ": " << std::hex << got[i] << " for " << want[i];
}

class WaterPixels : public EffectSlideTest {
 protected:
  void SetUp() override {
    EffectSlideTest::SetUp();
    if (manager_) Embed(FileKey{u"common_res.dll", 90}, ShippedEffect("water.fx"));
  }

  // A water effect over a flat bump picture whose slope is (1, 0): at effect time 0 it
  // shifts the picture by the bump scale along x.
  std::unique_ptr<DS_WaterFX> FlatWater(unsigned bumpScaleRaw) {
    auto fx = std::make_unique<DS_WaterFX>();
    const scene_test::Bytes tga = scene_test::Tga(8, 8, [](int, int) { return 0xFFFF8080u; });
    DocResource record(u"flat_bump.tga");
    record.SetData(tga.size(), tga.data());
    fx->bumpMap = manager_->AddImageResource(record);
    fx->bumpScale.Set(bumpScaleRaw);
    return fx;
  }
};

TEST_F(WaterPixels, BumpShiftsThePictureWhereTheMaskAllowsAndTurnsWithTime) {
  const float quarterTurn = static_cast<float>(std::numbers::pi / 9.0);  // x = pi / 2
  struct Case {
    const char* name;
    bool mask;  // lets the water through on the lower half only
    ULONG colour;
    std::vector<float> times;
    std::vector<DWORD> top, bottom;
  };
  const Case cases[] = {
      {"no mask", false, 0xFFFFFF, {0.0f}, kShifted, kShifted},
      {"lower-half mask", true, 0xFFFFFF, {0.0f}, kPlain, kShifted},
      {"red tint", false, 0x0000FF, {0.0f}, {0x000000, 0x000000, 0xFF0000, 0xFF0000}, {0x000000, 0x000000, 0xFF0000, 0xFF0000}},
      // A quarter turn later the shift runs along y, across which the bands do not change.
      {"turned", false, 0xFFFFFF, {0.0f, 0.2f, quarterTurn}, kPlain, kPlain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fx = FlatWater(250);  // a quarter picture
    fx->color.Set(c.colour);
    if (c.mask) MaskLowerHalf(*fx);
    MakeSlide(kBands, List(std::move(fx)));
    std::vector<DWORD> px;
    for (float t : c.times) px = Frame(t);
    ExpectRow(BandRow(px, 6, kW), c.top);
    ExpectRow(BandRow(px, 42, kW), c.bottom);
  }
}

TEST_F(WaterPixels, RipplingBumpDistortsStripesAndMovesThemOverTime) {
  // Horizontal stripes under a bump picture of diagonal ripples: rows get displaced, and
  // differently a moment later.
  auto stripes = [](int, int y) { return (y / 4) % 2 ? 0xFFFFFFFFu : 0xFF000000u; };
  auto fx = std::make_unique<DS_WaterFX>();
  const scene_test::Bytes tga = scene_test::Tga(32, 32, [](int x, int y) {
    const double a = std::sin((x + y) * std::numbers::pi / 8.0);
    const auto r = static_cast<std::uint32_t>(127.5 + 127.5 * a);
    const auto g = static_cast<std::uint32_t>(127.5 - 127.5 * a);
    return 0xFF000080u | (r << 16) | (g << 8);
  });
  DocResource record(u"ripples.tga");
  record.SetData(tga.size(), tga.data());
  fx->bumpMap = manager_->AddImageResource(record);
  fx->bumpScale.Set(60);
  MakeSlide(stripes, List(std::move(fx)));
  const auto first = Frame(0.0f);
  const auto later = Frame(0.15f);
  int distorted = 0, moved = 0;
  for (UINT y = 0; y < kH; ++y)
    for (UINT x = 0; x < kW; ++x) {
      if (!Near(Rgb(At(first, x, y)), stripes(static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFF, 24)) ++distorted;
      if (!Near(Rgb(At(later, x, y)), Rgb(At(first, x, y)), 24)) ++moved;
    }
  EXPECT_GT(distorted, static_cast<int>(kW * kH / 10));
  EXPECT_GT(moved, static_cast<int>(kW * kH / 20));
}

TEST_F(WaterPixels, BumpScrollsAlongTheFirstDirection) {
  // Only the first direction moves the bump here: the second one is switched off and the
  // effect time advances by exactly one turn of the bump transform between the frames.
  auto stripes = [](int, int y) { return (y / 4) % 2 ? 0xFFFFFFFFu : 0xFF000000u; };
  auto fx = std::make_unique<DS_WaterFX>();
  const scene_test::Bytes tga = scene_test::Tga(32, 32, [](int x, int y) {
    const double a = std::sin((x + y) * std::numbers::pi / 8.0);
    const auto r = static_cast<std::uint32_t>(127.5 + 127.5 * a);
    const auto g = static_cast<std::uint32_t>(127.5 - 127.5 * a);
    return 0xFF000080u | (r << 16) | (g << 8);
  });
  DocResource record(u"ripples.tga");
  record.SetData(tga.size(), tga.data());
  fx->bumpMap = manager_->AddImageResource(record);
  fx->bumpScale.Set(60);
  fx->direction2Factor.Set(0);
  // 0.2 s of the clock (the most one frame advances) is 2 pi / 4.5 of effect time.
  fx->speed.Set(69813);
  fx->speed.SetScale(0.0001f, 0.0f);
  MakeSlide(stripes, List(std::move(fx)));
  const auto first = Frame(0.0f);
  const auto later = Frame(0.2f);
  int moved = 0;
  for (UINT y = 0; y < kH; ++y)
    for (UINT x = 0; x < kW; ++x)
      if (!Near(Rgb(At(later, x, y)), Rgb(At(first, x, y)), 24)) ++moved;
  EXPECT_GT(moved, static_cast<int>(kW * kH / 20));
}

TEST_F(WaterPixels, NoMaskDrawsWhatAMaskLettingEverythingThroughDraws) {
  // Without a mask the effect takes its own technique; its pixels are those of both
  // techniques under a mask that is opaque everywhere, the first and later frames alike.
  auto stripes = [](int, int y) { return (y / 4) % 2 ? 0xFFFFFFFFu : 0xFF000000u; };
  auto ripples = [] {
    return scene_test::Tga(32, 32, [](int x, int y) {
      const double a = std::sin((x + y) * std::numbers::pi / 8.0);
      const auto r = static_cast<std::uint32_t>(127.5 + 127.5 * a);
      const auto g = static_cast<std::uint32_t>(127.5 - 127.5 * a);
      return 0xFF000080u | (r << 16) | (g << 8);
    });
  };
  auto frames = [&](bool mask, int sceneTexture) {
    auto fx = std::make_unique<DS_WaterFX>();
    const scene_test::Bytes tga = ripples();
    DocResource record(u"ripples.tga");
    record.SetData(tga.size(), tga.data());
    fx->bumpMap = manager_->AddImageResource(record);
    fx->bumpScale.Set(60);
    fx->useSceneTexture.Set(sceneTexture);
    if (mask) {
      IDirect3DTexture9* m = MakeTexture(8, 8, [](UINT, UINT) { return 0xFF000000u; });
      manager_->GuidTexture(fx->maskKey) = ComPtr<IDirect3DTexture9>(m);
    }
    MakeSlide(stripes, List(std::move(fx)));
    std::vector<std::vector<DWORD>> px;
    for (float t : {0.0f, 0.15f, 0.3f}) px.push_back(Frame(t));
    return px;
  };
  for (int sceneTexture : {0, 1}) {
    SCOPED_TRACE(sceneTexture);
    const auto unmasked = frames(false, sceneTexture);
    const auto masked = frames(true, sceneTexture);
    ASSERT_EQ(masked.size(), unmasked.size());
    for (std::size_t f = 0; f < masked.size(); ++f) {
      int differing = 0;
      for (UINT y = 0; y < kH; ++y)
        for (UINT x = 0; x < kW; ++x)
          if (!Near(Rgb(At(masked[f], x, y)), Rgb(At(unmasked[f], x, y)), 1)) ++differing;
      EXPECT_EQ(differing, 0) << "frame " << f;
    }
  }
}

TEST_F(WaterPixels, WritingKeepsTheBumpPictureForTheDocument) {
  auto fx = FlatWater(20);
  DS_IOF_W w;
  fx->Write(w);
  EXPECT_EQ(manager_->maps().imageRecords[fx->bumpMap.GetKey()].size(), 1u);
}

TEST_F(WaterPixels, MissingBumpPictureOrEffectDrawsCleanly) {
  struct Case {
    const char* name;
    FileKey bump, effect;
  };
  const Case cases[] = {
      {"no bump picture", FileKey{u"missing_bump.tga", 3}, FileKey{u"common_res.dll", 90}},
      {"no effect", FileKey{u"missing_bump.tga", 3}, FileKey{u"nowhere.dll", 4242}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fx = std::make_unique<DS_WaterFX>();
    fx->bumpMap.SetKeyRaw(c.bump);
    fx->effectFile.SetKeyRaw(c.effect);
    MakeSlide(kBands, List(std::move(fx)));
    // The default bump scale moves the picture by about a pixel at most.
    ExpectRow(BandRow(Frame(0.0f), 24, kW), kPlain);
  }
}

// A light whose effect draws may leave out the rows offered as unchanged, or not.
class RowsLight : public DS_2D_Light {
 public:
  bool ignoreRows = false;
  int offered = 0;  // draws offered rows
  void RenderVertexMeshFx(const DS_SimpleMesh<DX_V::PT>& mesh, ID3DXEffect* effect,
                          const TextureRowSpan* rows) override {
    if (rows) ++offered;
    DS_2D_Light::RenderVertexMeshFx(mesh, effect, ignoreRows ? nullptr : rows);
  }
};

TEST_F(WaterPixels, LimitedToTheRowsWhereTheMaskShowsTheWaterDrawsTheSamePixels) {
  // A mask clear but for a band of rows of varying alpha, over stripes under ripples.
  auto stripes = [](int x, int y) { return ((x / 3 + y / 4) % 2) ? 0xFFE0C0A0u : 0xFF203040u; };
  const scene_test::Bytes tga = scene_test::Tga(32, 32, [](int x, int y) {
    const double a = std::sin((x + 2 * y) * std::numbers::pi / 8.0);
    const auto r = static_cast<std::uint32_t>(127.5 + 127.5 * a);
    const auto g = static_cast<std::uint32_t>(127.5 - 127.5 * a);
    return 0xFF000080u | (r << 16) | (g << 8);
  });
  struct Case {
    const char* name;
    bool camera;  // zoomed 1.5 times and panned
    UINT bandTop, bandBottom;  // mask rows (of 16) that show
  };
  const Case cases[] = {
      {"still picture", false, 6, 10},
      {"zoomed and panned", true, 6, 10},
      {"band on the bottom edge", true, 12, 16},
      {"nothing shows", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DWORD> frames[2];
    for (int ignore = 0; ignore < 2; ++ignore) {
      auto fx = FlatWater(60);
      DocResource record(u"ripples.tga");
      record.SetData(tga.size(), tga.data());
      fx->bumpMap = manager_->AddImageResource(record);
      IDirect3DTexture9* m = MakeTexture(16, 16, [&c](UINT x, UINT y) {
        return y >= c.bandTop && y < c.bandBottom ? static_cast<DWORD>(40 + 13 * x) << 24 : 0x00FFFFFFu;
      });
      manager_->GuidTexture(fx->maskKey) = ComPtr<IDirect3DTexture9>(m);
      auto* light = new RowsLight;
      light->ignoreRows = ignore != 0;
      MakeSlide(stripes, List(std::move(fx)), light);
      if (c.camera) {
        light->camera.enabled.SetRaw(1);
        light->camera.zoom.SetRaw(150);
        light->camera.state.SetRaw(1);
        light->camera.fromX = light->camera.toX = 0.6f;
        light->camera.fromY = light->camera.toY = -0.4f;
        light->camera.endTime = 1e6f;
      }
      for (float t : {0.0f, 0.3f}) frames[ignore] = Frame(t);
      EXPECT_EQ(light->offered, 2);
    }
    int differ = 0;
    for (std::size_t i = 0; i < frames[0].size(); ++i) differ += frames[0][i] != frames[1][i];
    EXPECT_EQ(differ, 0);
    ASSERT_EQ(frames[0].size(), size_t{kW} * kH);
  }
}

}  // namespace
}  // namespace fxpixels
