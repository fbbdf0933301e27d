// The clock's model without a device: hand angles at injected local times, the placement
// square and the root's scale, models per count and their binding to the two instances.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <vector>

#include "objects/models/AC_ClockArrow.h"
#include "objects/models/AC_Static.h"
#include "objects/models/DS_3DObjArray.h"
#include "objects/models/DS_ClockConstructor.h"
#include "render/ViewMetrics.h"
#include "tests/support/view_fixture.h"

namespace {

std::int64_t g_now = 0;
WallClockReading FixedClock() { return {g_now, 0}; }

class ClockModel : public sw_test::ViewTest<1024, 768> {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    setenv("TZ", "UTC", 1);
    tzset();
    SetWallClockForTesting(&FixedClock);
  }
  void TearDown() override {
    SetWallClockForTesting(nullptr);
    ViewTest::TearDown();
  }

  static void SetLocalTime(int h, int m, int s) { g_now = 86400LL * 20000 + h * 3600 + m * 60 + s; }

  static std::unique_ptr<DS_3DObjArray> MakeArray(DS_ClockConstructor& clock) {
    auto object = clock.CreateABObj();
    return std::unique_ptr<DS_3DObjArray>(static_cast<DS_3DObjArray*>(object.release()));
  }

  // The direction (screen x, y) of the model's +z axis under a hand's world, relative to
  // the root's own mapping of the origin.
  static D3DXVECTOR3 Apply(const D3DXMATRIX& m, float x, float y, float z) {
    D3DXVECTOR3 v(x, y, z), out;
    D3DXVec3TransformCoord(&out, &v, &m);
    return out;
  }

};

