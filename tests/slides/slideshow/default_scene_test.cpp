// The embedded default scene played through the driver: pictures, camera motion and the
// fades between slides. SW_FRAMES_DIR keeps the frames looked at as PNG files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <typeinfo>

#include "objects/models/DS_3D_in_2D_array_Constructor.h"
#include "objects/particles/DS_BirdConstructor.h"
#include "objects/models/DS_ButterflyConstructor.h"
#include "objects/models/DS_ClockConstructor.h"
#include "objects/particles/DS_FogConstructor.h"
#include "objects/particles/DS_GodRayConstructor.h"
#include "objects/particles/DS_RainConstructor.h"
#include "objects/particles/DS_SparkleConstructor.h"
#include "objects/screenfx/DS_BrushObj.h"
#include "objects/screenfx/DS_WaterFX.h"
#include "platform/win32/text.h"
#include "slides/DS_FlameLight.h"
#include "slides/DS_GlassBallLight.h"
#include "slides/DS_MatrixCodeLight.h"
#include "slides/DS_WaterRingLight.h"
#include "slides/FakeLake2D.h"
#include "sound/DS_Sound.h"
#include "sound/DS_WAV_Constructor.h"
#include "tests/slides/slideshow/scene_driver.h"

namespace {

using render_test::Channel;

constexpr UINT kW = 160, kH = 90;

// Mean of red + green + blue over the frame.
double Brightness(const std::vector<DWORD>& px) {
  double sum = 0;
  for (DWORD c : px) sum += Channel(c, 16) + Channel(c, 8) + Channel(c, 0);
  return sum / static_cast<double>(px.size());
}

double Difference(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (int s : {0, 8, 16}) sum += std::abs(Channel(a[i], s) - Channel(b[i], s));
  return sum / static_cast<double>(a.size());
}

class DefaultScene : public scene_test::SceneDriver<kW, kH> {
 protected:
  // The first slide whose light is an L.
  template <class L>
  L* FindLight(DS_SlideContainer** slideOut = nullptr) {
    for (const auto& slide : scene_.slideShow->slides)
      if (auto* light = dynamic_cast<L*>(slide->light.get())) {
        if (slideOut) *slideOut = slide.get();
        return light;
      }
    return nullptr;
  }
  // Level 0 of a 32-bit texture as 0xAARRGGBB values; empty when it cannot be read.
  static std::vector<DWORD> Pixels(IDirect3DTexture9* texture, UINT& w, UINT& h) {
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    if (!texture || FAILED(texture->GetLevelDesc(0, &desc)) || desc.Format != D3DFMT_A8R8G8B8 ||
        FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
      return {};
    w = desc.Width;
    h = desc.Height;
    std::vector<DWORD> px(std::size_t{w} * h);
    for (UINT y = 0; y < h; ++y)
      std::memcpy(&px[std::size_t{y} * w], static_cast<const BYTE*>(locked.pBits) + std::size_t{y} * locked.Pitch, 4 * w);
    texture->UnlockRect(0);
    return px;
  }
  // The slide's background picture.
  static std::vector<DWORD> Picture(DS_2D_Light& light, UINT& w, UINT& h) {
    return Pixels(light.imageQuad.textureInfo.texture.Get(), w, h);
  }
};

// The shore line of a painted lake or sea: the row about which the picture mirrors itself.
// It is found as the row where the band of a tenth of the height below it follows, pixel for
// pixel, the band above it turned upside down most closely (the correlation of their
// brightness), searched in the lower two thirds.
int ShoreRow(const std::vector<DWORD>& px, UINT w, UINT h) {
  const auto brightness = [&](UINT x, UINT y) {
    const DWORD c = px[std::size_t{y} * w + x];
    return static_cast<double>(Channel(c, 16) + Channel(c, 8) + Channel(c, 0));
  };
  const int band = static_cast<int>(h / 10);
  const UINT stepX = std::max(1u, w / 256);
  int best = -1;
  double bestScore = -2;
  for (int a = static_cast<int>(h / 3); a + band < static_cast<int>(h); ++a) {
    double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (int k = 0; k < band; k += 2)
      for (UINT x = 0; x < w; x += stepX) {
        const double up = brightness(x, static_cast<UINT>(a - 1 - k)), down = brightness(x, static_cast<UINT>(a + k));
        n += 1;
        sa += up;
        sb += down;
        saa += up * up;
        sbb += down * down;
        sab += up * down;
      }
    const double cov = sab - sa * sb / n, va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    const double score = cov / std::sqrt(va * vb + 1e-12);
    if (score > bestScore) {
      bestScore = score;
      best = a;
    }
  }
  return best;
}

TEST_F(DefaultScene, ShowsMovingPicturesAndFadesThroughBlack) {
#ifndef SW_DEFAULT_SCENE
  GTEST_SKIP() << "no default scene in this build";
#else
  ASSERT_TRUE(LoadFile(SW_DEFAULT_SCENE, /*Fill*/ 2));
  ASSERT_EQ(scene_.slideShow->slides.size(), 8u);
  // Each slide: fade-in 2 s, hold 14 s, fade-out 2 s. The first slide starts its fade-in
  // early (at t = -2), so it shows clear at t = 0, darkens from 14 s and ends past 16 s.
  // The show runs at 10 frames a second (the camera's clock steps at most 0.2 s a frame).
  std::vector<std::vector<DWORD>> kept;
  const int keep[] = {0, 50, 100, 120, 150, 160, 161, 171, 185};
  std::size_t next = 0;
  for (int frame = 0; frame <= 185; ++frame) {
    const float t = 0.1f * static_cast<float>(frame);
    if (next < std::size(keep) && frame == keep[next]) {
      kept.push_back(Frame(t));
      ++next;
    } else {
      scene_.slideShow->Update(t);
    }
  }
  EXPECT_GT(Brightness(kept[0]), 60.0) << "the first landscape shows at once";
  EXPECT_GT(Difference(kept[0], kept[2]), 1.0) << "the camera moves the first picture";
  const double half = Brightness(kept[4]) / Brightness(kept[3]);
  EXPECT_GT(half, 0.35) << "half way through the fade-out";
  EXPECT_LT(half, 0.65) << "half way through the fade-out";
  EXPECT_LT(Brightness(kept[5]), 1.0) << "black at the end of the fade-out";
  EXPECT_LT(Brightness(kept[6]), 1.0) << "the frame after the switch is black";
  EXPECT_EQ(scene_.slideShow->schedule().current(), 1u);
  EXPECT_GT(Brightness(kept[7]), 0.25 * Brightness(kept[8])) << "the second landscape is fading in";
  EXPECT_LT(Brightness(kept[7]), 0.75 * Brightness(kept[8])) << "the second landscape is fading in";
  EXPECT_GT(Brightness(kept[8]), 30.0) << "the second landscape shows clear";
  EXPECT_GT(Difference(kept[8], kept[3]), 10.0) << "a different picture";
#endif
}

// Every slide of the scene is built with the light, objects and sounds it names, and each
// draws a picture during its hold: neither black nor one flat colour.
TEST_F(DefaultScene, EverySlideHasItsLightObjectsAndSoundsAndDraws) {
#ifndef SW_DEFAULT_SCENE
  GTEST_SKIP() << "no default scene in this build";
#else
  ASSERT_TRUE(LoadFile(SW_DEFAULT_SCENE, /*Fill*/ 2));
  struct Expected {
    const std::type_info& light;
    std::vector<const std::type_info*> objects;  // descriptions of the drawn objects, in order
    std::size_t sounds;
  };
  const Expected expected[] = {
      {typeid(DS_2D_Light), {&typeid(DS_3D_in_2D_array_Constructor), &typeid(DS_ButterflyConstructor)}, 1},
      {typeid(DS_2D_Light),
       {&typeid(DS_GodRayConstructor), &typeid(DS_FogConstructor), &typeid(DS_SparkleConstructor)},
       1},
      {typeid(DS_WaterRingLight), {&typeid(DS_BirdConstructor)}, 1},
      {typeid(FakeLake2D), {&typeid(DS_SparkleConstructor)}, 0},
      {typeid(DS_GlassBallLight), {&typeid(DS_ClockConstructor)}, 1},
      {typeid(DS_MatrixCodeLight), {}, 1},
      {typeid(DS_FlameLight), {&typeid(DS_SparkleConstructor)}, 0},
      {typeid(DS_2D_Light), {&typeid(DS_RainConstructor), &typeid(DS_WaterFX)}, 1},
  };
  const auto& slides = scene_.slideShow->slides;
  ASSERT_EQ(slides.size(), std::size(expected));
  for (std::size_t i = 0; i < slides.size(); ++i) {
    const DS_SlideContainer& slide = *slides[i];
    const Expected& e = expected[i];
    EXPECT_EQ(typeid(*slide.light), e.light) << "slide " << i;
    ASSERT_EQ(slide.objects.size(), e.objects.size()) << "slide " << i;
    for (std::size_t k = 0; k < e.objects.size(); ++k) {
      ASSERT_NE(slide.objects[k]->description, nullptr) << "slide " << i << " object " << k;
      EXPECT_EQ(typeid(*slide.objects[k]->description), *e.objects[k]) << "slide " << i << " object " << k;
    }
    ASSERT_EQ(slide.soundObjects.size(), e.sounds) << "slide " << i;
    for (const auto& sound : slide.soundObjects)
      EXPECT_NE(dynamic_cast<DS_Sound*>(sound.get()), nullptr) << "slide " << i;
  }

  // 18 s a slide; a frame 8 s into each, the show stepped 0.2 s at a time up to it.
  for (std::size_t i = 0; i < slides.size(); ++i) {
    const float at = 18.0f * static_cast<float>(i) + 8.0f;
    for (float t = at - 18.0f < 0 ? 0.0f : at - 18.0f; t < at; t += 0.2f) scene_.slideShow->Update(t);
    const auto px = Frame(at);
    EXPECT_EQ(scene_.slideShow->schedule().current(), i);
    EXPECT_GT(Brightness(px), 40.0) << "slide " << i;
    double spread = 0;
    for (DWORD c : px) spread += std::abs(Channel(c, 8) - Channel(px[0], 8));
    EXPECT_GT(spread / static_cast<double>(px.size()), 3.0) << "slide " << i << " is one flat colour";
  }
#endif
}

// The lake light mirrors its picture about its horizon; on the dusk lake the painted water
// already mirrors the trees about the painted shore line, so the two axes must be one, or
// the reflection hangs below the shore and the dark band of the trees shows twice.
TEST_F(DefaultScene, LakeHorizonLiesOnThePaintedShoreline) {
#ifndef SW_DEFAULT_SCENE
  GTEST_SKIP() << "no default scene in this build";
#else
  ASSERT_TRUE(LoadFile(SW_DEFAULT_SCENE, /*Fill*/ 2));
  FakeLake2D* lake = FindLight<FakeLake2D>();
  ASSERT_NE(lake, nullptr);
  UINT w = 0, h = 0;
  const auto picture = Picture(*lake, w, h);
  ASSERT_FALSE(picture.empty());
  ASSERT_EQ(picture.size(), std::size_t{w} * h);
  const int shore = ShoreRow(picture, w, h);
  // The lake takes the fraction horizon of the height: its horizon line is at (1 - horizon) h.
  const double axis = (1.0 - lake->horizon.scaled()) * h;
  EXPECT_NEAR(axis, shore, 0.004 * h) << "painted shore line at row " << shore << " of " << h;
#endif
}

// The water effect of the rain slide takes a mask: it falls on the sea, below the painted
// shore line, and leaves the sky, the sun and the island as they are painted. The mask
// grows in a little below the shore, where the effect would otherwise draw the sky it
// shifts down across the shore line.
TEST_F(DefaultScene, WaterEffectFallsOnTheSeaOnly) {
#ifndef SW_DEFAULT_SCENE
  GTEST_SKIP() << "no default scene in this build";
#else
  ASSERT_TRUE(LoadFile(SW_DEFAULT_SCENE, /*Fill*/ 2));
  int effects = 0;
  for (const auto& slide : scene_.slideShow->slides)
    for (const auto& object : slide->objects) {
      auto* brush = dynamic_cast<DS_BrushObj*>(object.get());
      if (!brush || !dynamic_cast<DS_WaterFX*>(brush->fx)) continue;
      ++effects;
      UINT w = 0, h = 0;
      const auto picture = Picture(*slide->light, w, h);
      ASSERT_FALSE(picture.empty());
      ASSERT_EQ(picture.size(), std::size_t{w} * h);
      const double shore = static_cast<double>(ShoreRow(picture, w, h)) / h;
      IDirect3DTexture9* mask = brush->fx->GetMask().Get();
      ASSERT_NE(mask, nullptr) << "slide " << Utf16ToUtf8(slide->name.Get()) << ": the effect covers everything";
      D3DSURFACE_DESC desc{};
      const auto alpha = Pixels(mask, desc.Width, desc.Height);
      ASSERT_EQ(alpha.size(), std::size_t{desc.Width} * desc.Height);
      ASSERT_FALSE(alpha.empty());
      for (UINT y = 0; y < desc.Height; ++y) {
        const double v = (y + 0.5) / desc.Height;
        if (v > shore - 0.005 && v < shore + 0.1) continue;  // the edge, growing in below the shore
        // Clear or opaque to within 1 % (the picture loader's filter may round by a step).
        int lo = 255, hi = 0;
        for (UINT x = 0; x < desc.Width; ++x) {
          lo = std::min(lo, Channel(alpha[y * desc.Width + x], 24));
          hi = std::max(hi, Channel(alpha[y * desc.Width + x], 24));
        }
        if (v < shore)
          ASSERT_LE(hi, 2) << "mask row " << y << " of " << desc.Height << " lies above the shore line at " << shore;
        else
          ASSERT_GE(lo, 253) << "mask row " << y << " of " << desc.Height << " lies on the sea below " << shore;
      }
    }
  EXPECT_EQ(effects, 1);
#endif
}

// The ring light ripples the whole of its picture, so the picture it shows is open water
// throughout: no sun, sky or land. Water seen from above is blue or green before it is
// red; the sun's disc, the clouds and every hill or cliff of the landscapes are not.
TEST_F(DefaultScene, WaterRingsRippleOpenWaterOnly) {
#ifndef SW_DEFAULT_SCENE
  GTEST_SKIP() << "no default scene in this build";
#else
  ASSERT_TRUE(LoadFile(SW_DEFAULT_SCENE, /*Fill*/ 2));
  DS_WaterRingLight* rings = FindLight<DS_WaterRingLight>();
  ASSERT_NE(rings, nullptr);
  UINT w = 0, h = 0;
  const auto picture = Picture(*rings, w, h);
  ASSERT_FALSE(picture.empty());
  ASSERT_EQ(picture.size(), std::size_t{w} * h);
  int notWater = 0;
  for (UINT y = 0; y < h; y += 3)
    for (UINT x = 0; x < w; x += 3) {
      const DWORD c = picture[y * w + x];
      if (Channel(c, 0) <= Channel(c, 16)) ++notWater;
    }
  EXPECT_EQ(notWater, 0);
#endif
}

}  // namespace
