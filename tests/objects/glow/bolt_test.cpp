// The discharge's bolt: random paths from start to end, the segments placed on the
// morphing bolt by the render object, their texture halves and end caps, and the order of
// the random draws from the generator's first value.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "objects/pictures/DS_DischargeFXConstructor.h"
#include "objects/pictures/DS_GlowingObj.h"
#include "tests/objects/particles/particles_fixture.h"

namespace glow {
namespace {

using particletest::ParticleEnv;

constexpr float kTolerance = 1e-4f;

void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, kTolerance) << what;
  EXPECT_NEAR(a.y, b.y, kTolerance) << what;
  EXPECT_NEAR(a.z, b.z, kTolerance) << what;
}

std::vector<BoltPoint> Path(DS_DischargeFXConstructor& d, std::size_t n) {
  std::vector<BoltPoint> path(n);
  d.GeneratePath(path);
  return path;
}

DS_DischargeFXConstructor Bolt(D3DXVECTOR3 s, D3DXVECTOR3 e, unsigned jitter) {
  DS_DischargeFXConstructor d;
  d.start.SetRaw(s);
  d.end.SetRaw(e);
  d.jitter.Set(jitter);
  return d;
}

TEST(BoltPath, StraightWithoutJitter) {
  ParticleEnv env;
  struct Case {
    D3DXVECTOR3 s, e;
    std::size_t n;
  };
  const Case cases[] = {{{100, 100, 0}, {300, 100, 0}, 4},
                        {{10, 20, 0}, {40, 60, 0}, 1},  // one segment: a 3-4-5 triangle
                        {{0, 0, 0}, {0, -90, 0}, 3}};
  for (const Case& c : cases) {
    auto d = Bolt(c.s, c.e, 0);
    const auto path = Path(d, c.n);
    const D3DXVECTOR3 whole = c.e - c.s;
    const float len = std::sqrt(whole.x * whole.x + whole.y * whole.y);
    const D3DXVECTOR3 dir = whole / len;
    const D3DXVECTOR3 cross = D3DXVECTOR3(whole.y, -whole.x, 0) / len;
    for (std::size_t i = 0; i < c.n; ++i) {
      SCOPED_TRACE(i);
      ExpectNear(path[i].direction, dir, "direction");
      ExpectNear(path[i].cross, cross, "cross");
      EXPECT_NEAR(path[i].length, len / static_cast<float>(c.n), kTolerance);
      ExpectNear(path[i].position, c.s + dir * (len * (static_cast<float>(i) + 0.5f) / static_cast<float>(c.n)),
                 "middle");
    }
  }
  // From (100, 100) to (300, 100) the bolt's cross points up the screen.
  auto d = Bolt({100, 100, 0}, {300, 100, 0}, 50);
  for (const BoltPoint& p : Path(d, 5)) ExpectNear(p.cross, D3DXVECTOR3(0, -1, 0), "cross");
}

TEST(BoltPath, JaggedPathStillEndsAtTheEnd) {
  ParticleEnv env;
  auto d = Bolt({50, 300, 0}, {400, 120, 0}, 100);  // shear factors in [-1, 1]
  for (std::size_t n : {2u, 7u, 30u}) {
    const auto path = Path(d, n);
    D3DXVECTOR3 p = d.start.Get();
    bool bent = false;
    for (const BoltPoint& b : path) {
      EXPECT_NEAR(std::hypot(b.direction.x, b.direction.y), 1.0f, kTolerance);
      ExpectNear(b.position, p + b.direction * (b.length * 0.5f), "middle of the segment");
      p = p + b.direction * b.length;
      bent = bent || std::fabs(b.direction.y * 350.0f + b.direction.x * 180.0f) > 1.0f;
    }
    ExpectNear(p, d.end.Get(), "end");
    EXPECT_TRUE(bent) << n;
  }
}