TEST_F(ClockModel, HandAnglesFollowTheLocalTime) {
  struct Case {
    int h, m, s;
    double hour, minute;
  };
  const Case cases[] = {
      {3, 0, 0, 90, 0}, {15, 30, 30, 105, 183}, {0, 59, 59, 29.5, 359.9}, {1, 0, 0, 30, 0}, {12, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const LocalTimeOfDay t{c.h, c.m, c.s};
    EXPECT_NEAR(AC_ClockArrow::HandAngle(true, t), c.hour, 1e-9) << c.h << ":" << c.m << ":" << c.s;
    EXPECT_NEAR(AC_ClockArrow::HandAngle(false, t), c.minute, 1e-9) << c.h << ":" << c.m << ":" << c.s;
  }
}

TEST_F(ClockModel, HandsPointAtTheTimeOnScreenClockwiseFromTwelve) {
  DS_ClockConstructor clock;
  auto array = MakeArray(clock);
  ASSERT_EQ(array->models.size(), 1u);
  DS_Frame* root = array->models.front();
  ASSERT_EQ(root->children.size(), 2u);
  struct Case {
    int h, m, s;
    float hourX, hourY, minuteX, minuteY;  // unit directions on screen (y downwards)
  };
  const Case cases[] = {
      {3, 0, 0, 1, 0, 0, -1},     // hour to the right, minute up
      {9, 30, 0, -0.96593f, -0.25882f, 0, 1},  // hour at 285 degrees, minute down
  };
  for (const Case& c : cases) {
    SetLocalTime(c.h, c.m, c.s);
    array->Update(1.0f);
    const D3DXVECTOR3 centre = Apply(root->world, 0, 0, 0);
    EXPECT_NEAR(centre.x, 512, 1e-3);
    EXPECT_NEAR(centre.y, 384, 1e-3);
    for (int i = 0; i < 2; ++i) {
      // The tip of the hand's mesh axis (model z) relative to the axle.
      const D3DXVECTOR3 tip = Apply(root->children[i]->world, 0, 0, 50);
      const float dx = tip.x - centre.x, dy = tip.y - centre.y;
      const float len = std::hypot(dx, dy);
      ASSERT_GT(len, 0) << i;
      EXPECT_NEAR(dx / len, i == 0 ? c.hourX : c.minuteX, 1e-4) << c.h << ":" << c.m << " hand " << i;
      EXPECT_NEAR(dy / len, i == 0 ? c.hourY : c.minuteY, 1e-4) << c.h << ":" << c.m << " hand " << i;
    }
  }
  // The hour hand is shorter than the minute hand: 0.3 x 50 + 10 against 0.38 x 50 + 13
  // model units, each unit 0.01 x 400 = 4 pixels.
  SetLocalTime(3, 0, 0);
  array->Update(2.0f);
  const D3DXVECTOR3 centre = Apply(root->world, 0, 0, 0);
  EXPECT_NEAR(Apply(root->children[0]->world, 0, 0, 50).x - centre.x, 100, 1e-2);
  EXPECT_NEAR(centre.y - Apply(root->children[1]->world, 0, 0, 50).y, 128, 1e-2);
}

TEST_F(ClockModel, FailedLocalTimeKeepsTheHandsWhereTheyWere) {
  DS_ClockConstructor clock;
  auto array = MakeArray(clock);
  SetLocalTime(3, 0, 0);
  array->Update(1.0f);
  DS_Frame* hand = array->models.front()->children[0];
  // What the controller itself gives (the frame update puts the parent on top of it).
  hand->controller->Animate(hand);
  const D3DXMATRIX before = hand->world;
  g_now = std::numeric_limits<std::int64_t>::max();
  LocalTimeOfDay probe;
  ASSERT_FALSE(GetLocalTimeOfDay(&probe));
  hand->controller->Animate(hand);
  EXPECT_EQ(std::memcmp(&hand->world, &before, sizeof before), 0);
}

TEST_F(ClockModel, HandsStayOnTheDialThroughFrameUpdatesThatCannotReadTheTime) {
  // The frame update puts each hand under the root's transform; frames whose local time
  // cannot be read must give the same hands as the last frame that could.
  DS_ClockConstructor clock;
  auto array = MakeArray(clock);
  SetLocalTime(3, 0, 0);
  array->Update(1.0f);
  DS_Frame* root = array->models.front();
  std::vector<D3DXMATRIX> before;
  for (DS_Frame* hand : root->children) before.push_back(hand->world);
  g_now = std::numeric_limits<std::int64_t>::max();
  for (float t : {2.0f, 3.0f, 4.0f}) {
    array->Update(t);
    for (std::size_t i = 0; i < before.size(); ++i) {
      const D3DXVECTOR3 was = Apply(before[i], 0, 0, 50), now = Apply(root->children[i]->world, 0, 0, 50);
      EXPECT_NEAR(now.x, was.x, 1e-3) << "hand " << i << " at " << t;
      EXPECT_NEAR(now.y, was.y, 1e-3) << "hand " << i << " at " << t;
    }
  }
}

TEST_F(ClockModel, PlacementSquareAndScaleFollowSizeAndCentre) {
  struct Case {
    unsigned size;
    int left, right, top, bottom;
  };
  const Case cases[] = {{400, 312, 712, 184, 584}, {401, 312, 712, 184, 584}, {0, 512, 512, 384, 384}};
  for (const Case& c : cases) {
    DS_ClockConstructor clock;
    clock.size.SetRaw(c.size);
    auto array = MakeArray(clock);
    auto* clone = static_cast<DS_ClockConstructor*>(array->clone);
    EXPECT_EQ(clone->placement.left.Get(), c.left) << c.size;
    EXPECT_EQ(clone->placement.right.Get(), c.right) << c.size;
    EXPECT_EQ(clone->placement.top.Get(), c.top) << c.size;
    EXPECT_EQ(clone->placement.bottom.Get(), c.bottom) << c.size;
    EXPECT_EQ(clock.placement.left.Get(), 0) << "the slide's description keeps its own square";
    array->Update(1.0f);
    const D3DXVECTOR3 o = Apply(array->models.front()->world, 0, 0, 0);
    const D3DXVECTOR3 x = Apply(array->models.front()->world, 1, 0, 0);
    EXPECT_NEAR(x.x - o.x, 0.01f * static_cast<float>(c.size), 1e-4) << c.size;
  }

  // Editing the clone's size or centre moves the square and the model.
  DS_ClockConstructor clock;
  auto array = MakeArray(clock);
  auto* clone = static_cast<DS_ClockConstructor*>(array->clone);
  clone->size.Set(200);
  EXPECT_EQ(clone->placement.left.Get(), 412);
  EXPECT_EQ(clone->placement.bottom.Get(), 484);
  clone->placement.extraA.SetRaw(100);
  clone->placement.extraB.SetRaw(50);
  clone->placement.NotifyChanged(nullptr);
  EXPECT_EQ(clone->placement.left.Get(), 0);
  EXPECT_EQ(clone->placement.right.Get(), 200);
  EXPECT_EQ(clone->placement.top.Get(), -50);
  EXPECT_EQ(clone->placement.bottom.Get(), 150);
  array->Update(1.0f);
  const D3DXVECTOR3 o = Apply(array->models.front()->world, 0, 0, 0);
  EXPECT_NEAR(o.x, 100, 1e-3);
  EXPECT_NEAR(o.y, 50, 1e-3);
  // The corners of the screen quad, in vertex order.
  const ScreenQuad q = clone->GetScreenQuad();
  const float expected[4][2] = {{0, 150}, {0, -50}, {200, 150}, {200, -50}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(q.corners[k].x, expected[k][0]) << k;
    EXPECT_EQ(q.corners[k].y, expected[k][1]) << k;
  }
}

TEST_F(ClockModel, ModelsFollowTheCountAndBindToTheDialAndHands) {
  DS_ClockConstructor clock;
  clock.count.SetRaw(2);
  auto array = MakeArray(clock);
  ASSERT_EQ(array->instances.size(), 2u);
  EXPECT_TRUE(array->instances[0].flag);
  EXPECT_TRUE(array->instances[1].flag);
  ASSERT_EQ(array->models.size(), 2u);
  DS_Frame* first = array->models.front();
  DS_Frame* second = array->models.back();
  EXPECT_EQ(array->instances[0].modelFrames, (std::vector<DS_Frame*>{first, second}));
  EXPECT_EQ(array->instances[1].modelFrames,
            (std::vector<DS_Frame*>{second->children[0], second->children[1], first->children[0], first->children[1]}));

  array->clone->count.Set(1);
  ASSERT_EQ(array->models.size(), 1u);
  EXPECT_EQ(array->models.front(), second);
  EXPECT_EQ(array->instances[0].modelFrames, (std::vector<DS_Frame*>{second}));
  EXPECT_EQ(array->instances[1].modelFrames, (std::vector<DS_Frame*>{second->children[0], second->children[1]}));

  // A document asking for absurdly many models gets a bounded number.
  array->clone->count.Set(0xFFFFFFFFu);
  EXPECT_EQ(array->models.size(), DS_3DObjArray::kMaxModels);
  array->clone->count.Set(0);
  EXPECT_TRUE(array->models.empty());
  EXPECT_TRUE(array->instances[0].modelFrames.empty());
  EXPECT_TRUE(array->instances[1].modelFrames.empty());
  array->Update(1.0f);
}

TEST_F(ClockModel, UpdateStepsTheClonesTimeOnly) {
  DS_ClockConstructor clock;
  auto array = MakeArray(clock);
  array->Update(0.1f);
  EXPECT_FLOAT_EQ(array->clone->localTime, 0.1f);
  EXPECT_EQ(clock.localTime, 0.0f);
  // The slide's own description has no render object: a texture change touches nothing.
  clock.texture.SetKey(FileKey{u"other.png", 1});
  EXPECT_EQ(clock.instances, nullptr);
}

}  // namespace
