// The lake on real pixels, drawn through its slide: the mirrored band below the horizon,
// the tint and haze, the water moving with a bump map, a device reset; and the bump map
// saved with the document.
#include <gtest/gtest.h>

#include <cmath>

#include "document/DS_DocResManager.h"
#include "tests/render/resources/resource_fixture.h"
#include "tests/slides/lake/lake_fixture.h"

namespace laketest {
namespace {

struct MirrorCase {
  unsigned horizonRaw;
  UINT horizonY;      // first row of the lake (64: no lake)
  float mirrorSum;    // a lake row y shows picture row mirrorSum - y
};

TEST_F(LakeScene, BelowTheHorizonThePictureAboveItIsMirrored) {
  const std::vector<MirrorCase> cases = {
      {25, 40, 80},   // the default: the bottom 37.5 % mirror rows 16 to 40
      {0, 32, 64},    // the bottom half mirrors the top half
      {100, 64, 0},   // no lake
      {150, 64, 0},   // beyond the document's range: no lake either
  };
  for (const MirrorCase& c : cases) {
    LoadLake(RowRamp(), [&](FakeLake2D& lake) {
      lake.horizon.SetRaw(c.horizonRaw);
      lake.lakeOpacity.SetRaw(0);  // no tint and no haze: the reflection alone
    });
    const auto px = Frame(10.0f);
    for (UINT y = 0; y < kH; ++y) {
      if (y + 1 == c.horizonY || y == c.horizonY) continue;  // the line itself is filtered
      const float row = y < c.horizonY ? static_cast<float>(y) + 0.5f : c.mirrorSum - static_cast<float>(y) - 0.5f;
      for (UINT x : {3u, 40u}) {
        const DWORD p = At(px, x, y);
        EXPECT_NEAR(Channel(p, 16), 4.0f * row, 8.0f)
            << "horizon raw " << c.horizonRaw << " at " << x << "," << y << ": " << std::hex << p;
        EXPECT_NEAR(Channel(p, 0), 0x40, 3) << "horizon raw " << c.horizonRaw << " at " << x << "," << y;
      }
    }
  }
}

struct TintCase {
  const char* name;
  unsigned long colour;  // red in the low byte
  unsigned opacityRaw, fadeRaw;
  DWORD tint;            // the colour on screen
};

TEST_F(LakeScene, TintFadesTowardsTheHorizonAndHazeRisesAboveIt) {
  const std::vector<TintCase> cases = {
      {"default", 0x408000, 31, 58, 0x008040},
      {"opaque red", 0x0000FF, 125, 0, 0xFF0000},
  };
  constexpr DWORD kGrey = 0x808080;
  for (const TintCase& c : cases) {
    LoadLake(scene_test::SolidTga(64, 64, 0xFF000000u | kGrey), [&](FakeLake2D& lake) {
      lake.lakeColour.SetRaw(c.colour);
      lake.lakeOpacity.SetRaw(c.opacityRaw);
      lake.fade.SetRaw(c.fadeRaw);
    });
    const float a = std::min(1.0f, 0.008f * static_cast<float>(c.opacityRaw));
    const float b = a * (1.0f - 0.01f * static_cast<float>(c.fadeRaw));
    // Tint alpha by row: a at the bottom (y 64), b at the horizon (y 40), and the haze
    // from b at the horizon to 0 seven rows above it (pixel centres on whole coordinates).
    auto alpha = [&](UINT y) {
      const float m = static_cast<float>(y);
      if (m >= 40) return b + (a - b) * (m - 40) / 24;
      if (m >= 33) return b * (m - 33) / 7;
      return 0.0f;
    };
    const auto px = Frame(10.0f);
    for (UINT y : {5u, 30u, 34u, 37u, 39u, 41u, 50u, 63u}) {
      DWORD expected = 0;
      for (int s = 0; s < 24; s += 8) {
        const float v = Channel(kGrey, s) + (Channel(c.tint, s) - Channel(kGrey, s)) * alpha(y);
        expected |= static_cast<DWORD>(std::lround(v)) << s;
      }
      EXPECT_TRUE(Near(Rgb(At(px, 20, y)), expected, 4))
          << c.name << " row " << y << ": " << std::hex << At(px, 20, y) << " expected " << expected;
    }
  }
}

TEST_F(LakeScene, TheDocumentsBumpMapMovesTheWaterOverTime) {
  LoadLake(Checker(), [&](FakeLake2D& lake) {
    lake.bumpTexture = ComPtr<IDirect3DTexture9>(NoiseTexture(dev_, 64, 64, D3DFMT_V8U8, 2));
    lake.lakeOpacity.SetRaw(0);
  });
  ASSERT_TRUE(Lake().bumpTexture) << "the bump map is read back from the document under the key";
  const auto first = Frame(10.0f);
  const auto second = Frame(10.2f);
  const auto third = Frame(10.4f);
  // Above the horizon nothing moves; the lake is rippled differently each frame.
  EXPECT_EQ(Differences(first, second, 0, 39), 0);
  EXPECT_GT(Differences(first, second, 41, 64), 64);
  EXPECT_GT(Differences(second, third, 41, 64), 64);
}

TEST_F(LakeScene, WithoutABumpMapTheMirrorStaysStill) {
  LoadLake(Checker(), [](FakeLake2D& lake) { lake.lakeOpacity.SetRaw(0); });
  EXPECT_FALSE(Lake().bumpTexture);
  const auto first = Frame(10.0f);
  EXPECT_EQ(Differences(first, Frame(10.3f), 0, 64), 0);
  // The lake is the plain mirror of the checker: row y shows row 79 - y (rows that sample
  // on a cell edge are left out).
  for (UINT y = 42; y < 64; ++y) {
    if ((80 - y) % 4 == 0) continue;
    for (UINT x = 2; x < 64; x += 4) {
      const DWORD cell = ((x / 4 + (79 - y) / 4) % 2) ? 0xFF0000 : 0x0000FF;
      EXPECT_TRUE(Near(Rgb(At(first, x, y)), cell, 8)) << x << "," << y << ": " << std::hex << At(first, x, y);
    }
  }
}

TEST_F(LakeScene, SecondLoadMakesTheBumpMapFromTheNoisePicture) {
  // The program's noise picture, installed for this test.
  restest::ProgramResources program;
  program.Add(FakeLake2D::kNoiseResourceId, restest::Tga(64, 64, [](int x, int y) {
    const std::uint32_t g = (x * 37 + y * 91 + (x * y) % 13 * 17) & 0xFF;
    return 0xFF000000u | g << 16 | g << 8 | g;
  }));
  LoadLake(Checker(), [](FakeLake2D& lake) { lake.lakeOpacity.SetRaw(0); });
  FakeLake2D& lake = Lake();
  ASSERT_FALSE(lake.bumpTexture);  // the first load makes none
  lake.LoadResources();
  ASSERT_TRUE(lake.bumpTexture);
  D3DSURFACE_DESC desc{};
  lake.bumpTexture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_V8U8);
  EXPECT_EQ(desc.Width, 64u);
  EXPECT_EQ(desc.Height, 64u);
  EXPECT_EQ(CurrentResourceManager->GuidTexture(lake.bumpKey).Get(), lake.bumpTexture.Get());
  const auto first = Frame(10.0f);
  EXPECT_GT(Differences(first, Frame(10.2f), 41, 64), 64);
}

TEST_F(LakeScene, ReflectionCopySizeFollowsTheExponent) {
  for (int exponent : {1, 2}) {
    LoadLake(Checker(), [&](FakeLake2D& lake) { lake.reflectionSizeExp.SetRaw(exponent); });
    D3DSURFACE_DESC desc{};
    ASSERT_TRUE(Lake().reflectionSource.picture.texture);
    Lake().reflectionSource.picture.texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 128u << exponent);
    EXPECT_EQ(desc.Height, 128u << exponent);
  }
}