TEST(BoltPath, ShearDrawsInOrder) {
  ParticleEnv env;  // rand(): 41, 18467, ...
  auto d = Bolt({0, 0, 0}, {100, 50, 0}, 50);
  const auto path = Path(d, 2);
  // First segment: a1 from 41, a2 from 18467, each -0.5 + r x 1.0.
  const float a1 = -0.5f + 41.0f / 32767.0f;
  const float a2 = -0.5f + 18467.0f / 32767.0f;
  D3DXVECTOR3 dir(100 + a1 * 50, 50 + a2 * 100, 0);
  dir = dir / std::hypot(dir.x, dir.y);
  ExpectNear(path[0].direction, dir, "first segment");
  EXPECT_NEAR(path[0].length, std::hypot(100.0f, 50.0f) / 2.0f, kTolerance);
  // The last segment is not sheared and draws nothing.
  EXPECT_EQ(rand(), 6334);
}

TEST(BoltPath, PathsOfNewSegmentsComeFromTheirOwnDraws) {
  // Each new segment remakes both paths; the paths are made when first needed, from the
  // draws of the last segment made, and the generator goes on as if they had been made
  // at once.
  for (unsigned count : {1u, 2u, 6u}) {
    SCOPED_TRACE(count);
    ParticleEnv env;
    auto eager = Bolt({0, 0, 0}, {90, 40, 0}, 80);
    rand();  // something drawn before
    std::vector<BoltPoint> previous(count), next(count);
    eager.GeneratePath(previous);
    eager.GeneratePath(next);
    const int after = rand();

    ResetRandForTesting();
    auto owed = Bolt({0, 0, 0}, {90, 40, 0}, 80);
    owed.count.SetRaw(count);
    ParticleRecord p;
    owed.InitParticle(p);  // a first segment: its paths are replaced by the next ones
    ResetRandForTesting();
    rand();
    owed.InitParticle(p);
    EXPECT_EQ(rand(), after);
    owed.SettlePaths();
    ASSERT_EQ(owed.nextPath.size(), count);
    for (unsigned i = 0; i < count; ++i) {
      EXPECT_EQ(owed.previousPath[i].position, previous[i].position) << i;
      EXPECT_EQ(owed.nextPath[i].direction, next[i].direction) << i;
    }
  }
}

class DischargeObject : public ::testing::Test {
 protected:
  // A discharge of count segments from (0, 100) to (200, 100), made as a slide makes it.
  void Make(unsigned count, unsigned jitter = 50, unsigned flicker = 100) {
    DS_DischargeFXConstructor d;
    d.start.SetRaw(D3DXVECTOR3(0, 100, 0));
    d.end.SetRaw(D3DXVECTOR3(200, 100, 0));
    d.count.SetRaw(count);
    d.size.SetRaw(16);
    d.jitter.Set(jitter);
    d.flicker.Set(flicker);
    std::unique_ptr<DS_ABObj> o = d.CreateABObj();
    obj_.reset(static_cast<DS_GlowingObj*>(o.release()));
  }
  DS_DischargeFXConstructor& Owner() { return static_cast<DS_DischargeFXConstructor&>(*obj_->GlowOwner()); }
  ParticleRecord& Particle(std::size_t i) { return *obj_->particles[i]; }

  ParticleEnv env_;
  std::unique_ptr<DS_GlowingObj> obj_;
};

TEST_F(DischargeObject, OneSegmentSpansTheWholeBolt) {
  Make(1);
  obj_->Update(0.05f);
  const ParticleRecord& p = Particle(0);
  ExpectNear(p.position, D3DXVECTOR3(100, 100, 0), "middle");
  ExpectNear(p.xAxis, D3DXVECTOR3(1, 0, 0), "along");
  ExpectNear(p.yAxis, D3DXVECTOR3(0, -1, 0), "across");
  EXPECT_NEAR(p.halfWidth, 100.0f, kTolerance);
  EXPECT_EQ(p.halfHeight, 8.0f);
  EXPECT_EQ(p.uStart, 0.0f);
  EXPECT_EQ(p.uEnd, 1.0f);
  EXPECT_EQ(p.colour, 0xFFCCFFFFu);  // red 0xCC in the low byte of the colour
}

TEST_F(DischargeObject, EndCapsOnlyAtTheEnds) {
  Make(3);
  obj_->Update(0.05f);
  const float caps[3][2] = {{0.0f, 0.805f}, {0.195f, 0.805f}, {0.195f, 1.0f}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Particle(i).uStart, caps[i][0]) << i;
    EXPECT_EQ(Particle(i).uEnd, caps[i][1]) << i;
  }
  // The next update starts again with the first segment.
  obj_->Update(0.1f);
  EXPECT_EQ(Particle(0).uStart, 0.0f);
  EXPECT_EQ(Owner().segmentIndex, 3);
}

