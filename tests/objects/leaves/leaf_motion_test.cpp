// Leaf controllers and the leaf array without a device: the random draws at creation,
// drifting, the 0.2 s clamp, wrapping at every edge, turning, the pose, and the array's
// leaves.
#include <gtest/gtest.h>

#include <cmath>

#include "objects/models/DS_3D_in_2D_array.h"
#include "objects/models/DS_LeafFallAnim.h"
#include "platform/win32/crt.h"
#include "render/ViewMetrics.h"
#include "tests/support/rand_replay.h"
#include "tests/support/view_fixture.h"

namespace {

// The generator the scenes were authored against, replayed beside ours.
using Replay = sw_test::RandReplay;

class LeafMotion : public sw_test::ViewTest<100, 80> {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ResetRandForTesting();
    LeafAnimationTime = 0;
    params_.size.SetRaw(10);
  }

  // A leaf at (x, y) with its clock at 0.
  std::unique_ptr<DS_LeafFallAnim> LeafAt(float x, float y) {
    auto leaf = std::make_unique<DS_LeafFallAnim>(&params_);
    leaf->translation._41 = x;
    leaf->translation._42 = y;
    return leaf;
  }
  // One drift step at time t.
  void Step(DS_SreamAnim& leaf, float t) {
    LeafAnimationTime = t;
    leaf.DS_SreamAnim::Animate(&frame_);
  }

  LeafDriftParams params_;
  DS_Frame frame_;
};

TEST_F(LeafMotion, CreationDrawsInTheAuthoredOrder) {
  Replay g;
  DS_LeafFallAnim leaf(&params_);
  EXPECT_EQ(leaf.translation._41, g.Rnd() * 100.0f);
  EXPECT_EQ(leaf.translation._42, g.Rnd() * 80.0f);
  EXPECT_EQ(leaf.wander, g.Rnd() * 2.0f - 1.0f);
  EXPECT_EQ(leaf.speedFactor, g.Rnd() * 0.06f + 0.07f);
  for (const auto& t : leaf.tumble) {
    const float sign = g() % 2 == 0 ? 1.0f : -1.0f;
    EXPECT_EQ(t.rate, (g.Rnd() * 3.0f + 7.0f) * sign);
    EXPECT_EQ(t.angle, t.rate);
    EXPECT_GE(std::fabs(t.rate), 7.0f);
  }
  for (const auto& t : leaf.swing) {
    const float on = static_cast<float>(g() % 2);
    const float sign = g() % 2 == 0 ? 1.0f : -1.0f;
    EXPECT_EQ(t.rate, (g.Rnd() * 4.0f + 3.0f) * on * sign);
    EXPECT_EQ(t.angle, t.rate);
  }
  // Nothing more was drawn.
  EXPECT_EQ(rand(), g());
}

TEST_F(LeafMotion, DriftsAlongTheDirectionWithItsOwnSpeedAndClampsPauses) {
  params_.SetDirection(270);  // straight down
  auto leaf = LeafAt(30, 20);
  const float perSecond = 50.0f * leaf->speedFactor * 50.0f;
  Step(*leaf, 0.1f);
  EXPECT_NEAR(leaf->translation._41, 30.0f, 1e-4);
  EXPECT_NEAR(leaf->translation._42, 20.0f + perSecond * 0.1f, 1e-3);
  EXPECT_FLOAT_EQ(leaf->timeStep, 0.1f);
  // Five seconds later: moved as if 0.2 s had passed.
  const float y = leaf->translation._42;
  Step(*leaf, 5.1f);
  EXPECT_FLOAT_EQ(leaf->timeStep, 0.2f);
  EXPECT_NEAR(leaf->translation._42, y + perSecond * 0.2f, 1e-3);
  // The same time again: no step. A clock that went back still steps forward.
  Step(*leaf, 5.1f);
  EXPECT_EQ(leaf->timeStep, 0.0f);
  Step(*leaf, 5.0f);
  EXPECT_NEAR(leaf->timeStep, 0.1f, 1e-6);
}

