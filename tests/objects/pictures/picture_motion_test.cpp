// Pictures placed by their render objects: centre, size, turn and the hit rectangle that
// follows the turned outline; the flower's sway over local time; the discharge's random
// frames.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "objects/pictures/DS_DischargeConstructor.h"
#include "objects/pictures/DS_FlowerConstructor.h"
#include "objects/particles/DS_SpriteArrayObj.h"
#include "objects/SwayLean.h"
#include "tests/objects/particles/particles_fixture.h"

namespace pictures {
namespace {

using particletest::ParticleEnv;

std::unique_ptr<DS_SpriteArrayObj> Make(DS_StatObjConstructor& d) {
  std::unique_ptr<DS_ABObj> o = d.CreateABObj();
  return std::unique_ptr<DS_SpriteArrayObj>(static_cast<DS_SpriteArrayObj*>(o.release()));
}

DS_StatObjConstructor& Owner(DS_SpriteArrayObj& o) { return *static_cast<DS_StatObjConstructor*>(o.owner); }

// A w x h picture of the given size centred on (cx, cy).
template <class D>
void Place(ParticleEnv& env, D& d, int w, int h, unsigned size, int cx, int cy, unsigned angle) {
  d.picture.SetKeyRaw(FileKey{u"picture.png", w * 1000 + h});
  env.Picture(d.picture.GetKey(), w, h);
  d.size.SetRaw(size);
  d.placement.extraA.SetRaw(cx);
  d.placement.extraB.SetRaw(cy);
  d.angle.SetRaw(angle);
}

TEST(PicturePlacement, TurnedPictureAndItsHitRectangle) {
  struct Case {
    const char* name;
    int w, h;
    unsigned size, angle;
    float halfWidth, halfHeight;
    float xAxisX, xAxisY;
    int left, right, top, bottom;
  };
  const Case cases[] = {
      // Centre (100, 50): half width 10.5 gives 89.5 and 110.5, truncated to 89 and 110.
      {"wide", 40, 20, 21, 0, 10.5f, 5.25f, 1, 0, 89, 110, 44, 55},
      {"tall", 20, 40, 21, 0, 5.25f, 10.5f, 1, 0, 94, 105, 39, 60},
      {"square", 30, 30, 20, 0, 10, 10, 1, 0, 90, 110, 40, 60},
      // Turned by 90 degrees the width stands upright: the x axis points up the screen.
      {"wide turned 90", 40, 20, 21, 90, 10.5f, 5.25f, 0, -1, 94, 105, 39, 60},
      {"wide turned 180", 40, 20, 20, 180, 10, 5, -1, 0, 90, 110, 45, 55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleEnv env;
    DS_StatObjConstructor d;
    Place(env, d, c.w, c.h, c.size, 100, 50, c.angle);
    auto obj = Make(d);
    EXPECT_EQ(obj->handleFlag, 1);
    ASSERT_EQ(obj->particles.size(), 1u);
    const ParticleRecord& p = *obj->particles[0];
    EXPECT_EQ(p.position.x, 100.0f);
    EXPECT_EQ(p.position.y, 50.0f);
    EXPECT_FLOAT_EQ(p.halfWidth, c.halfWidth);
    EXPECT_FLOAT_EQ(p.halfHeight, c.halfHeight);
    EXPECT_NEAR(p.xAxis.x, c.xAxisX, 1e-6);
    EXPECT_NEAR(p.xAxis.y, c.xAxisY, 1e-6);
    // The y axis is the x axis turned a right angle on (down the screen at angle 0).
    EXPECT_NEAR(p.yAxis.x, -c.xAxisY, 1e-6);
    EXPECT_NEAR(p.yAxis.y, c.xAxisX, 1e-6);
    const MediaRectangle& r = Owner(*obj).placement;
    EXPECT_EQ(r.left.Get(), c.left);
    EXPECT_EQ(r.right.Get(), c.right);
    EXPECT_EQ(r.top.Get(), c.top);
    EXPECT_EQ(r.bottom.Get(), c.bottom);
    // The rectangle of the slide's description is only the clone's business.
    EXPECT_EQ(d.placement.left.Get(), 0);
    // The quad the handles are drawn with is that rectangle.
    const ScreenQuad q = Owner(*obj).GetScreenQuad();
    EXPECT_EQ(q.corners[0].x, c.left);
    EXPECT_EQ(q.corners[0].y, c.bottom);
    EXPECT_EQ(q.corners[3].x, c.right);
    EXPECT_EQ(q.corners[3].y, c.top);
    EXPECT_EQ(q.corners[1].u, 0.0f);
    EXPECT_EQ(q.corners[1].v, 0.0f);
  }
}

TEST(PicturePlacement, HalfTurnKeepsTheBoundingBoxOfTheOutline) {
  ParticleEnv env;
  DS_StatObjConstructor d;
  Place(env, d, 40, 20, 40, 200, 200, 45);  // half sizes 20 x 10
  auto obj = Make(d);
  const float extent = (20.0f + 10.0f) * std::sqrt(0.5f);  // 21.2
  const MediaRectangle& r = Owner(*obj).placement;
  EXPECT_EQ(r.left.Get(), static_cast<int>(200.0f - extent));
  EXPECT_EQ(r.right.Get(), static_cast<int>(200.0f + extent));
  EXPECT_EQ(r.top.Get(), static_cast<int>(200.0f - extent));
  EXPECT_EQ(r.bottom.Get(), static_cast<int>(200.0f + extent));
  // The rectangle's history took the placed value as its present one.
  EXPECT_EQ(r.left.undo().current(), r.left.Get());
}

TEST(FlowerSway, BottomEdgeStaysWhileTheTopSwings) {
  ParticleEnv env;
  DS_FlowerConstructor d;
  d.amplitude = 10.0f;
  Place(env, d, 20, 40, 40, 300, 400, 30);  // half sizes 10 x 20, turned 30 degrees
  auto obj = Make(d);
  const ParticleRecord& p = *obj->particles[0];
  const D3DXVECTOR3 x0 = p.xAxis;
  const D3DXVECTOR3 y0 = p.yAxis;
  const D3DXVECTOR3 bottom = D3DXVECTOR3(300, 400, 0) + y0 * 20.0f;
  float widest = 0.0f;
  // Slide times at speed 50 are local times while the steps stay below 0.2.
  for (float t = 0.1f; t < 7.0f; t += 0.1f) {
    obj->Update(t);
    const float lean = std::tan(10.0f * std::sin(Owner(*obj).localTime) * 3.1415927f / 180.0f);
    const D3DXVECTOR3 edge = p.position + p.yAxis * p.halfHeight;
    ASSERT_NEAR(edge.x, bottom.x, 1e-3) << t;
    ASSERT_NEAR(edge.y, bottom.y, 1e-3) << t;
    // The top edge's middle moves across the picture by twice the half height x lean.
    const D3DXVECTOR3 top = p.position - p.yAxis * p.halfHeight;
    const D3DXVECTOR3 topAtRest = D3DXVECTOR3(300, 400, 0) - y0 * 20.0f;
    const D3DXVECTOR3 moved = top - topAtRest;
    ASSERT_NEAR(moved.x, -x0.x * 40.0f * lean, 1e-3) << t;
    ASSERT_NEAR(moved.y, -x0.y * 40.0f * lean, 1e-3) << t;
    // The x axis, sizes and hit rectangle are left as placed.
    ASSERT_EQ(p.xAxis, x0);
    ASSERT_EQ(p.halfHeight, 20.0f);
    widest = std::max(widest, std::fabs(lean));
  }
  EXPECT_NEAR(widest, std::tan(10.0f * 3.1415927f / 180.0f), 2e-3);  // a full swing
}

TEST(FlowerSway, NoAmplitudeLeavesThePictureInPlace) {
  EXPECT_NEAR(SwayLean(1.0f, 0.0f, 0.0f), -4.37e-8f, 1e-9f);
  ParticleEnv env;
  DS_FlowerConstructor d;
  d.amplitude = 0.0f;
  Place(env, d, 20, 20, 20, 50, 60, 0);
  auto obj = Make(d);
  for (float t : {0.1f, 0.3f, 0.5f}) {
    obj->Update(t);
    EXPECT_NEAR(obj->particles[0]->position.x, 50.0f, 1e-5);
    EXPECT_EQ(obj->particles[0]->position.y, 60.0f);
  }
}

TEST(DischargeFrames, RandomOtherFrameFromTheGenerator) {
  ParticleEnv env;  // rand() from its first value: 41, 18467, 6334, 26500, 19169, ...
  DS_DischargeConstructor d;
  d.atlasFrameCount = 3;
  // 41 % 3 = 2; 18467 % 3 = 2 is the current frame, 6334 % 3 = 1; 26500 % 3 = 1 again,
  // 19169 % 3 = 2.
  EXPECT_EQ(d.NextFrame(0), 2u);
  EXPECT_EQ(d.NextFrame(2), 1u);
  EXPECT_EQ(d.NextFrame(1), 2u);
  // Two frames alternate strictly.
  d.atlasFrameCount = 2;
  unsigned frame = 0;
  for (int i = 0; i < 20; ++i) {
    const unsigned next = d.NextFrame(frame);
    ASSERT_EQ(next, 1u - frame);
    frame = next;
  }
  // One frame (or none) has no other: frame 0, and the generator is left alone.
  for (unsigned n : {0u, 1u}) {
    d.atlasFrameCount = n;
    EXPECT_EQ(d.NextFrame(0), 0u);
  }
  // Still pictures and flowers step through the frames in order.
  DS_StatObjConstructor still;
  still.atlasFrameCount = 3;
  EXPECT_EQ(still.NextFrame(2), 0u);
}

}  // namespace
}  // namespace pictures