TEST_F(DischargeObject, BoltMorphsFromThePreviousPathToTheNext) {
  Make(4);
  DS_DischargeFXConstructor& d = Owner();
  const std::vector<BoltPoint> first = d.previousPath, second = d.nextPath;
  auto mid = [](const BoltPoint& a, const BoltPoint& b) { return (a.position + b.position) * 0.5f; };
  // Morph 50 (5 per unit of local time): after 0.1 the bolt is half-way.
  obj_->Update(0.1f);
  for (std::size_t i = 0; i < 4; ++i) ExpectNear(Particle(i).position, mid(first[i], second[i]), "half-way");
  // The paths are renewed only once more than 0.1 has passed since the last renewal,
  // at the start of an update.
  obj_->Update(0.2f);
  EXPECT_EQ(d.lastPathTime, 0.0f);
  for (std::size_t i = 0; i < 4; ++i) ExpectNear(Particle(i).position, second[i].position, "arrived");
  obj_->Update(0.3f);
  EXPECT_NEAR(d.lastPathTime, 0.2f, 1e-6);
  for (std::size_t i = 0; i < 4; ++i) {
    ExpectNear(d.previousPath[i].position, second[i].position, "the next path became the previous");
    ExpectNear(Particle(i).position, mid(second[i], d.nextPath[i]), "half-way to the new path");
  }
  ExpectNear(d.nextPath[3].position + d.nextPath[3].direction * (d.nextPath[3].length * 0.5f),
             D3DXVECTOR3(200, 100, 0), "the new path ends at the end");
}

TEST_F(DischargeObject, TextureHalvesFlickerFromTheGenerator) {
  // One segment: making it draws 41 (size factor) and 18467 (mirroring); its paths have
  // no sheared segment and draw nothing. Each re-choice then draws the half (even: lower)
  // and the exchange (odd).
  Make(1);
  struct Step {
    float t;
    float vStart, vEnd;
  };
  const Step steps[] = {
      {0.05f, 0.5f, 1.0f},  // 6334 even, 26500 even
      {0.10f, 0.0f, 0.5f},  // 19169 odd, 15724 even
      {0.15f, 0.5f, 1.0f},  // 11478 even, 29358 even
      {0.20f, 0.5f, 1.0f},  // 26962 even, 24464 even
      {0.25f, 0.5f, 0.0f},  // 5705 odd, 28145 odd: exchanged
  };
  for (const Step& s : steps) {
    obj_->Update(s.t);
    EXPECT_EQ(Particle(0).vStart, s.vStart) << s.t;
    EXPECT_EQ(Particle(0).vEnd, s.vEnd) << s.t;
    EXPECT_EQ(Particle(0).timer, s.t);
  }
  EXPECT_EQ(rand(), 23281);
}

TEST_F(DischargeObject, SlowFlickerKeepsTheHalfForATenthOfASecond) {
  Make(1, 50, 0);  // flicker 0: re-chosen after more than 0.1 s of slide time
  const float times[] = {0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f};
  const float chosenAt[] = {0.0f, 0.0f, 0.15f, 0.15f, 0.15f, 0.3f};
  for (std::size_t i = 0; i < 6; ++i) {
    obj_->Update(times[i]);
    EXPECT_EQ(Particle(0).timer, chosenAt[i]) << times[i];
  }
  // Two re-choices of two draws each: 6334, 26500, 19169, 15724.
  EXPECT_EQ(rand(), 11478);
}

TEST_F(DischargeObject, CountChangesKeepEveryLookupInsideThePaths) {
  Make(5);
  Owner().count.Set(2);
  obj_->Update(0.05f);  // five particles, two drawn
  Owner().count.Set(9);
  EXPECT_EQ(obj_->particles.size(), 9u);
  obj_->Update(0.1f);
  EXPECT_EQ(Owner().nextPath.size(), 9u);
  EXPECT_EQ(Owner().segmentIndex, 9);
  EXPECT_EQ(Particle(8).uEnd, 1.0f);
}

}  // namespace
}  // namespace glow
