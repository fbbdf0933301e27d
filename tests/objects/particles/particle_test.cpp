// One particle: creation defaults and half sizes, its colour, the fade-phase step and the
// tests against the description's rectangle.
#include <gtest/gtest.h>

#include "tests/objects/particles/particles_fixture.h"

namespace particletest {
namespace {

// Init makes the long side's half size half of size and scales the short side by the picture's
// aspect. With an atlas, one frame is the picture width over the frame count: 200 x 100 in four
// frames is 50 x 100, so height becomes the long side. Init also sets velocity.y to 0, places the
// particle at (100, 100), and resets uStart, vEnd and xAxis whatever they held.
TEST(Particle, InitGivesDefaultsAndHalfSizesFromPictureAndAtlas) {
  ParticleEnv env;
  struct Case {
    int w, h;
    bool atlas;
    unsigned frames;
    float halfWidth, halfHeight;
  };
  const Case cases[] = {
      {200, 100, false, 1, 20, 10},  // wide picture: the width is the long side
      {200, 100, true, 4, 10, 20},   // four atlas frames of 50 x 100
      {100, 100, false, 1, 20, 20},
      {100, 400, false, 1, 5, 20},
  };
  for (const Case& c : cases) {
    TestKind d;
    // A distinct key for each size keeps each case's picture apart in the manager.
    d.picture.SetKeyRaw(FileKey{u"p.png", c.w * 1000 + c.h});
    env.Picture(d.picture.GetKey(), c.w, c.h);
    d.size.SetRaw(40);
    d.atlas = c.atlas;
    d.atlasFrameCount = c.frames;
    ParticleRecord p;
    p.velocity = D3DXVECTOR3(1, 2, 3);
    p.uStart = 0.5f;
    p.xAxis = D3DXVECTOR3(0, 1, 0);
    p.Init(d);
    EXPECT_FLOAT_EQ(p.halfWidth, c.halfWidth) << c.w << "x" << c.h << " atlas " << c.atlas;
    EXPECT_FLOAT_EQ(p.halfHeight, c.halfHeight) << c.w << "x" << c.h << " atlas " << c.atlas;
    EXPECT_EQ(p.velocity.y, 0.0f);
    EXPECT_EQ(p.position.x, 100.0f);
    EXPECT_EQ(p.position.y, 100.0f);
    EXPECT_EQ(p.uStart, 0.0f);
    EXPECT_EQ(p.vEnd, 1.0f);
    EXPECT_EQ(p.xAxis.x, 1.0f);
    EXPECT_EQ(p.xAxis.y, 0.0f);
  }
}

// sizeFactor is min + draw / 32767 * (max - min). With the first draw 41 that gives 1 + 41 / 32767
// * 2. The half height is then sizeFactor times half of size 10.
TEST(Particle, SizeFactorIsDrawnBetweenTheBounds) {
  ParticleEnv env;  // rand() from its first value, 41
  TestKind d;
  d.size.SetRaw(10);
  d.sizeFactorMin = 1.0f;
  d.sizeFactorMax = 3.0f;
  ParticleRecord p;
  p.Init(d);
  EXPECT_FLOAT_EQ(p.sizeFactor, 1.0f + 41.0f / 32767.0f * 2.0f);
  EXPECT_FLOAT_EQ(p.halfHeight, p.sizeFactor * 5.0f);  // no picture: aspect 1
  EXPECT_FLOAT_EQ(p.halfWidth, p.halfHeight);
}

// CornerPoint is position - halfWidth * xAxis - halfHeight * yAxis. Upright that gives (50 - 10,
// 40 - 5) = (40, 35). With xAxis (0, 1) and yAxis (-1, 0) it gives (50 + 5, 40 - 10) = (55, 30).
TEST(Particle, CornerPointSpansFromTheAxes) {
  ParticleRecord p;
  p.position = D3DXVECTOR3(50, 40, 0);
  p.halfWidth = 10;
  p.halfHeight = 5;
  D3DXVECTOR3 c = p.CornerPoint();
  EXPECT_EQ(c.x, 40.0f);
  EXPECT_EQ(c.y, 35.0f);
  p.xAxis = D3DXVECTOR3(0, 1, 0);  // turned a quarter
  p.yAxis = D3DXVECTOR3(-1, 0, 0);
  c = p.CornerPoint();
  EXPECT_EQ(c.x, 55.0f);
  EXPECT_EQ(c.y, 30.0f);
}

TEST(Particle, ColourTakesAlphaTimesPhaseAndTheTintAsRgb) {
  struct Case {
    ULONG tint;
    unsigned transparency;
    float phase;
    D3DCOLOR expected;
  };
  const Case cases[] = {
      {0x000000FF, 0, 1.0f, 0xFFFF0000},    // red COLORREF
      {0x00FF8000, 0, 0.5f, 0x7F0080FF},    // blue-ish, half faded
      {0x00FFFFFF, 0, 1.5f, 0x7EFFFFFF},    // 382.5 wraps to 126
      {0x00FFFFFF, 100, 1.0f, 0x00FFFFFF},  // fully transparent
      {0x00FFFFFF, 0, 0.0f, 0x00FFFFFF},
  };
  for (const Case& c : cases) {
    TestKind d;
    d.colour.SetRaw(c.tint);
    d.transparency.Set(c.transparency);
    ParticleRecord p;
    p.fadePhase = c.phase;
    ParticleColour(d, p);
    EXPECT_EQ(p.colour, c.expected) << std::hex << c.tint << " " << c.phase;
  }
}

// Each step adds phaseRate * d.step to fadePhase and recolours. First, 0.9 + 0.4 * 0.5 = 1.1 is
// clamped to the maximum 1.0 and the rate turns negative. Next, 1.0 - 0.2 = 0.8 gives alpha 255 *
// 0.8 = 204. Last, 0.3 - 0.2 = 0.1 falls below the minimum 0.2: the particle is initialised again
// and restarts at the minimum with a positive rate and alpha 255 * 0.2 = 51.
TEST(Particle, FadePhaseBouncesAndRespawnsBelowTheMinimum) {
  TestKind d;
  d.phaseMin = 0.2f;
  d.phaseMax = 1.0f;
  d.step = 0.5f;
  ParticleRecord p;
  p.fadePhase = 0.9f;
  p.phaseRate = 0.4f;  // up past the maximum
  StepFadePhase(d, p);
  EXPECT_FLOAT_EQ(p.fadePhase, 1.0f);
  EXPECT_FLOAT_EQ(p.phaseRate, -0.4f);
  EXPECT_EQ(d.inits, 0);
  StepFadePhase(d, p);  // 0.8
  EXPECT_FLOAT_EQ(p.fadePhase, 0.8f);
  EXPECT_EQ(p.colour >> 24, 204u);
  p.fadePhase = 0.3f;
  StepFadePhase(d, p);  // 0.1: placed anew, fades in from the minimum
  EXPECT_EQ(d.inits, 1);
  EXPECT_FLOAT_EQ(p.fadePhase, 0.2f);
  EXPECT_FLOAT_EQ(p.phaseRate, 0.4f);
  EXPECT_EQ(p.colour >> 24, 51u);
}

// The plain tests hold only once the particle is wholly outside: 245 + 10 = 255 < 256 is out, but
// 246 + 10 = 256 touches. The Simple tests hold as soon as an edge crosses: 201 - 10 = 191 < 192.
// A mirrored, negative half width counts by its size, so 250 with -10 is judged as 250 + 10 = 260,
// not out.
TEST(Particle, BoundsTestsAgainstTheRectangle) {
  ParticleEnv env;  // 1024 x 768
  TestKind d;
  d.relLeft = 0.25f;   // 256
  d.relRight = 0.75f;  // 768
  d.relTop = 0.25f;    // 192
  d.relBottom = 0.5f;  // 384
  using Test = bool (*)(const DS_ViewObjCtrl&, const ParticleRecord&);
  struct Case {
    const char* name;
    Test test;
    float x, y, hw, hh;
    bool expected;
  };
  const Case cases[] = {
      {"left, wholly out", ParticleBounds::OutLeft, 245, 300, 10, 10, true},
      {"left, touching", ParticleBounds::OutLeft, 246, 300, 10, 10, false},
      {"left, mirrored", ParticleBounds::OutLeft, 250, 300, -10, 10, false},
      {"right", ParticleBounds::OutRight, 779, 300, 10, 10, true},
      {"right, mirrored", ParticleBounds::OutRight, 777, 300, -10, 10, false},
      {"bottom", ParticleBounds::OutBottom, 300, 395, 10, 10, true},
      {"bottom, inside", ParticleBounds::OutBottom, 300, 390, 10, 10, false},
      {"top", ParticleBounds::OutTop, 300, 181, 10, 10, true},
      {"top simple", ParticleBounds::OutTopSimple, 300, 201, 10, 10, true},
      {"top simple, inside", ParticleBounds::OutTopSimple, 300, 202, 10, 10, false},
      {"bottom simple", ParticleBounds::OutBottomSimple, 300, 375, 10, 10, true},
      {"right simple", ParticleBounds::OutRightSimple, 759, 300, 10, 10, true},
      {"right simple, inside", ParticleBounds::OutRightSimple, 758, 300, 10, 10, false},
  };
  for (const Case& c : cases) {
    ParticleRecord p;
    p.position = D3DXVECTOR3(c.x, c.y, 0);
    p.halfWidth = c.hw;
    p.halfHeight = c.hh;
    EXPECT_EQ(c.test(d, p), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace particletest
