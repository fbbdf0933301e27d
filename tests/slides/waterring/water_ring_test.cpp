// The water-ring light: its record, the surface settings it derives, the projection for
// wide and tall views, drops over time in the generator's order, and on real pixels the
// picture under calm water, rings spreading from a drop, soft glints under a zoomed
// camera, the finished scene refracted, objects drawn unlit, and a device reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/DocumentError.h"
#include "document/ResourceBuffer.h"
#include "tests/slides/waterring/water_fixture.h"
#include "tests/support/record_round_trip.h"

namespace watertest {
namespace {

using render_test::Channel;
using render_test::Near;
using render_test::Rgb;
using scene_test::SolidTga;
using scene_test::Tga;

TEST(WaterRingRecord, RoundTripAndVersionOne) {
  DS_WaterRingLight light;
  light.surfaceMode.SetRaw(1);
  light.waveSpeed.SetRaw(10);
  light.gridRowScale.SetRaw(20);
  light.gridDetail.SetRaw(30);
  light.dropDepth.SetRaw(40);
  light.waveDamping.SetRaw(60);
  light.refraction.SetRaw(70);
  light.dropRate.Set(120);
  light.specularLevel.Set(50);
  light.specularPower.Set(10);
  light.imageLink.SetKeyRaw(FileKey{u"lake.png", 3});
  DS_IOF_W out;
  light.Write(out);

  std::size_t left = 99;
  auto read = recordtest::ReadLightBack(out.bytes(), &left);
  auto* w = dynamic_cast<DS_WaterRingLight*>(read.get());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(w->surfaceMode.Get(), 1);
  EXPECT_EQ(w->waveSpeed.Get(), 10u);
  EXPECT_EQ(w->gridRowScale.Get(), 20u);
  EXPECT_EQ(w->gridDetail.Get(), 30u);
  EXPECT_EQ(w->dropDepth.Get(), 40u);
  EXPECT_EQ(w->waveDamping.Get(), 60u);
  EXPECT_EQ(w->refraction.Get(), 70u);
  // The scaled values follow the raw ones read.
  EXPECT_FLOAT_EQ(w->dropRate.scaled(), 2.0f);
  EXPECT_FLOAT_EQ(w->specularLevel.scaled(), 0.5f);
  EXPECT_FLOAT_EQ(w->specularPower.scaled(), 8.0f);
  EXPECT_EQ(w->imageLink.GetKey(), (FileKey{u"lake.png", 3}));
  DS_IOF_W again;
  w->Write(again);
  EXPECT_EQ(again.bytes(), out.bytes());

  // A record cut short anywhere is a document error, not a crash.
  recordtest::ExpectEveryCutIsADocumentError(out.bytes(), [&](const recordtest::Bytes& cut) { return recordtest::ReadLightBack(cut, &left); });

  // Version 1: only the mode before the base part; the rest keeps its defaults.
  DS_IOF_W v1;
  v1.WriteString(u"DS_WaterRingLight");
  v1.WriteInt(1);
  v1.WriteULong(1);
  v1.WriteString(u"DS_2D_Light");
  v1.WriteInt(1);
  auto old = recordtest::ReadLightBack(v1.bytes(), &left);
  auto* o = dynamic_cast<DS_WaterRingLight*>(old.get());
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(o->surfaceMode.Get(), 1);
  EXPECT_TRUE(o->NeedsSceneTexture());
  EXPECT_EQ(o->dropDepth.Get(), 50u);
  EXPECT_EQ(o->waveDamping.Get(), 50u);
  EXPECT_EQ(o->refraction.Get(), 20u);
  EXPECT_FLOAT_EQ(o->dropRate.scaled(), 0.5f);
  EXPECT_FLOAT_EQ(o->specularLevel.scaled(), 0.9f);
  EXPECT_FLOAT_EQ(o->specularPower.scaled(), 40.0f);
}

TEST(WaterRingSettings, DampingPiecesMeetAtFifty) {
  const std::pair<unsigned, float> table[] = {{0, 0.9f}, {25, 0.945f}, {49, 0.9882f},
                                              {50, 0.99f}, {75, 0.9945f}, {100, 0.999f}};
  for (const auto& [percent, damping] : table)
    EXPECT_NEAR(DS_WaterRingLight::DampingForPercent(percent), damping, 2e-6f) << percent;
}

using WaterRingTest = WaterTest<64, 48>;

// The picture's colour with at most a grey specular highlight added.
bool PictureWithHighlight(DWORD pixel, DWORD picture) {
  const int dr = Channel(pixel, 16) - Channel(picture, 16);
  const int dg = Channel(pixel, 8) - Channel(picture, 8);
  const int db = Channel(pixel, 0) - Channel(picture, 0);
  const int lo = std::min({dr, dg, db}), hi = std::max({dr, dg, db});
  return lo >= -2 && hi <= 40 && hi - lo <= 3;
}

TEST_F(WaterRingTest, LoadDerivesTheSurfaceFromPictureAndParameters) {
  light_->waveSpeed.SetRaw(50);
  light_->dropDepth.SetRaw(100);
  light_->refraction.SetRaw(40);
  light_->waveDamping.SetRaw(0);
  Load(SolidTga(64, 48, 0xFF808080));
  const RippleSurface& s = light_->surface;
  EXPECT_FLOAT_EQ(s.velocityScale, 2.0f);
  EXPECT_FLOAT_EQ(s.dropStrength, 0.8f);
  EXPECT_FLOAT_EQ(s.refractionDepth, 0.4f);
  EXPECT_FLOAT_EQ(s.damping, 0.9f);
  // 30 units high, 40 wide for a 4:3 picture; detail 1 gives 128 columns.
  EXPECT_FLOAT_EQ(s.surfaceWidth, 40.0f);
  EXPECT_FLOAT_EQ(s.surfaceHeight, 30.0f);
  EXPECT_EQ(s.GetColumns(), 128u);
  EXPECT_EQ(s.GetRows(), 96u);
  // The eye 120 above the surface.
  EXPECT_FLOAT_EQ(light_->eyeMatrix._42, 120.0f);
  D3DXMATRIX product = light_->eyeMatrix * light_->surfaceView;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR((&product._11)[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-5f);
}

TEST_F(WaterRingTest, ProjectionFixesTheSideThatFills) {
  Load(SolidTga(64, 48, 0xFF808080));
  struct Case {
    int w, h;
    float halfWidth, halfHeight;
  };
  const Case cases[] = {
      {128, 48, 40.0f, 15.0f},        // wide view: half-height 15
      {48, 64, 20.0f, 20.0f / 0.75f},  // tall view: half-width 15 / aspect
  };
  for (const Case& c : cases) {
    light_->SetViewSize(c.w, c.h);
    EXPECT_NEAR(light_->surfaceProjection._11, 1.0f / c.halfWidth, 1e-5f) << c.w << "x" << c.h;
    EXPECT_NEAR(light_->surfaceProjection._22, 1.0f / c.halfHeight, 1e-5f) << c.w << "x" << c.h;
    EXPECT_EQ(light_->savedViewWidth, c.w);
  }
  // A zero side keeps the projection.
  const D3DXMATRIX before = light_->surfaceProjection;
  light_->SetViewSize(0, 48);
  EXPECT_EQ(light_->surfaceProjection._11, before._11);
  EXPECT_EQ(light_->savedViewWidth, 0);
}

// The number of rand() calls since the generator's first state, found in its sequence;
// the generator is left where it was.
int DrawsSoFar() {
  const int next = ms_rand();
  ResetRandForTesting();
  for (int n = 0; n < 64; ++n) {
    if (ms_rand() != next) continue;
    ResetRandForTesting();
    for (int i = 0; i < n; ++i) ms_rand();
    return n;
  }
  return -1;
}

TEST_F(WaterRingTest, DropsFallAtTheRateAndTimeMayGoBack) {
  Load(SolidTga(64, 48, 0xFF808080));
  struct Step {
    float t;
    int drops;  // each drop draws a column and a row
  };
  // The default rate (raw 30) is one drop every 2 seconds.
  const Step steps[] = {{0.5f, 0}, {1.9f, 0}, {2.1f, 1}, {4.0f, 1}, {4.2f, 2},
                        {1.0f, 2} /* back in time */, {3.0f, 2}, {3.1f, 3}};
  ResetRandForTesting();
  for (const Step& s : steps) {
    light_->Animate(s.t);
    EXPECT_EQ(DrawsSoFar(), 2 * s.drops) << "t " << s.t;
  }

  // Raw 0: no drop however long one waits.
  light_->dropRate.Set(0);
  ResetRandForTesting();
  light_->Animate(1000.0f);
  EXPECT_EQ(DrawsSoFar(), 0);
}

TEST_F(WaterRingTest, CalmWaterShowsThePictureInBothModes) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    light_->surfaceMode.SetRaw(mode);
    light_->dropRate.Set(0);
    Load(SolidTga(64, 48, 0xFF3060C0));
    Calm();
    for (int frame = 0; frame < 2; ++frame) {  // the first frame after Activate too
      const auto px = Frame(0.1f * static_cast<float>(frame));
      for (UINT y = 2; y < 48; y += 5)
        for (UINT x = 2; x < 64; x += 5)
          EXPECT_TRUE(PictureWithHighlight(At(px, x, y), 0x3060C0))
              << "frame " << frame << " at " << x << "," << y << ": " << std::hex << At(px, x, y);
    }
  }
}

TEST_F(WaterRingTest, ObjectsDrawUnlitAndLightingStaysOn) {
  Load(SolidTga(64, 48, 0xFF000000));
  DS_SpriteArrayT<DX_V::PCT> sprite;
  sprite.CreateSprites(1);
  if (DX_V::PCT* v = sprite.Lock()) {
    const DWORD c = 0xFFFFC000;
    v[0] = {10, 30, 0, c, 0, 1};
    v[1] = {10, 10, 0, c, 0, 0};
    v[2] = {30, 30, 0, c, 1, 1};
    v[3] = {30, 10, 0, c, 1, 0};
    sprite.Unlock();
  }
  IDirect3DTexture9* white = MakeTexture(2, 2, [](UINT, UINT) { return 0xFFFFFFFFu; });
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  dev_->BeginScene();
  light_->RenderSpriteArray(SpriteArrayDraw{&sprite, white, nullptr, 0});
  dev_->EndScene();
  white->Release();
  const auto px = Read();
  EXPECT_TRUE(Near(Rgb(At(px, 20, 20)), 0xFFC000, 3)) << std::hex << At(px, 20, 20);
  DWORD lighting = 0;
  dev_->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));
}

