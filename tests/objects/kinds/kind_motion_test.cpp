// How each kind places and moves its particles: the values its formulas give for the
// draws it makes (predicted from the generator's first state), and its edge rules.
#include <gtest/gtest.h>

#include <cmath>

#include "objects/particles/DS_BirdConstructor.h"
#include "objects/particles/DS_FishConstructor.h"
#include "objects/particles/DS_FogConstructor.h"
#include "objects/particles/DS_GhostConstructor.h"
#include "objects/particles/DS_GodRayConstructor.h"
#include "objects/particles/DS_GrassConstructor.h"
#include "objects/particles/DS_LightingConstructor.h"
#include "objects/particles/DS_SparkleConstructor.h"
#include "tests/objects/kinds/kinds_fixture.h"

namespace kindtest {
namespace {

// The rectangle 256..768 x 192..576 of the 1024 x 768 view.
template <class K>
void CentreRect(K& d) {
  d.relLeft = 0.25f;
  d.relRight = 0.75f;
  d.relTop = 0.25f;
  d.relBottom = 0.75f;
}

TEST(GodRay, InitPlacesADriftingRayAsHighAsTheView) {
  ParticleEnv env;
  DS_GodRayConstructor d;
  CentreRect(d);
  d.size.SetRaw(30);
  d.angle.SetRaw(90);
  ParticleRecord p = SquareParticle(5.0f);
  d.InitParticle(p);

  Draws r;
  const float x = 256.0f + r.Rnd() * 512.0f;
  const float vx = 20.0f * r.Rnd() - 10.0f;
  EXPECT_FLOAT_EQ(p.position.x, x);
  EXPECT_FLOAT_EQ(p.position.y, 192.0f);  // half the rectangle's height from the view top
  EXPECT_FLOAT_EQ(p.velocity.x, vx);
  EXPECT_EQ(p.velocity.y, 0.0f);
  EXPECT_FLOAT_EQ(p.fadePhase, r.Rnd());
  EXPECT_EQ(p.halfWidth, 15.0f);
  EXPECT_EQ(p.halfHeight, 384.0f);
  EXPECT_EQ(p.xAxis, D3DXVECTOR3(1, 0, 0));
}

TEST(GodRay, AngleLeansTheRay) {
  ParticleEnv env;
  struct Case {
    unsigned angle;
    float lean;  // y axis x
  };
  const float tan10 = 0.17632698f;
  const Case cases[] = {{90, 0.0f}, {270, 0.0f}, {80, -tan10}, {100, tan10}, {260, -tan10}, {135, 1.0f}};
  for (const Case& c : cases) {
    DS_GodRayConstructor d;
    d.angle.SetRaw(c.angle);
    ParticleRecord p;
    d.SetRaySize(p);
    EXPECT_NEAR(p.yAxis.x, c.lean, 1e-5f) << c.angle;
    EXPECT_EQ(p.yAxis.y, 1.0f);
  }
}

TEST(GodRay, RayAlongTheHorizonLeansNoFurtherThanItsNeighbours) {
  // 0, 180 and 360 degrees lie along the horizon, where the lean has no finite value; the
  // ray keeps a finite lean no steeper than twice that of a ray one degree away.
  ParticleEnv env;
  auto lean = [](unsigned angle) {
    DS_GodRayConstructor d;
    d.angle.SetRaw(angle);
    ParticleRecord p;
    d.SetRaySize(p);
    return p.yAxis.x;
  };
  const float oneDegree = std::fabs(lean(1));
  for (unsigned angle : {0u, 180u, 360u}) {
    const float l = lean(angle);
    EXPECT_TRUE(std::isfinite(l)) << angle;
    EXPECT_GE(std::fabs(l), oneDegree * 0.5f) << angle;
    EXPECT_LE(std::fabs(l), oneDegree * 2.0f) << angle;
  }
}

TEST(GodRay, DriftIsRedrawnEveryQuarterOnOddDraws) {
  ParticleEnv env;
  DS_GodRayConstructor d;
  d.step = 0.02f;
  ParticleRecord p = SquareParticle(5.0f);
  p.position = D3DXVECTOR3(500, 300, 0);
  p.velocity = D3DXVECTOR3(4.0f, 0, 0);
  Draws r;
  int redrawn = 0;
  for (int i = 1; i <= 200; ++i) {
    d.localTime = 0.26f * static_cast<float>(i);
    const float x = p.position.x;
    float vx = p.velocity.x;
    if (r.Odd()) {
      vx = 20.0f * r.Rnd() - 10.0f;
      ++redrawn;
    }
    d.UpdateParticle(p);
    ASSERT_FLOAT_EQ(p.velocity.x, vx) << i;
    ASSERT_EQ(p.velocity.y, 0.0f);
    ASSERT_GE(p.velocity.x, -10.0f);
    ASSERT_LE(p.velocity.x, 10.0f);
    ASSERT_FLOAT_EQ(p.position.x, x + 0.02f * vx);
    ASSERT_EQ(p.timer, d.localTime);
  }
  EXPECT_GT(redrawn, 60);
  EXPECT_LT(redrawn, 140);
  // Within a quarter of the last draw nothing is drawn.
  d.localTime += 0.2f;
  const float vx = p.velocity.x;
  d.UpdateParticle(p);
  EXPECT_EQ(p.velocity.x, vx);
  EXPECT_EQ(rand(), r());
}

TEST(Sparkle, InitAndSizeFollowingTheFadePhase) {
  ParticleEnv env;
  DS_SparkleConstructor d;
  CentreRect(d);
  d.size.SetRaw(20);
  ParticleRecord p = SquareParticle(3.0f);
  d.InitParticle(p);
  Draws r;
  const float vx = 50.0f * r.Rnd() - 25.0f;
  const float vy = 50.0f * r.Rnd() - 25.0f;
  const float x = 256.0f + r.Rnd() * 512.0f;
  const float y = 192.0f + r.Rnd() * 384.0f;
  EXPECT_FLOAT_EQ(p.velocity.x, vx);
  EXPECT_FLOAT_EQ(p.velocity.y, vy);
  EXPECT_FLOAT_EQ(p.position.x, x);
  EXPECT_FLOAT_EQ(p.position.y, y);
  EXPECT_FLOAT_EQ(p.fadePhase, r.Rnd());
  EXPECT_EQ(p.halfWidth, 3.0f);  // left as it was

  struct Case {
    float phase, hw, hh;
  };
  // Side 20 at phase 1, 10 at phase 0, slightly lower than wide between.
  for (const Case& c : {Case{1.0f, 10.0f, 10.0f}, Case{0.0f, 5.0f, 5.0f}, Case{0.5f, 7.5f, 6.875f}}) {
    d.step = 0.0f;
    p.fadePhase = c.phase;
    p.phaseRate = 0.0f;
    d.UpdateParticle(p);
    EXPECT_FLOAT_EQ(p.halfWidth, c.hw) << c.phase;
    EXPECT_FLOAT_EQ(p.halfHeight, c.hh) << c.phase;
  }
}

TEST(Fish, InitFacesTheDirectionOfTravel) {
  ParticleEnv env;
  DS_FishConstructor d;
  CentreRect(d);
  d.size.SetRaw(40);
  d.colour.SetRaw(0x00203040);
  // Draw until a fish swims left, then one swimming right.
  Draws r;
  for (int i = 0; i < 4; ++i) {
    ParticleRecord p = SquareParticle(1.0f);
    p.aspect = 0.5f;
    d.InitParticle(p);
    const float vx = -80.0f + r.Rnd() * 160.0f;
    const float vy = -50.0f + r.Rnd() * 100.0f;
    const float x = 256.0f + r.Rnd() * 512.0f;
    const float y = 192.0f + r.Rnd() * 384.0f;
    EXPECT_FLOAT_EQ(p.velocity.x, vx);
    EXPECT_FLOAT_EQ(p.velocity.y, vy);
    EXPECT_FLOAT_EQ(p.position.x, x);
    EXPECT_FLOAT_EQ(p.position.y, y);
    EXPECT_EQ(p.halfWidth, vx < 0 ? -20.0f : 20.0f);
    EXPECT_EQ(p.halfHeight, 10.0f);
    EXPECT_EQ(p.colour, 0xFF403020u);
  }
}

TEST(Fish, TurnsOnlyWhenWhollyOutside) {
  ParticleEnv env;
  DS_FishConstructor d;
  CentreRect(d);
  d.step = 0.0f;
  struct Case {
    float x, y, vx, vy;
    float expectVx, expectHw, expectVy;
  };
  // Half sizes 10; rectangle 256..768 x 192..576.
  const Case cases[] = {
      {775.0f, 300.0f, 5.0f, 1.0f, 5.0f, 10.0f, 1.0f},     // partly out on the right: keeps on
      {779.0f, 300.0f, 5.0f, 1.0f, -5.0f, -10.0f, 1.0f},   // wholly out: turns and mirrors
      {247.0f, 300.0f, -5.0f, 1.0f, -5.0f, 10.0f, 1.0f},   // partly out on the left
      {240.0f, 300.0f, -5.0f, 1.0f, 5.0f, 10.0f, 1.0f},    // wholly out on the left
      {500.0f, 201.0f, 5.0f, -3.0f, 5.0f, 10.0f, 3.0f},    // top edge above the top side
      {500.0f, 567.0f, 5.0f, 3.0f, 5.0f, 10.0f, -3.0f},    // bottom edge below the bottom
      {500.0f, 565.0f, 5.0f, 3.0f, 5.0f, 10.0f, 3.0f},     // inside
  };
  for (const Case& c : cases) {
    ParticleRecord p = SquareParticle(10.0f);
    p.position = D3DXVECTOR3(c.x, c.y, 0);
    p.velocity = D3DXVECTOR3(c.vx, c.vy, 0);
    d.UpdateParticle(p);
    EXPECT_EQ(p.velocity.x, c.expectVx) << c.x << "," << c.y;
    EXPECT_EQ(p.halfWidth, c.expectHw) << c.x << "," << c.y;
    EXPECT_EQ(p.velocity.y, c.expectVy) << c.x << "," << c.y;
  }
}

TEST(Fish, CourseChangesFollowTheAbsoluteSlideTime) {
  ParticleEnv env;
  DS_FishConstructor d;
  d.step = 0.0f;
  ParticleRecord p = SquareParticle(10.0f);
  p.position = D3DXVECTOR3(500, 300, 0);
  p.velocity = D3DXVECTOR3(-30.0f, 7.0f, 0);
  p.timer = 5.0f;
  d.lastTime = 5.5f;  // within a second of the last change: no draw
  d.UpdateParticle(p);
  EXPECT_EQ(p.velocity.x, -30.0f);
  EXPECT_EQ(p.timer, 5.0f);

  d.lastTime = 2.0f;  // a slide restarted earlier: still no change
  d.UpdateParticle(p);
  EXPECT_EQ(p.timer, 5.0f);

  // Past the second: one draw, and on an odd one the new speeds (vx keeps its sign).
  Draws r;
  float vx = -30.0f, vy = 7.0f;
  for (float t : {6.5f, 8.0f, 9.5f, 11.0f}) {
    d.lastTime = t;
    if (r.Odd()) {
      vx = -std::fabs(-80.0f + r.Rnd() * 160.0f);
      vy = -50.0f + r.Rnd() * 100.0f;
    }
    d.UpdateParticle(p);
    EXPECT_EQ(p.timer, t);
    EXPECT_FLOAT_EQ(p.velocity.x, vx) << t;
    EXPECT_FLOAT_EQ(p.velocity.y, vy) << t;
  }
  EXPECT_NE(p.velocity.x, -30.0f);
}

TEST(Ghost, FadesAndRespawnsThroughItsOwnInit) {
  ParticleEnv env;
  DS_GhostConstructor d;
  CentreRect(d);
  d.phaseMin = 0.1f;
  d.step = 0.1f;
  ParticleRecord p = SquareParticle(10.0f, -1.0f);
  p.position = D3DXVECTOR3(500, 300, 0);
  p.fadePhase = 0.15f;  // fades below the minimum in this step
  p.timer = 100.0f;     // no course change
  d.UpdateParticle(p);
  Draws r;
  r.Skip(4);  // the fish's speeds and place
  r.Rnd();    // the ghost's fade phase, then overridden by the minimum
  EXPECT_EQ(p.fadePhase, 0.1f);
  EXPECT_EQ(p.phaseRate, 1.0f);
  EXPECT_EQ(rand(), r());
  EXPECT_EQ(p.colour >> 24, static_cast<unsigned>(127 * 0.1f));

  // The ghost's own InitParticle is the fish's plus a fade-phase draw.
  ResetRandForTesting();
  ParticleRecord q = SquareParticle(10.0f);
  d.InitParticle(q);
  Draws s;
  s.Skip(4);
  EXPECT_FLOAT_EQ(q.fadePhase, s.Rnd());
}

TEST(Bird, KeepsAtLeastSevenTenthsOfTheLargestSpeed) {
  ParticleEnv env;
  DS_BirdConstructor d;  // 80 and 50
  d.step = 0.0f;
  struct Case {
    float vy, expectVy;
  };
  for (const Case& c : {Case{0.0f, 35.0f}, Case{-17.5f, 27.5f}, Case{40.0f, 40.0f}, Case{-36.0f, -36.0f}}) {
    ParticleRecord p = SquareParticle(10.0f);
    p.position = D3DXVECTOR3(500, 300, 0);
    p.velocity = D3DXVECTOR3(70.0f, c.vy, 0);
    p.timer = 100.0f;
    d.UpdateParticle(p);
    EXPECT_FLOAT_EQ(p.velocity.y, c.expectVy) << c.vy;
    EXPECT_EQ(p.velocity.x, 70.0f);
  }
  // A slow horizontal speed is raised to between 56 and 80, keeping its sign.
  for (float vx : {10.0f, -10.0f, 0.0f}) {
    ResetRandForTesting();
    ParticleRecord p = SquareParticle(10.0f);
    p.position = D3DXVECTOR3(500, 300, 0);
    p.velocity = D3DXVECTOR3(vx, 40.0f, 0);
    p.timer = 100.0f;
    d.UpdateParticle(p);
    Draws r;
    const float expect = 0.7f * 80.0f + r.Rnd() * (80.0f - 0.7f * 80.0f);
    EXPECT_FLOAT_EQ(p.velocity.x, std::copysign(expect, vx)) << vx;
  }
}

TEST(Fog, InitDrawsPlaceSpeedPhaseAndSpin) {
  ParticleEnv env;
  DS_FogConstructor d;
  CentreRect(d);
  ParticleRecord p = SquareParticle(10.0f);
  d.InitParticle(p);
  Draws r;
  const float x = 256.0f + r.Rnd() * 512.0f;
  const float y = 192.0f + r.Rnd() * 384.0f;
  const float vx = -40.0f + r.Rnd() * 80.0f;
  const float vy = -40.0f + r.Rnd() * 80.0f;
  const float phase = r.Rnd();
  const float spin = r.Rnd() * 0.008f - 0.004f;
  EXPECT_FLOAT_EQ(p.position.x, x);
  EXPECT_FLOAT_EQ(p.position.y, y);
  EXPECT_FLOAT_EQ(p.velocity.x, vx);
  EXPECT_FLOAT_EQ(p.velocity.y, vy);
  EXPECT_FLOAT_EQ(p.fadePhase, phase);
  EXPECT_FLOAT_EQ(p.spin._11, std::cos(spin));
  EXPECT_FLOAT_EQ(p.spin._12, std::sin(spin));

  // Each update turns the axes by the spin, whatever the step.
  d.step = 0.0f;
  p.phaseRate = 0.0f;
  d.UpdateParticle(p);
  d.UpdateParticle(p);
  EXPECT_NEAR(p.xAxis.x, std::cos(2 * spin), 1e-6f);
  EXPECT_NEAR(p.xAxis.y, std::sin(2 * spin), 1e-6f);
  EXPECT_NEAR(p.yAxis.x, -std::sin(2 * spin), 1e-6f);
}

TEST(Fog, PhaseStaysWithinBoundsAndCentreBounces) {
  ParticleEnv env;
  DS_FogConstructor d;
  CentreRect(d);
  d.step = 0.05f;
  ParticleRecord p = SquareParticle(10.0f, 3.0f);
  p.position = D3DXVECTOR3(500, 300, 0);
  p.velocity = D3DXVECTOR3(60.0f, -45.0f, 0);
  p.spin = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  p.fadePhase = 0.5f;
  bool left = false, right = false, top = false, bottom = false;
  for (int i = 0; i < 2000; ++i) {
    d.UpdateParticle(p);
    ASSERT_GE(p.fadePhase, 0.2f);
    ASSERT_LE(p.fadePhase, 1.0f);
    // The centre never gets further out than one step past a side.
    ASSERT_GT(p.position.x, 256.0f - 3.1f);
    ASSERT_LT(p.position.x, 768.0f + 3.1f);
    ASSERT_GT(p.position.y, 192.0f - 2.3f);
    ASSERT_LT(p.position.y, 576.0f + 2.3f);
    left |= p.position.x < 260.0f;
    right |= p.position.x > 764.0f;
    top |= p.position.y < 196.0f;
    bottom |= p.position.y > 572.0f;
  }
  EXPECT_TRUE(left && right && top && bottom);
  EXPECT_EQ(rand(), Draws{}());  // fog never respawns
}

TEST(Lightning, InitIsDarkTiltedAndMaybeMirrored) {
  ParticleEnv env;
  DS_LightingConstructor d;
  CentreRect(d);
  d.size.SetRaw(40);
  Draws r;
  for (int i = 0; i < 4; ++i) {
    ParticleRecord p = SquareParticle(1.0f);
    p.aspect = 2.0f;
    p.fadePhase = 0.7f;
    d.InitParticle(p);
    EXPECT_EQ(p.halfHeight, 20.0f);
    EXPECT_EQ(p.halfWidth, 10.0f);
    const float x = 266.0f + r.Rnd() * 492.0f;
    const float y = 212.0f + r.Rnd() * 344.0f;
    const float tilt = r.Rnd() * 0.7853982f - 0.3926991f;
    const float mirror = r.Odd() ? -1.0f : 1.0f;
    EXPECT_FLOAT_EQ(p.position.x, x);
    EXPECT_FLOAT_EQ(p.position.y, y);
    EXPECT_NEAR(p.xAxis.x, mirror * std::cos(tilt), 1e-6f);
    EXPECT_NEAR(p.xAxis.y, mirror * std::sin(tilt), 1e-6f);
    EXPECT_NEAR(p.yAxis.x, -std::sin(tilt), 1e-6f);
    EXPECT_NEAR(p.yAxis.y, std::cos(tilt), 1e-6f);
    EXPECT_EQ(p.fadePhase, 0.0f);
  }
}

TEST(Lightning, FlashesFadeInASixthAndDarkOnesRelightAfterASecond) {
  ParticleEnv env;
  DS_LightingConstructor d;
  CentreRect(d);
  d.size.SetRaw(40);
  ParticleRecord p = SquareParticle(10.0f);
  // At speed 50 and 100 frames a second, a lit flash not re-lit is dark after 1/6 s.
  // The one draw after 0.15 s is even (the third of the sequence).
  Draws skipped;
  skipped.Skip(3);
  rand();
  rand();
  p.fadePhase = 1.0f;
  float t = 0.0f;
  d.StepTime(t);
  int frames = 0;
  while (p.fadePhase > 0.0f && frames < 100) {
    t += 0.01f;
    d.StepTime(t);
    d.UpdateParticle(p);
    ++frames;
  }
  EXPECT_EQ(frames, 17);
  EXPECT_EQ(p.fadePhase, 0.0f);
  EXPECT_EQ(p.timer, d.localTime);
  EXPECT_EQ(p.colour >> 24, 0u);
  EXPECT_EQ(rand(), skipped()) << "one draw, 0.15 after the flash";

  // Dark: every further second one draw; an odd one relocates and lights the flash.
  ResetRandForTesting();
  Draws r;
  const float darkSince = d.localTime;
  for (int second = 1; second <= 6; ++second) {
    d.localTime = darkSince + 1.01f * static_cast<float>(second);
    const D3DXVECTOR3 before = p.position;
    const bool lit = r.Odd();
    if (lit) r.Skip(4);  // place, tilt, mirror
    d.UpdateParticle(p);
    EXPECT_EQ(p.timer, d.localTime);
    EXPECT_EQ(p.fadePhase, lit ? 1.0f : 0.0f) << second;
    EXPECT_EQ(p.colour >> 24, lit ? 255u : 0u);
    if (!lit) {
      EXPECT_EQ(p.position, before);
    }
    p.fadePhase = 0.0f;
  }
  EXPECT_EQ(rand(), r());
}

TEST(Lightning, ALitFlashMayFlashAgainInPlace) {
  ParticleEnv env;
  DS_LightingConstructor d;
  d.step = 0.01f;
  ParticleRecord p = SquareParticle(10.0f);
  p.position = D3DXVECTOR3(300, 300, 0);
  p.fadePhase = 0.5f;
  d.localTime = 0.2f;  // more than 0.15 after the last draw
  d.UpdateParticle(p);
  Draws r;
  EXPECT_FLOAT_EQ(p.fadePhase, r.Odd() ? 1.0f : 0.44f);
  EXPECT_EQ(p.position, D3DXVECTOR3(300, 300, 0));
  EXPECT_EQ(p.timer, 0.2f);
}

TEST(Grass, BladesStandOnTheBottomAndSwayAboutTheirRoot) {
  ParticleEnv env;
  DS_GrassConstructor d;
  CentreRect(d);
  ParticleRecord p = SquareParticle(4.0f);
  p.halfHeight = 30.0f;
  d.InitParticle(p);
  Draws r;
  const float x = 256.0f + r.Rnd() * 512.0f;
  const float phase = r.Rnd() * 1.5707964f;
  const float mirror = r.Odd() ? -1.0f : 1.0f;
  EXPECT_FLOAT_EQ(p.position.x, x);
  EXPECT_EQ(p.position.y, 576.0f - 30.0f);
  EXPECT_EQ(p.velocity.z, p.position.x);
  EXPECT_FLOAT_EQ(p.velocity.y, phase);
  EXPECT_EQ(p.xAxis, D3DXVECTOR3(mirror, 0, 0));

  // Amplitude 0: upright.
  d.amplitude = 0.0f;
  d.UpdateParticle(p);
  EXPECT_NEAR(p.yAxis.x, 0.0f, 1e-6f);
  EXPECT_NEAR(p.position.x, x, 1e-3f);

  // A blade at the view's left edge with phase 0 at local time pi/2 leans by the full
  // amplitude; the lower edge stays on the root.
  p.velocity = D3DXVECTOR3(0, 0, 0);
  p.position.x = 0.0f;
  d.amplitude = 30.0f;
  d.localTime = 1.5707964f;
  d.UpdateParticle(p);
  EXPECT_NEAR(p.yAxis.x, 1.0f / std::tan(60.0f * 3.1415927f / 180.0f), 1e-5f);
  EXPECT_NEAR(p.position.x + p.yAxis.x * p.halfHeight, 0.0f, 1e-4f);
}

TEST(Grass, NoViewWidthMeansNoWaveAcrossTheView) {
  ParticleEnv env;
  DS_GrassConstructor d;
  ViewMetrics empty;
  UseViewMetrics(&empty);
  ParticleRecord p = SquareParticle(4.0f);
  p.position.x = 50.0f;
  p.velocity = D3DXVECTOR3(0, 0, 50.0f);
  d.localTime = 1.5707964f;
  d.amplitude = 30.0f;
  d.UpdateParticle(p);
  EXPECT_TRUE(std::isfinite(p.position.x));
  EXPECT_NEAR(p.yAxis.x, 0.57735f, 1e-4f);
  UseViewMetrics(nullptr);
}

}  // namespace
}  // namespace kindtest