// Level 0 of a lockable texture, row by row.
std::vector<BYTE> Level0(IDirect3DTexture9* t) {
  std::vector<BYTE> bytes;
  D3DSURFACE_DESC desc{};
  D3DLOCKED_RECT lr{};
  if (!t || FAILED(t->GetLevelDesc(0, &desc)) || FAILED(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY)))
    return bytes;
  const UINT row = desc.Width * 4;
  for (UINT y = 0; y < desc.Height; ++y) {
    const BYTE* p = static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch;
    bytes.insert(bytes.end(), p, p + row);
  }
  t->UnlockRect(0);
  return bytes;
}

TEST_F(LakeScene, LoadingMakesTheSquareReflectionCopyOnceFromThePicture) {
  for (int exponent : {0, 1}) {
    LoadLake(RowRamp(), [&](FakeLake2D& lake) { lake.reflectionSizeExp.SetRaw(exponent); });
    FakeLake2D& lake = Lake();
    // The copy holds the picture as a fresh square copy of it does.
    ImageQuad2D fresh;
    ASSERT_EQ(CopyToSquareTexture(exponent, fresh, lake.imageQuad.textureInfo.texture.Get()), D3D_OK);
    const std::vector<BYTE> expected = Level0(fresh.picture.texture.Get());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Level0(lake.reflectionSource.picture.texture.Get()), expected) << "exponent " << exponent;
    // Loading the lake's resources makes no texture beyond those of the plain light and
    // of a picture reload (the picture and its one square copy).
    lake.firstLoad = true;  // the bump map made on later loads is left out
    std::uint64_t before = gl_->stats().textures;
    lake.DS_2D_Light::LoadResources();
    lake.ReloadImage();
    const std::uint64_t parts = gl_->stats().textures - before;
    lake.firstLoad = true;
    before = gl_->stats().textures;
    lake.LoadResources();
    EXPECT_EQ(gl_->stats().textures - before, parts) << "exponent " << exponent;
    EXPECT_EQ(Level0(lake.reflectionSource.picture.texture.Get()), expected) << "exponent " << exponent;
  }
}

