// The ball's motion (the shared phase, still, scrolling either way, swaying) and its
// device objects across a device reset.
#include <vector>

#include "tests/slides/glassball/ball_fixture.h"

namespace balltest {
namespace {

TEST_F(BallTest, PhaseStepsByTimeAndSpeedAndFreezesWhileStill) {
  struct Step {
    int mode;
    unsigned speedRaw;
    float t;
    float phase;
    float sway;
  };
  // The first call only takes the time; speed raw 50 is scale 2.0; a still frame keeps
  // both phase and previous time, so the next moving frame takes all the time since the
  // last moving one.
  const std::vector<Step> steps = {
      {DS_GlassBallLight::kSway, 0, 10.0f, 0.0f, 1.0f},
      {DS_GlassBallLight::kSway, 0, 12.0f, 0.125f, 0.875f * 2 - 1},
      {DS_GlassBallLight::kStill, 0, 20.0f, 0.125f, 0.0f},
      {DS_GlassBallLight::kSway, 0, 22.0f, 0.75f, -0.5f},
      {DS_GlassBallLight::kSway, 50, 23.0f, 0.875f, -0.75f},
      {DS_GlassBallLight::kScrollLeft, 0, 31.0f, 1.375f, 0.0f},
  };
  for (const Step& s : steps) {
    light_->motionMode.SetRaw(s.mode);
    light_->speed.SetRaw(s.speedRaw);
    light_->Animate(s.t);
    EXPECT_FLOAT_EQ(DS_GlassBallLight::ballPhase, s.phase) << "t " << s.t;
    EXPECT_NEAR(light_->sway, s.sway, 1e-5f) << "t " << s.t;
  }
  // Another ball advances the same phase.
  DS_GlassBallLight other;
  other.motionMode.SetRaw(DS_GlassBallLight::kSway);
  other.Animate(33.0f);
  EXPECT_FLOAT_EQ(DS_GlassBallLight::ballPhase, 1.5f);
}

TEST_F(BallTest, ScrollingShiftsTheSceneInsideTheBallEitherWay) {
  // After a quarter phase, mode 1 moves the scene an eighth of the width to the left and
  // mode 2 an eighth to the right; the two copies tile the target without a gap.
  struct Case {
    int mode;
    DWORD leftOfCentre, rightOfCentre;  // at (60, 30) and (68, 30)
  };
  const std::vector<Case> cases = {{DS_GlassBallLight::kStill, kTopLeft, kTopRight},
                                   {DS_GlassBallLight::kScrollLeft, kTopRight, kTopRight},
                                   {DS_GlassBallLight::kScrollRight, kTopLeft, kTopLeft}};
  Load();
  for (const Case& c : cases) {
    DS_GlassBallLight::ballPhase = 0;
    DS_GlassBallLight::ballTimeStarted = false;
    light_->motionMode.SetRaw(c.mode);
    Frame(0.0f);
    const auto px = Frame(4.0f);  // 4 s x 1.0 x 0.0625 = phase 0.25
    EXPECT_TRUE(Near(Rgb(At(px, 60, 30)), c.leftOfCentre, 8)) << "mode " << c.mode << ": " << std::hex << At(px, 60, 30);
    EXPECT_TRUE(Near(Rgb(At(px, 68, 30)), c.rightOfCentre, 8)) << "mode " << c.mode << ": " << std::hex << At(px, 68, 30);
    for (UINT y = 20; y < 76; y += 4)
      for (UINT x = 30; x < 98; x += 2) ASSERT_FALSE(Near(Rgb(At(px, x, y)), 0x000000, 8)) << x << "," << y;
  }
}

TEST_F(BallTest, SurvivesADeviceReset) {
  Load();
  light_->motionMode.SetRaw(DS_GlassBallLight::kScrollLeft);
  Frame(0.0f);
  Frame(1.0f);
  ASSERT_NE(light_->scrollQuadA.texture, nullptr);

  light_->OnDeviceLost();
  EXPECT_EQ(light_->scrollQuadA.texture, nullptr);
  EXPECT_EQ(light_->scrollQuadB.texture, nullptr);
  ASSERT_EQ(ResetWindowed(), D3D_OK) << "a default-pool object is still held";

  // The managed textures and buffers are still there: activated again, the ball draws
  // as before.
  light_->Activate();
  light_->motionMode.SetRaw(DS_GlassBallLight::kStill);
  const auto px = Frame(2.0f);
  EXPECT_TRUE(Near(Rgb(At(px, 40, 30)), kTopLeft, 8)) << std::hex << At(px, 40, 30);
  EXPECT_TRUE(Near(Rgb(At(px, 88, 66)), kBottomRight, 8)) << std::hex << At(px, 88, 66);
  EXPECT_TRUE(Near(Rgb(At(px, 2, 48)), 0x7F007F, 10)) << std::hex << At(px, 2, 48);
}

}  // namespace
}  // namespace balltest

namespace balltest {
namespace {

TEST_F(BallTest, PushedViewIsPoppedBackToTheViewAndPlacementBefore) {
  Load();
  light_->motionMode.SetRaw(DS_GlassBallLight::kStill);
  const auto before = Frame();
  // While the objects draw into the scene target, an object pushes its own 32 x 24 view.
  light_->BeginSceneTarget();
  const int mode = mapping_.mode;
  RenderTargetPair pair;
  pair.width = 32;
  pair.height = 24;
  light_->PushViewSize(pair, kPicStretch);
  EXPECT_TRUE(light_->viewPushed);
  EXPECT_EQ(light_->viewWidth, 32);
  light_->PopViewSize();
  EXPECT_FALSE(light_->viewPushed);
  EXPECT_EQ(light_->viewWidth, 128);
  EXPECT_EQ(light_->viewHeight, 96);
  EXPECT_EQ(mapping_.mode, mode);
  EXPECT_EQ(mapping_.pictureWidth, 128u);
  EXPECT_FLOAT_EQ(metrics_.scaleX, 1.0f);
  light_->EndSceneTarget(false);
  // The next frame is drawn as the one before.
  const auto after = Frame();
  for (auto [x, y] : {std::pair{40u, 30u}, {88u, 66u}, {2u, 48u}, {20u, 8u}})
    EXPECT_TRUE(Near(At(after, x, y), At(before, x, y), 2)) << x << "," << y;
}

}  // namespace
}  // namespace balltest