TEST_F(LeafMotion, SwayBendsTheDriftByTheLeafsWander) {
  params_.SetDirection(270);
  params_.sway.SetRaw(50);
  auto leaf = LeafAt(50, 40);
  leaf->wander = 0.5f;
  Step(*leaf, 0.1f);
  // k = 50 x 0.02 x 0.5 = 0.5 along the cross direction (1, 0).
  const float length = 50.0f * leaf->speedFactor * 0.1f * 50.0f;
  EXPECT_NEAR(leaf->translation._41, 50.0f + length * 0.5f, 1e-3);
  EXPECT_NEAR(leaf->translation._42, 40.0f + length, 1e-3);
}

TEST_F(LeafMotion, LeavesOutsideByHalfASizeReEnterOnTheOppositeSide) {
  struct Case {
    unsigned angle;
    float x, y;        // start, past the margin of 5
    bool randomX;      // the new x is random (else the new y)
    float fixed;       // the other coordinate
  };
  const Case cases[] = {
      {270, 40, 85.5f, true, -5},   // fell out at the bottom: top
      {90, 40, -5.5f, true, 85},    // rose out at the top: bottom
      {0, 105.5f, 30, false, -5},   // right: left
      {180, -5.5f, 30, false, 105}, // left: right
  };
  for (const Case& c : cases) {
    params_.SetDirection(c.angle);
    ResetRandForTesting();
    auto leaf = LeafAt(c.x, c.y);
    Replay g;
    for (int i = 0; i < 16; ++i) g();  // the creation draws
    const float r = g.Rnd();
    Step(*leaf, 0.05f);
    if (c.randomX) {
      EXPECT_EQ(leaf->translation._41, 0.0f + r * 100.0f) << c.angle;
      EXPECT_EQ(leaf->translation._42, c.fixed) << c.angle;
    } else {
      EXPECT_EQ(leaf->translation._41, c.fixed) << c.angle;
      EXPECT_EQ(leaf->translation._42, 0.0f + r * 80.0f) << c.angle;
    }
  }
  // Just inside the margin a leaf keeps moving.
  params_.SetDirection(270);
  auto leaf = LeafAt(40, 84.9f);
  Step(*leaf, 0.05f);
  EXPECT_GT(leaf->translation._42, 84.9f);
  EXPECT_EQ(leaf->translation._41, 40.0f);
}

TEST_F(LeafMotion, TurnRateZeroKeepsTheWanderOtherwiseTurnsAfterItsInterval) {
  params_.SetDirection(270);
  auto keep = LeafAt(50, 40);
  const float wander = keep->wander;
  for (int i = 1; i <= 200; ++i) Step(*keep, 0.1f * static_cast<float>(i));
  EXPECT_EQ(keep->wander, wander);
  EXPECT_EQ(keep->lastTurnTime, 0.0f);

  // Turn rate 100 with speed 50: a turn is due once (t - last turn) x 5 > 1.
  params_.turnRate.SetRaw(100);
  metrics_.viewHeight = 10000;  // no wrap in between
  ResetRandForTesting();
  auto turn = LeafAt(50, 40);
  Step(*turn, 0.2f);
  EXPECT_EQ(turn->lastTurnTime, 0.0f);
  Replay g;
  for (int i = 0; i < 16; ++i) g();  // the creation draws
  const int odd = g();
  const float next = odd % 2 == 1 ? g.Rnd() * 2.0f - 1.0f : turn->wander;
  Step(*turn, 0.3f);
  EXPECT_EQ(turn->lastTurnTime, 0.3f);
  EXPECT_EQ(turn->wander, next);
  EXPECT_EQ(rand(), g());
}

