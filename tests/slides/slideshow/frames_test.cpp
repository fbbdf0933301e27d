#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "tests/slides/slideshow/scene_driver.h"

namespace {

using render_test::Channel;
using render_test::Near;
using render_test::Rgb;
using scene_test::SlidePlan;
using scene_test::SolidTga;

class TwoSlideFrames : public scene_test::SceneDriver<64, 48> {
 protected:
  void SetUp() override {
    SceneDriver::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // A 2:1 red picture and a 4:3 blue one; each slide fades in 1 s, holds 2 s, fades out 2 s.
    Load(Compose({SlidePlan{u"red.tga", SolidTga(32, 16, 0xFFFF0000), 1, 2, 2},
                  SlidePlan{u"blue.tga", SolidTga(8, 6, 0xFF0000FF), 1, 2, 2}}),
         /*Fit*/ 1);
  }
};

TEST_F(TwoSlideFrames, FadesThroughBlackBetweenSlides) {
  // The first slide shows at once, placed with black bars above and below.
  auto px = Frame(10.0f);
  EXPECT_TRUE(Near(Rgb(At(px, 32, 24)), 0xFF0000)) << std::hex << At(px, 32, 24);
  EXPECT_TRUE(Near(Rgb(At(px, 32, 9)), 0xFF0000));
  EXPECT_EQ(Rgb(At(px, 32, 2)), 0u);
  EXPECT_EQ(Rgb(At(px, 32, 45)), 0u);

  // Half way through the fade-out the picture is darkened by half.
  px = Frame(13.0f);
  EXPECT_NEAR(Channel(At(px, 32, 24), 16), 128, 3);
  EXPECT_EQ(Channel(At(px, 32, 24), 0), 0);

  // Fully dark at the end, and the frame after the switch is black.
  EXPECT_EQ(Rgb(Frame(14.0f)[24 * 64 + 32]), 0u);
  px = Frame(14.1f);
  EXPECT_EQ(scene_.slideShow->schedule().current(), 1u);
  EXPECT_EQ(Rgb(At(px, 32, 24)), 0u);

  // The second slide fills the view (same aspect) and clears over its fade-in.
  px = Frame(14.6f);
  EXPECT_NEAR(Channel(At(px, 32, 24), 0), 128, 3);
  px = Frame(15.2f);
  EXPECT_TRUE(Near(Rgb(At(px, 1, 1)), 0x0000FF));
  EXPECT_TRUE(Near(Rgb(At(px, 62, 46)), 0x0000FF));
}

TEST_F(TwoSlideFrames, DeviceLossKeepsTheShowDrawing) {
  Frame(10.0f);
  scene_.slideShow->InvalidateDeviceResources();
  scene_.slideShow->RestoreDeviceResources();
  auto px = Frame(10.5f);
  EXPECT_TRUE(Near(Rgb(At(px, 32, 24)), 0xFF0000));
}

TEST_F(TwoSlideFrames, FileBytesReleasedAfterLoadKeepTheShowDrawingThroughAReset) {
  const auto before = Frame(10.0f);
  const std::size_t held = scene_.manager->HeldFileBytes();
  scene_.manager->ReleaseFileBytes();
  ASSERT_GT(held, 0u);
  EXPECT_EQ(scene_.manager->HeldFileBytes(), 0u);
  EXPECT_EQ(Frame(10.5f), before);

  scene_.slideShow->InvalidateDeviceResources();
  ASSERT_EQ(ResetWindowed(), D3D_OK);
  scene_.slideShow->RestoreDeviceResources();
  EXPECT_EQ(Frame(11.0f), before);
  // The second slide's picture was made at load too.
  Frame(14.1f);
  const auto px = Frame(15.2f);
  EXPECT_TRUE(Near(Rgb(At(px, 32, 24)), 0x0000FF));
}

TEST_F(TwoSlideFrames, OnlyTheShownSlideHoldsSceneTargetsWhichPassFromSlideToSlide) {
  const auto& slides = scene_.slideShow->slides;
  const RenderTargetPair& first = slides[0]->light->sceneTargets;
  const RenderTargetPair& second = slides[1]->light->sceneTargets;
  const auto holds = [](const RenderTargetPair& p) { return p.targets[0] || p.targets[1] || p.current; };
  Frame(10.0f);
  IDirect3DTexture9* const made[2] = {first.targets[0], first.targets[1]};
  ASSERT_NE(made[0], nullptr);
  ASSERT_NE(made[1], nullptr);
  EXPECT_FALSE(holds(second));

  // Each switch hands the same two targets on: none is made or let go.
  Frame(14.1f);
  EXPECT_FALSE(holds(first));
  EXPECT_EQ(second.targets[0], made[0]);
  EXPECT_EQ(second.targets[1], made[1]);
  Frame(19.2f);
  EXPECT_EQ(scene_.slideShow->schedule().current(), 0u);
  EXPECT_FALSE(holds(second));
  EXPECT_EQ(first.targets[0], made[0]);
  EXPECT_EQ(first.targets[1], made[1]);

  // Device loss: no slide keeps any; the shown one gets new ones, which pass on again.
  scene_.slideShow->InvalidateDeviceResources();
  EXPECT_FALSE(holds(first));
  EXPECT_FALSE(holds(second));
  scene_.slideShow->RestoreDeviceResources();
  EXPECT_TRUE(holds(first));
  EXPECT_FALSE(holds(second));
  Frame(24.3f);
  EXPECT_EQ(scene_.slideShow->schedule().current(), 1u);
  EXPECT_FALSE(holds(first));
  EXPECT_TRUE(holds(second));
  auto px = Frame(26.0f);
  EXPECT_TRUE(Near(Rgb(At(px, 32, 24)), 0x0000FF));
}

}  // namespace

namespace {

class CameraFrames : public scene_test::SceneDriver<64, 48> {};

TEST_F(CameraFrames, WanderingCameraMovesThePicture) {
  // A horizontal ramp: the red channel tells which column of the picture is shown.
  SlidePlan plan{u"ramp.tga", scene_test::Tga(256, 192, [](int x, int) { return 0xFF000000u | (x << 16); }), 1,
                 100, 1, true};
  Load(Compose({plan}), /*Stretch*/ 0);
  // The camera's clock advances at most 0.2 s a frame, so the show runs at 10 frames a
  // second and one frame a second is looked at.
  std::vector<int> reds;
  for (int frame = 0; frame < 100; ++frame) {
    const float t = 10.0f + 0.1f * static_cast<float>(frame);
    if (frame % 10 == 0)
      reds.push_back(Channel(Frame(t)[24 * 64 + 32], 16));
    else
      scene_.slideShow->Update(t);
  }
  EXPECT_NE(std::adjacent_find(reds.begin(), reds.end(), std::not_equal_to<>()), reds.end())
      << "the view stayed on the same column";
  for (int red : reds) EXPECT_GT(red, 0);  // the picture still covers the middle
}

}  // namespace
