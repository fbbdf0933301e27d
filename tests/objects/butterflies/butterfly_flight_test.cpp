// The butterfly flight model without a device: eased values, the random draws at
// creation and at decisions, wing beats over time, borders, gliding, the pose of the
// body and wings, the model tree and its binding, and a long flight that stays near the
// rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "objects/models/AC_Butterfly.h"
#include "objects/models/DS_3DObjArray.h"
#include "objects/models/DS_ButterflyConstructor.h"
#include "platform/win32/crt.h"
#include "render/ViewMetrics.h"
#include "tests/support/rand_replay.h"
#include "tests/support/view_fixture.h"

namespace {

// The generator the scenes were authored against, replayed beside ours.
using Replay = sw_test::RandReplay;

TEST(EasedValue, MovesAtItsRateAndStopsOnTheTarget) {
  const struct {
    float current, target, rate, dt, expected;
  } steps[] = {
      {0, 10, 4, 1, 4},      {8, 10, 4, 1, 10},  // stops on the target
      {10, 0, -4, 1, 6},     {2, 0, -4, 1, 0},   //
      {5, 5, 4, 1, 5},       {0, 10, 4, 0, 0},   // on target, or no time
  };
  for (const auto& s : steps) {
    EasedValue e{s.current, s.target, s.rate};
    e.Step(s.dt);
    EXPECT_EQ(e.current, s.expected) << s.current << " -> " << s.target;
  }

  // A new target turns the rate's sign towards it; rate 0 keeps the magnitude.
  EasedValue heading{300, 300, 350};
  heading.SetTarget(0, 350);
  EXPECT_EQ(heading.rate, -350);  // down through 299, not the shorter way round
  heading.Step(0.01f);
  EXPECT_FLOAT_EQ(heading.current, 296.5f);
  heading.SetTarget(400, 0);
  EXPECT_EQ(heading.rate, 350);
  heading.SetTarget(296.5f, 20);  // equal counts as "not below": negative
  EXPECT_EQ(heading.rate, -20);
}

class ButterflyFlight : public sw_test::ViewTest<400, 300> {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ResetRandForTesting();
    owner_.relLeft = 0.25f;
    owner_.relRight = 0.75f;
    owner_.relTop = 0.2f;
    owner_.relBottom = 0.6f;
  }
  void TearDown() override {
    for (DS_Frame* m : models_) DeleteModel(m);
    ViewTest::TearDown();
  }

  // A model of owner_ and its flight controller (the replay follows the draws).
  AC_Butterfly& NewButterfly() {
    DS_Frame* root = owner_.CreateModel();
    models_.push_back(root);
    return static_cast<AC_Butterfly&>(*root->controller);
  }
  // One frame with the given step, without touching the description's clock.
  void Fly(AC_Butterfly& b, float step) {
    owner_.step = step;
    models_.back()->UpdateWorld(nullptr);
    (void)b;
  }

  DS_ButterflyConstructor owner_;
  std::vector<DS_Frame*> models_;
};

TEST_F(ButterflyFlight, CreationDrawsPositionThenHeading) {
  Replay g;
  AC_Butterfly& b = NewButterfly();
  EXPECT_EQ(b.position.x, 100.0f + g.Rnd() * 200.0f);
  EXPECT_EQ(b.position.y, 60.0f + g.Rnd() * 120.0f);
  EXPECT_EQ(b.position.z, 0.0f);
  const float h = g.Rnd() * 360.0f;
  EXPECT_EQ(b.heading.current, h);
  EXPECT_EQ(b.heading.target, h);
  EXPECT_EQ(rand(), g());  // nothing else was drawn
  EXPECT_EQ(b.mode, AC_Butterfly::kFlying);
  EXPECT_EQ(b.flapRate, 100.0f);
}