TEST_F(LakeScene, DeviceResetRestoresTheSameLake) {
  LoadLake(Checker(), [&](FakeLake2D& lake) {
    lake.bumpTexture = ComPtr<IDirect3DTexture9>(NoiseTexture(dev_, 64, 64, D3DFMT_V8U8, 2));
  });
  const auto before = Frame(10.0f);
  scene_.slideShow->InvalidateDeviceResources();
  ASSERT_EQ(ResetWindowed(), D3D_OK) << "no default-pool object may outlive the reset";
  scene_.slideShow->RestoreDeviceResources();
  EXPECT_EQ(Differences(before, Frame(10.0f), 0, 64, 2), 0);
}

TEST_F(LakeScene, SavingKeepsTheBumpMapUnderTheKey) {
  LoadLake(Checker(), [&](FakeLake2D& lake) {
    lake.bumpTexture = ComPtr<IDirect3DTexture9>(NoiseTexture(dev_, 16, 16, D3DFMT_V8U8, 2));
  });
  FakeLake2D& lake = Lake();
  DS_DocResManager& manager = *CurrentResourceManager;
  IDirect3DTexture9* fromDocument = manager.GuidTexture(lake.bumpKey).Get();
  ASSERT_NE(fromDocument, nullptr);

  // A light without a texture of its own (resources not loaded) leaves the document's.
  lake.bumpTexture = nullptr;
  DS_IOF_W first;
  lake.Write(first);
  EXPECT_EQ(manager.GuidTexture(lake.bumpKey).Get(), fromDocument);
  ASSERT_EQ(manager.maps().guidBlobs.count(lake.bumpKey), 1u);
  EXPECT_FALSE(manager.maps().guidBlobs[lake.bumpKey].data.empty());

  // A light with one hands it over, and the blob is made from it.
  lake.bumpTexture = ComPtr<IDirect3DTexture9>(NoiseTexture(dev_, 8, 8, D3DFMT_V8U8, 2));
  const std::size_t before = manager.maps().guidBlobs[lake.bumpKey].data.size();
  DS_IOF_W second;
  lake.Write(second);
  EXPECT_EQ(manager.GuidTexture(lake.bumpKey).Get(), lake.bumpTexture.Get());
  EXPECT_LT(manager.maps().guidBlobs[lake.bumpKey].data.size(), before);  // 8 x 8, not 16 x 16
}

}  // namespace
}  // namespace laketest
