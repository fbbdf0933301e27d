// The embedded default scene played through the driver: pictures, camera motion and the
// fades between slides. SW_FRAMES_DIR keeps the frames looked at as PNG files.
#include <gtest/gtest.h>

#include <cstdint>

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
  ASSERT_EQ(scene_.slideShow->slides.size(), 4u);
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

}  // namespace
