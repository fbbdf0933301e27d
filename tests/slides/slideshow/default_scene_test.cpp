// The embedded default scene played through the driver: pictures, camera motion and the
// fades between slides. SW_FRAMES_DIR keeps the frames looked at as PNG files.
#include <gtest/gtest.h>

#include <cstdint>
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
#include "objects/screenfx/DS_WaterFX.h"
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

class DefaultScene : public scene_test::SceneDriver<kW, kH> {};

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

}  // namespace