TEST_F(ButterflyFlight, WingsBeatUpAtSevenHundredAndDownAtElevenTwenty) {
  AC_Butterfly& b = NewButterfly();
  DS_Frame& wing1 = *models_.back()->children[0];
  DS_Frame& wing2 = *models_.back()->children[1];
  // Steps of 0.01: up by 7 a frame until past 55, then down by 11.2 until below -55.
  const float expected[] = {7, 14, 21, 28, 35, 42, 49, 56, 44.8f, 33.6f, 22.4f, 11.2f, 0, -11.2f, -22.4f,
                            -33.6f, -44.8f, -56, -49};
  for (float angle : expected) {
    Fly(b, 0.01f);
    ASSERT_NEAR(b.wingAngle, angle, 1e-3f);
    // Wing 1 turns by the angle about z; wing 2 is its mirror image.
    const float c = std::cos(angle * 3.1415927f / 180.0f), s = std::sin(angle * 3.1415927f / 180.0f);
    ASSERT_EQ(wing1.controller, b.wing1);
    ASSERT_EQ(wing2.controller, b.wing2);
    EXPECT_NEAR(b.wing1->wing._11, c, 1e-5f);
    EXPECT_NEAR(b.wing1->wing._12, s, 1e-5f);
    EXPECT_NEAR(b.wing2->wing._11, -c, 1e-5f);
    EXPECT_NEAR(b.wing2->wing._12, s, 1e-5f);
    if (angle == 0) continue;  // reached by sums of 11.2: its sign is rounding's
    EXPECT_EQ(wing1.frontFirst, angle > 0) << angle;
    EXPECT_EQ(wing2.frontFirst, angle < 0) << angle;
  }
}

TEST_F(ButterflyFlight, BodyIsScaledBySizeAndPlacedAtItsFlightPosition) {
  for (unsigned size : {50u, 100u, 300u}) {
    owner_.size.Set(size);  // a live controller follows the size
    AC_Butterfly& b = NewButterfly();
    b.horizontalSpeed = {0, 0, 350};
    Fly(b, 0.01f);
    const D3DXMATRIX& w = models_.back()->world;
    const float s = 0.5f * static_cast<float>(size) / 100.0f;
    // Rotations keep lengths: every row is the root's 0.5 times the size scale.
    for (int row = 0; row < 3; ++row)
      EXPECT_NEAR(std::hypot(w.m[row][0], w.m[row][1], w.m[row][2]), s, 1e-5f) << size;
    // The bob (-3 pixels per 45 degrees of wing) is scaled with the body.
    EXPECT_NEAR(w._41, b.position.x, 1e-3f) << size;
    EXPECT_NEAR(w._42, b.position.y + 7.0f * -3.0f / 45.0f * s * 2.0f, 1e-3f) << size;
    EXPECT_EQ(w._43, 0.0f);
  }
}

TEST_F(ButterflyFlight, MovesAlongItsHeadingAndVerticalSpeed) {
  const struct {
    float heading, dx;
  } cases[] = {{0, 2}, {180, -2}, {90, 0}};
  for (const auto& c : cases) {
    AC_Butterfly& b = NewButterfly();
    b.position = {200, 150, 0};
    b.heading = {c.heading, c.heading, 350};
    b.horizontalSpeed = {200, 200, 350};
    b.verticalSpeed = {-50, -50, 250};
    Fly(b, 0.01f);
    EXPECT_NEAR(b.position.x, 200 + c.dx, 1e-4f) << c.heading;
    EXPECT_FLOAT_EQ(b.position.y, 149.5f) << c.heading;
  }
}

TEST_F(ButterflyFlight, BordersTurnTheButterflyBack) {
  // Rectangle x 100..300, y 60..180.
  const struct {
    float x, y;
    int requested;
    float vertical, heading, horizontal;
  } cases[] = {
      {200, 50, AC_Butterfly::kGliding, 100, 90, 50},   // above: glide, sink at up to 100
      {200, 190, AC_Butterfly::kFlying, -190, 90, 50},  // below: fly, climb at up to 190
      {90, 100, AC_Butterfly::kFlying, 50, 0, 300},     // left: face right, speed up
      {310, 100, AC_Butterfly::kFlying, 50, -180, 300}, // right: face left, speed up
      {90, 190, AC_Butterfly::kFlying, -190, 0, 300},
  };
  for (const auto& c : cases) {
    AC_Butterfly& b = NewButterfly();
    b.position = {c.x, c.y, 0};
    b.heading = {90, 90, 10};
    b.AvoidBorders();
    EXPECT_EQ(b.requestedMode, c.requested) << c.x << "," << c.y;
    EXPECT_EQ(b.verticalSpeed.target, c.vertical) << c.x << "," << c.y;
    EXPECT_EQ(b.heading.target, c.heading) << c.x << "," << c.y;
    EXPECT_EQ(b.horizontalSpeed.target, c.horizontal) << c.x << "," << c.y;
    if (c.heading != 90) {
      EXPECT_EQ(std::fabs(b.heading.rate), 350.0f);
    }
  }
}