TEST_F(LeafMotion, PoseScalesTumblesAndSwingsAboutTheDriftPoint) {
  params_.SetDirection(270);
  params_.size.SetRaw(20);
  params_.speed.SetRaw(0);  // the drift point stays
  frame_.bounds[0] = 2.0f;  // radius: the leaf is scaled by 20 x 0.5 / 2 = 5
  auto leaf = LeafAt(30, 40);
  for (auto& s : leaf->swing) s = {0, 0};
  LeafAnimationTime = 0.1f;
  leaf->Animate(&frame_);
  // Without swinging the leaf's centre sits 50 pixels in front of its drift point.
  D3DXVECTOR3 centre(0, 0, 0), out;
  D3DXVec3TransformCoord(&out, &centre, &frame_.world);
  EXPECT_NEAR(out.x, 30, 1e-3);
  EXPECT_NEAR(out.y, 40, 1e-3);
  EXPECT_NEAR(out.z, 50, 1e-3);
  // A point one radius out lands five radii out: 10 pixels.
  D3DXVECTOR3 edge(2, 0, 0), e;
  D3DXVec3TransformCoord(&e, &edge, &frame_.world);
  EXPECT_NEAR(std::hypot(e.x - out.x, e.y - out.y, e.z - out.z), 10.0f, 1e-3);
  // Tumbling advanced by rate x step x spin x 0.4.
  const float rate = leaf->tumble[0].rate;
  EXPECT_NEAR(leaf->tumble[0].angle, rate + rate * 0.1f * 100 * 0.4f, 1e-3);

  // Swinging moves the centre on a 50-pixel sphere around the drift point.
  leaf->swing[0] = {5, 20};
  leaf->Animate(&frame_);
  D3DXVec3TransformCoord(&out, &centre, &frame_.world);
  EXPECT_NEAR(std::hypot(out.x - 30, out.y - 40, out.z), 50.0f, 1e-3);
  EXPECT_GT(std::fabs(out.x - 30), 1.0f);
}

TEST_F(LeafMotion, SizeZeroOrNoMeshScalesTheLeafToNothing) {
  for (float radius : {0.0f, 2.0f}) {
    params_.size.SetRaw(radius == 0 ? 20 : 0);
    frame_.bounds[0] = radius;
    auto leaf = LeafAt(30, 40);
    LeafAnimationTime = 0.1f;
    leaf->Animate(&frame_);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        EXPECT_TRUE(std::isfinite(frame_.world.m[i][j]));
        EXPECT_EQ(frame_.world.m[i][j], 0.0f);
      }
  }
}

TEST_F(LeafMotion, ArrayMakesItsLeavesOnceAndRunsThemOnUpdate) {
  struct Case {
    unsigned count;
    std::size_t leaves;
  };
  const Case cases[] = {{0, 0}, {3, 3}, {0xFFFFFFFFu, DS_3D_in_2D_array::kMaxLeaves}};
  for (const Case& c : cases) {
    DS_3D_in_2D_array_Constructor d;
    d.count.SetRaw(c.count);
    d.drift.size.SetRaw(10);
    d.drift.SetDirection(270);
    auto object = d.CreateABObj();
    auto& array = static_cast<DS_3D_in_2D_array&>(*object);
    ASSERT_EQ(array.leafFrame.children.size(), c.leaves);
    EXPECT_NE(array.copy, &d);
    // A later count change does not touch the leaves.
    array.copy->count.Set(1);
    EXPECT_EQ(array.leafFrame.children.size(), c.leaves);
    if (c.leaves == 0 || c.leaves > 3) continue;
    std::vector<float> ys;
    for (DS_Frame* leaf : array.leafFrame.children) {
      auto* anim = dynamic_cast<DS_LeafFallAnim*>(leaf->controller);
      ASSERT_NE(anim, nullptr);
      EXPECT_EQ(anim->params, &array.copy->drift);
      ys.push_back(anim->translation._42);
    }
    array.Update(0.1f);
    EXPECT_EQ(LeafAnimationTime, 0.1f);
    for (std::size_t i = 0; i < ys.size(); ++i) {
      auto* anim = static_cast<DS_LeafFallAnim*>(array.leafFrame.children[i]->controller);
      EXPECT_GT(anim->translation._42, ys[i]);
    }
  }
}

}  // namespace