TEST_F(WaterRingTest, DeviceResetRecreatesTheSurfaceBuffers) {
  light_->dropRate.Set(0);
  Load(SolidTga(64, 48, 0xFF3060C0));
  Calm();
  EXPECT_TRUE(PictureWithHighlight(At(Frame(0), 32, 24), 0x3060C0));

  light_->OnDeviceLost();
  EXPECT_EQ(light_->surface.GetVertexBuffer(), nullptr);
  EXPECT_EQ(light_->surface.GetIndexBuffer(), nullptr);
  ASSERT_EQ(ResetWindowed(), D3D_OK) << "a default-pool object outlived the loss";
  light_->Activate();
  ASSERT_NE(light_->surface.GetVertexBuffer(), nullptr);
  Calm();
  EXPECT_TRUE(PictureWithHighlight(At(Frame(0.1f), 32, 24), 0x3060C0));
}

// Rings on a larger target: a picture with a colour gradient shows every bend of the water.
using WaterRingRings = WaterTest<128, 96>;

TEST_F(WaterRingRings, RingsSpreadFromADrop) {
  light_->dropRate.Set(0);
  Load(Tga(64, 48, [](int x, int y) {
    return 0xFF000080u | static_cast<DWORD>(x * 4) << 16 | static_cast<DWORD>(y * 5) << 8;
  }));
  Calm();
  const auto calm = Frame(0);

  // The drop lands at column 41 mod 126 + 1 = 42 and row 18467 mod 94 + 1 = 44 of the
  // 128 x 96 grid, which covers the 128 x 96 target.
  ResetRandForTesting();
  light_->surface.AddRandomDrop();
  const float cx = 42.0f * 127.0f / 127.0f, cy = 44.0f * 95.0f / 95.0f;
  auto reach = [&](const std::vector<DWORD>& px, float* sum) {
    float farthest = 0;
    *sum = 0;
    for (UINT y = 0; y < kH; ++y)
      for (UINT x = 0; x < kW; ++x) {
        if (Near(At(px, x, y) & 0xFFFFFF, At(calm, x, y) & 0xFFFFFF, 8)) continue;
        const float d = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy);
        farthest = std::max(farthest, d);
        *sum += 1;
      }
    return farthest;
  };
  float changedEarly = 0, changedLate = 0;
  std::vector<DWORD> px;
  for (int f = 1; f <= 4; ++f) px = Frame(0.05f * static_cast<float>(f));
  const float early = reach(px, &changedEarly);
  for (int f = 5; f <= 30; ++f) px = Frame(0.05f * static_cast<float>(f));
  const float late = reach(px, &changedLate);
  EXPECT_GT(changedEarly, 0) << "the drop bends the picture";
  EXPECT_LT(early, 20.0f) << "at first only around the drop";
  EXPECT_GT(late, early + 10.0f) << "the rings spread";
}