TEST_F(ButterflyFlight, GlidingSinksTheWingsSlowlyAndFlyingResumes) {
  Replay g;
  AC_Butterfly& b = NewButterfly();
  g(), g(), g();
  b.requestedMode = AC_Butterfly::kGliding;
  b.wingAngle = -10;
  b.flapRate = -160;
  Fly(b, 0);
  EXPECT_EQ(b.wingMax, 0);
  EXPECT_EQ(b.mode, AC_Butterfly::kFlying);  // wings not low enough yet
  b.wingAngle = -30;
  Fly(b, 0);
  EXPECT_EQ(b.mode, AC_Butterfly::kGliding);
  EXPECT_FLOAT_EQ(b.flapRate, -1.6f);

  b.requestedMode = AC_Butterfly::kFlying;
  b.horizontalSpeed = {20, 20, 350};
  Fly(b, 0);
  EXPECT_EQ(b.mode, AC_Butterfly::kFlying);
  EXPECT_EQ(b.wingMax, 55);
  EXPECT_EQ(b.flapRate, 160);

  // A faster butterfly picks a random flap rate.
  b.mode = AC_Butterfly::kGliding;
  b.horizontalSpeed = {200, 200, 350};
  Fly(b, 0);
  EXPECT_EQ(b.flapRate, g.Range(-160, 200.0f / 3.0f - 50.0f));
  EXPECT_EQ(b.lastDecision, 0.0f);  // mode changes leave the decision timer alone
}

TEST_F(ButterflyFlight, DecisionsComeEveryQuarterAndDrawInOrder) {
  Replay g;
  AC_Butterfly& b = NewButterfly();
  g(), g(), g();
  owner_.localTime = 0.25f;
  Fly(b, 0);
  EXPECT_EQ(rand(), g());  // not yet: nothing drawn
  EXPECT_EQ(b.lastDecision, 0.0f);

  // Each kind of decision (3 and 4 alike), after skipping to a draw that gives it.
  for (int kind : {0, 1, 2, 3}) {
    AC_Butterfly& c = NewButterfly();
    g(), g(), g();
    while (std::min(g.Peek() % 5, 3) != kind) {
      g();
      rand();
    }
    owner_.localTime = 1.0f + static_cast<float>(kind);
    g();
    switch (kind) {
      case 0: {
        const float v = g.Range(-190, 0);
        Fly(c, 0);
        EXPECT_EQ(c.requestedMode, AC_Butterfly::kFlying);
        EXPECT_EQ(c.verticalSpeed.target, v);
        break;
      }
      case 1: {
        const float v = g.Range(100, 150);
        Fly(c, 0);
        EXPECT_EQ(c.requestedMode, AC_Butterfly::kGliding);
        EXPECT_EQ(c.verticalSpeed.target, v);
        break;
      }
      case 2: {
        const float v = g.Range(-25, 300);
        Fly(c, 0);
        EXPECT_EQ(c.horizontalSpeed.target, v);
        break;
      }
      default: {
        const bool right = (g() & 1) != 0;
        const float rate = g.Range(50, 350);
        const float target = right ? g.Range(-25, 25) : g.Range(155, 205);
        Fly(c, 0);
        EXPECT_EQ(c.heading.target, target);
        EXPECT_EQ(std::fabs(c.heading.rate), rate);
        break;
      }
    }
    EXPECT_EQ(c.lastDecision, owner_.localTime) << kind;
    EXPECT_EQ(rand(), g()) << kind;  // exactly these draws
  }
}

