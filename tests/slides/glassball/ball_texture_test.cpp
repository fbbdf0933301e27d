// The textures the ball builds: the hemisphere's refraction map and the circular cut-out.
#include <cstdint>
#include <cstring>

#include "tests/slides/glassball/ball_fixture.h"

namespace balltest {
namespace {

class BallTextures : public BallTest {
 protected:
  // The 32-bit or 8-bit texels of level 0 (managed textures keep what was written).
  template <class T>
  std::vector<T> Texels(IDirect3DTexture9* t, UINT side) {
    std::vector<T> out(side * side);
    D3DLOCKED_RECT lr{};
    if (FAILED(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY))) return {};
    for (UINT y = 0; y < side; ++y) std::memcpy(&out[y * side], static_cast<BYTE*>(lr.pBits) + y * lr.Pitch, side * sizeof(T));
    t->UnlockRect(0);
    return out;
  }
};

TEST_F(BallTextures, RefractionMapIsTheHemispheresSlopes) {
  ASSERT_EQ(light_->BuildBumpTexture(), S_OK);
  D3DSURFACE_DESC desc{};
  light_->bumpTexture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_V16U16);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
  const auto t = Texels<std::uint32_t>(light_->bumpTexture.Get(), 256);
  ASSERT_EQ(t.size(), 256u * 256u);
  auto u = [&](int x, int y) { return static_cast<std::int16_t>(t[y * 256 + x] & 0xFFFF); };
  auto v = [&](int x, int y) { return static_cast<std::int16_t>(t[y * 256 + x] >> 16); };
  for (int y = 0; y < 256; ++y) EXPECT_EQ(t[y * 256 + 255], 0u) << "last column, row " << y;
  // Outside the hemisphere, with both neighbours outside too, nothing bends.
  for (int y = 0; y < 256; y += 5)
    for (int x = 0; x < 255; x += 3) {
      const int dx = x - 128, dy = y - 128;
      if (dx * dx + dy * dy > 131 * 131) {
        EXPECT_EQ(t[y * 256 + x], 0u) << x << "," << y;
      }
    }
  // The slope rises toward the centre on the left and falls on the right: the map is
  // antisymmetric about the centre line, and steepest at the rim (at most 25600).
  for (int k = 1; k < 127; k += 7) {
    EXPECT_EQ(u(128 - k, 128), -u(127 + k, 128)) << k;
    EXPECT_EQ(v(128, 128 - k), -v(128, 127 + k)) << k;
    EXPECT_LT(u(128 - k, 128), 0) << k;
  }
  EXPECT_LT(u(1, 128), -20000);
  EXPECT_GE(u(1, 128), -25600);
  EXPECT_EQ(u(128, 40), -u(127, 40));
}

TEST_F(BallTextures, CutOutIsOpaqueOutsideTheCircle) {
  ASSERT_EQ(light_->BuildMaskTexture(), S_OK);
  D3DSURFACE_DESC desc{};
  light_->maskTexture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_A8);
  EXPECT_EQ(desc.Width, 1024u);
  const auto a = Texels<BYTE>(light_->maskTexture.Get(), 1024);
  ASSERT_EQ(a.size(), 1024u * 1024u);
  auto at = [&](int x, int y) { return a[(y + 512) * 1024 + (x + 512)]; };
  struct Case {
    int x, y;
    BYTE alpha;
  };
  for (const Case& c : {Case{0, 0, 0}, {-512, -512, 255}, {508, 0, 0}, {509, 0, 255}, {0, -508, 0},
                        {0, -509, 255}, {359, 359, 0}, {360, 360, 255}, {511, 511, 255}})
    EXPECT_EQ(at(c.x, c.y), c.alpha) << c.x << "," << c.y;
}

TEST_F(BallTextures, WithoutADeviceNothingIsBuilt) {
  CurrentDevice = nullptr;
  EXPECT_EQ(light_->BuildBumpTexture(), E_FAIL);
  EXPECT_EQ(light_->BuildMaskTexture(), E_FAIL);
  EXPECT_EQ(light_->BuildGradientTexture(), E_FAIL);
  light_->LoadResources();  // ends early, leaving everything empty
  EXPECT_FALSE(light_->bumpTexture);
  EXPECT_EQ(light_->ballVertices.vertexBuffer, nullptr);
  light_->PostProcess();
  CurrentDevice = dev_;
}

}  // namespace
}  // namespace balltest