// Glints of a zoomed picture: the slide camera's zoom stretches the surface's view.
using WaterRingGlints = WaterTest<160, 120>;

TEST_F(WaterRingGlints, HighlightsOnAZoomedPictureStaySoft) {
  // A shallow-sea picture under the camera's 115 % zoom, drops every 1.5 s, watched at
  // four frames a second through five drops. The light's highlight brightens the slopes
  // of the rings that face it; were it to clip the picture to white it would show as hard
  // white patches instead of glints.
  constexpr DWORD kSea = 0x70B8B0;
  light_->camera.enabled.SetRaw(1);
  light_->camera.zoom.Set(115);
  light_->camera.state.SetRaw(1);
  light_->dropRate.Set(40);
  Load(SolidTga(80, 60, 0xFF000000u | kSea));
  int mostWhite = 0, brightest = 0;
  for (int f = 1; f <= 32; ++f) {
    const auto px = Frame(0.25f * static_cast<float>(f));
    int white = 0;
    for (DWORD p : px) {
      const int lo = std::min({Channel(p, 16), Channel(p, 8), Channel(p, 0)});
      white += lo >= 240;
      brightest = std::max(brightest, Channel(p, 16) - Channel(kSea, 16));
    }
    mostWhite = std::max(mostWhite, white);
  }
  EXPECT_LE(mostWhite, static_cast<int>(kW * kH / 5000)) << "pixels clipped to white in one frame";
  EXPECT_GT(brightest, 20) << "the rings still catch the light";
}

}  // namespace
}  // namespace watertest
