// The lake's geometry and motion without a device: the band a picture quad is warped
// into, and the turn of the bump matrix.
#include <gtest/gtest.h>

#include <cmath>

#include "render/ScreenViewMapping.h"
#include "slides/FakeLake2D.h"
#include "slides/WarpQuadToHorizon.h"

namespace {

struct WarpCase {
  float f;
  float horizonY, horizonV, bottomV;  // for a 100 x 200 picture
};

TEST(LakeGeometry, WarpSqueezesThePictureQuadIntoTheMirroredBand) {
  const WarpCase cases[] = {
      {0.375f, 125, 0.625f, 0.25f},  // the default horizon
      {0.5f, 100, 0.5f, 0.0f},       // the bottom half mirrors the top half
      {0.1f, 180, 0.9f, 0.8f},
  };
  for (const WarpCase& c : cases) {
    ScreenQuad q = ScreenQuad::Rect(0, 0, 100, 200);
    WarpQuadToHorizon(q, c.f);
    SCOPED_TRACE(c.f);
    for (int bottom : {0, 2}) {
      EXPECT_NEAR(q.corners[bottom].y, 200, 1e-3);
      EXPECT_NEAR(q.corners[bottom].v, c.bottomV, 1e-5);
      EXPECT_NEAR(q.corners[bottom + 1].y, c.horizonY, 1e-3);
      EXPECT_NEAR(q.corners[bottom + 1].v, c.horizonV, 1e-5);
    }
    // x and u stay.
    EXPECT_EQ(q.corners[0].x, 0);
    EXPECT_EQ(q.corners[1].x, 0);
    EXPECT_EQ(q.corners[2].x, 100);
    EXPECT_EQ(q.corners[3].x, 100);
    EXPECT_EQ(q.corners[0].u, 0);
    EXPECT_EQ(q.corners[3].u, 1);
  }
}

TEST(LakeGeometry, WarpStaysFiniteAtTheEdgesOfItsRange) {
  for (float f : {0.0f, 0.99f, 1.0f, 2.0f, std::nanf("")}) {
    ScreenQuad q = ScreenQuad::Rect(0, 0, 100, 200);
    WarpQuadToHorizon(q, f);
    for (const auto& c : q.corners) {
      EXPECT_TRUE(std::isfinite(c.y)) << f;
      EXPECT_TRUE(std::isfinite(c.v)) << f;
    }
  }
}

TEST(LakeGeometry, BumpMatrixTurnsWithTheSpeedPositionAndKeepsItsLength) {
  ScreenViewMapping mapping;
  UseScreenViewMapping(&mapping);
  FakeLake2D lake;
  float previousAngle = 0;
  for (float t : {0.1f, 0.3f, 0.45f, 0.6f, 5.0f}) {
    lake.Animate(t);
    const float* m = lake.bumpMatrix;
    EXPECT_FLOAT_EQ(m[0], m[3]);
    EXPECT_FLOAT_EQ(m[1], -m[2]);
    EXPECT_NEAR(std::hypot(m[0], m[2]), 0.04f, 1e-6f);
    // 4.5 radians per unit of speed position (speed value 1: one unit per second).
    const float angle = 4.5f * lake.speed.position();
    EXPECT_NEAR(m[0], 0.04f * std::cos(angle), 1e-6f);
    EXPECT_NEAR(m[2], 0.04f * std::sin(angle), 1e-6f);
    EXPECT_GT(angle, previousAngle);
    previousAngle = angle;
  }
  UseScreenViewMapping(nullptr);
}

}  // namespace