TEST_F(ButterflyFlight, TurningDecisionWaitsForACompletedTurn) {
  Replay g;
  AC_Butterfly& b = NewButterfly();
  g(), g(), g();
  while (g.Peek() % 5 < 3) {
    g();
    rand();
  }
  b.heading.target = b.heading.current + 90;  // still turning
  owner_.localTime = 1;
  g();
  Fly(b, 0);
  EXPECT_EQ(b.lastDecision, 1.0f);  // the timer is reset even though nothing changed
  EXPECT_EQ(rand(), g());
}

TEST_F(ButterflyFlight, ALongFlightStaysNearTheRectangle) {
  DS_ButterflyConstructor d;
  d.relLeft = 0.25f;
  d.relRight = 0.75f;
  d.relTop = 0.2f;
  d.relBottom = 0.6f;
  d.count.SetRaw(12);
  auto object = d.CreateABObj();
  auto& array = static_cast<DS_3DObjArray&>(*object);
  ASSERT_EQ(array.models.size(), 12u);
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  bool left = false, right = false, glided = false;
  for (int frame = 1; frame <= 6000; ++frame) {
    object->Update(static_cast<float>(frame) / 30.0f);
    for (DS_Frame* root : array.models) {
      const auto& b = static_cast<const AC_Butterfly&>(*root->controller);
      minX = std::min(minX, b.position.x);
      maxX = std::max(maxX, b.position.x);
      minY = std::min(minY, b.position.y);
      maxY = std::max(maxY, b.position.y);
      left |= b.position.x < 150;
      right |= b.position.x > 250;
      glided |= b.mode == AC_Butterfly::kGliding;
      ASSERT_TRUE(std::isfinite(root->world._41) && std::isfinite(root->world._42));
    }
  }
  // Rectangle x 100..300, y 60..180: a butterfly that leaves it turns back within a turn.
  EXPECT_GT(minX, 100.0f - 120.0f);
  EXPECT_LT(maxX, 300.0f + 120.0f);
  EXPECT_GT(minY, 60.0f - 120.0f);
  EXPECT_LT(maxY, 180.0f + 120.0f);
  EXPECT_TRUE(left && right && glided);
}

TEST_F(ButterflyFlight, ModelTreeAndBindingFollowTheCount) {
  owner_.wingScale = 2.0f;
  owner_.count.SetRaw(2);
  auto object = owner_.CreateABObj();
  auto& array = static_cast<DS_3DObjArray&>(*object);
  ASSERT_EQ(array.instances.size(), 2u);
  EXPECT_FALSE(array.instances[0].flag);
  EXPECT_TRUE(array.instances[1].flag);
  ASSERT_EQ(array.models.size(), 2u);
  DS_Frame* first = array.models.front();
  DS_Frame* second = array.models.back();
  ASSERT_EQ(first->children.size(), 2u);
  EXPECT_EQ(first->children[0]->base._11, 2.0f);
  EXPECT_EQ(first->children[1]->base._33, 2.0f);
  // The root: half size, a quarter turn about y.
  EXPECT_NEAR(first->base._13, -0.5f, 1e-6f);
  EXPECT_NEAR(first->base._31, 0.5f, 1e-6f);
  const std::vector<DS_Frame*> bodies{first, second};
  const std::vector<DS_Frame*> wings{second->children[0], second->children[1], first->children[0],
                                     first->children[1]};
  EXPECT_EQ(array.instances[0].modelFrames, bodies);
  EXPECT_EQ(array.instances[1].modelFrames, wings);

  // The clone's count drops: the oldest butterfly goes with its wings.
  array.clone->count.Set(1);
  ASSERT_EQ(array.models.size(), 1u);
  EXPECT_EQ(array.instances[0].modelFrames, std::vector<DS_Frame*>{second});
  EXPECT_EQ(array.instances[1].modelFrames, second->children);
  object->Update(1.0f);
  object->Update(1.1f);
}

}  // namespace
