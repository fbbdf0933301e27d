// Flow and rain particles: records of every version, derived directions in copies, the
// draws of InitParticle, streaming with wrap-around and turn-back, orientation modes,
// drift changes and the rain's defaults, turn and respawn.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document/DS_IOF_R.h"
#include "document/DS_IOF_W.h"
#include "document/ObjectRegistries.h"
#include "document/ResourceBuffer.h"
#include "objects/particles/DS_FlowConstructor.h"
#include "objects/particles/DS_RainConstructor.h"
#include "tests/objects/kinds/kinds_fixture.h"
#include "tests/support/record_round_trip.h"

namespace kindtest {
namespace {

std::unique_ptr<DS_ABObj_Constructor> ReadThroughRegistry(const std::vector<std::uint8_t>& bytes) {
  ConstructorRegistry& r = GetConstructorReaderRegistry();
  std::size_t left = 0;
  auto d = recordtest::ReadBytes(bytes, [&](DS_IOF_Virtual& in) { return r.ReadKnownByClassName(in); }, &left);
  EXPECT_EQ(left, 0u);
  return d;
}

std::vector<std::uint8_t> Bytes(const DS_ABObj_Constructor& d) {
  DS_IOF_W w;
  d.Write(w);
  return w.bytes();
}

// A flow description with the given angle and speed, and its copy (which derives the
// directions, as the render object's clone does).
std::unique_ptr<DS_FlowConstructor> Flowing(unsigned angle, float speed, unsigned sideways = 0) {
  DS_FlowConstructor d;
  d.angle.SetRaw(angle);
  d.flowSpeed = speed;
  d.sideways.SetRaw(sideways);
  return std::unique_ptr<DS_FlowConstructor>(static_cast<DS_FlowConstructor*>(d.Clone()));
}

TEST(FlowRecord, VersionsAndOrientationMode) {
  ParticleEnv env;
  struct Case {
    std::int32_t version;
    std::uint32_t modeItem;
    int mode;
  };
  const Case cases[] = {{3, 3, 3}, {3, 7, 7}, {2, 5, 1}, {2, 0, 0}, {1, 0, 0}};
  for (const Case& c : cases) {
    DS_IOF_W w;
    w.WriteString(u"DS_FlowConstructor");
    w.WriteInt(c.version);
    w.WriteUInt(135);   // angle
    w.WriteUInt(4);     // sideways
    w.WriteUInt(8);     // drift rate
    w.WriteFloat(60.0f);
    if (c.version >= 2) w.WriteULong(c.modeItem);
    DS_FlowConstructor base;
    base.count.SetRaw(9);
    base.DS_BaseSpriteProp::WriteRecord(w);

    auto read = ReadThroughRegistry(w.bytes());
    ASSERT_NE(read, nullptr);
    auto& d = static_cast<DS_FlowConstructor&>(*read);
    EXPECT_EQ(d.orientationMode.Get(), c.mode) << c.version << "/" << c.modeItem;
    EXPECT_EQ(d.angle.Get(), 135u);
    EXPECT_EQ(d.sideways.Get(), 4u);
    EXPECT_EQ(d.driftRate.Get(), 8u);
    EXPECT_EQ(d.flowSpeed, 60.0f);
    EXPECT_EQ(d.count.Get(), 9u);
  }
}

TEST(FlowRecord, FlowAndRainRoundTripAndCopiesDeriveTheirDirection) {
  ParticleEnv env;
  DS_RainConstructor rain;
  rain.angle.SetRaw(200);
  rain.sideways.SetRaw(5);
  rain.driftRate.SetRaw(2);
  rain.orientationMode.SetRaw(2);
  DS_FlowConstructor flow;
  flow.angle.SetRaw(90);
  flow.flowSpeed = 100.0f;
  flow.sideways.SetRaw(3);
  for (DS_FlowConstructor* d : {static_cast<DS_FlowConstructor*>(&rain), &flow}) {
    const auto bytes = Bytes(*d);
    auto back = ReadThroughRegistry(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(typeid(*back), typeid(*d));
    EXPECT_EQ(Bytes(*back), bytes);
    auto& read = static_cast<DS_FlowConstructor&>(*back);
    // The read description keeps the directions of its default construction; a copy
    // derives them from its angle and speed and scales the drift values.
    std::unique_ptr<DS_FlowConstructor> copy(static_cast<DS_FlowConstructor*>(read.Clone()));
    EXPECT_EQ(typeid(*copy), typeid(*d));
    const float a = static_cast<float>((360.0 - d->angle.Get()) * 3.1415927410125732 / 180.0);
    EXPECT_NEAR(copy->direction.x, d->flowSpeed * std::cos(a), 1e-3f);
    EXPECT_NEAR(copy->direction.y, d->flowSpeed * std::sin(a), 1e-3f);
    EXPECT_NEAR(copy->sidewaysDirection.x, -std::sin(a), 1e-6f);
    EXPECT_NEAR(copy->sidewaysDirection.y, std::cos(a), 1e-6f);
    EXPECT_FLOAT_EQ(copy->sideways.scaled(), 3.0f * static_cast<float>(d->sideways.Get()));
    EXPECT_FLOAT_EQ(copy->driftRate.scaled(), 0.25f * static_cast<float>(d->driftRate.Get()));
    EXPECT_EQ(Bytes(*copy), bytes);
  }
  // A later angle change re-derives the direction through the listener.
  auto copy = Flowing(0, 10.0f);
  copy->angle.Set(270);
  EXPECT_NEAR(copy->direction.x, 0.0f, 1e-5f);
  EXPECT_NEAR(copy->direction.y, 10.0f, 1e-5f);
}

TEST(Rain, Defaults) {
  ParticleEnv env;
  DS_RainConstructor rain;
  EXPECT_EQ(rain.angle.Get(), 270u);
  EXPECT_EQ(rain.flowSpeed, 2000.0f);
  EXPECT_EQ(rain.orientationMode.Get(), DS_FlowConstructor::kAlongFlow);
  EXPECT_EQ(rain.sizeFactorMin, 0.5f);
  EXPECT_EQ(rain.sizeFactorMax, 1.0f);
  EXPECT_EQ(rain.sideways.Get(), 0u);
  std::unique_ptr<DS_FlowConstructor> copy(static_cast<DS_FlowConstructor*>(rain.Clone()));
  EXPECT_NEAR(copy->direction.x, 0.0f, 1e-3f);
  EXPECT_FLOAT_EQ(copy->direction.y, 2000.0f);  // falling
}

TEST(Flow, InitDrawsDriftThenPlace) {
  ParticleEnv env;
  auto d = Flowing(90, 50.0f);
  d->relLeft = 0.5f;
  d->size.SetRaw(10);
  d->colour.SetRaw(0x00112233);
  struct Case {
    int mode;
    D3DXVECTOR3 xAxis, yAxis;
  };
  // Angle 90: the flow runs up the screen; mode 1 turns the width along it.
  const Case cases[] = {{0, {1, 0, 0}, {0, 1, 0}},
                        {1, {0, -1, 0}, {1, 0, 0}},
                        {2, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}},
                        {3, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}}};
  for (const Case& c : cases) {
    ResetRandForTesting();
    d->orientationMode.SetRaw(c.mode);
    ParticleRecord p = SquareParticle(1.0f);
    p.xAxis = p.yAxis = D3DXVECTOR3(0.5f, 0.5f, 0);
    p.extraVelocity = D3DXVECTOR3(3, 3, 3);
    p.velocity = D3DXVECTOR3(3, 3, 3);
    d->InitParticle(p);
    Draws r;
    const float j = 2.0f * r.Rnd() - 1.0f;
    EXPECT_FLOAT_EQ(p.velocity.z, j);
    EXPECT_EQ(p.velocity.x, 0.0f);
    EXPECT_EQ(p.extraVelocity, D3DXVECTOR3(0, 0, 0));
    EXPECT_FLOAT_EQ(p.position.x, 512.0f + r.Rnd() * 512.0f);
    EXPECT_FLOAT_EQ(p.position.y, r.Rnd() * 768.0f);
    EXPECT_EQ(p.halfWidth, 5.0f);
    EXPECT_EQ(p.colour, 0xFF332211u);
    EXPECT_NEAR(p.xAxis.x, c.xAxis.x, 1e-6f) << c.mode;
    EXPECT_NEAR(p.xAxis.y, c.xAxis.y, 1e-6f) << c.mode;
    EXPECT_NEAR(p.yAxis.x, c.yAxis.x, 1e-6f) << c.mode;
    EXPECT_NEAR(p.yAxis.y, c.yAxis.y, 1e-6f) << c.mode;
  }
}

TEST(Flow, StreamsAcrossAFullWidthAndReentersOnTheOtherSide) {
  ParticleEnv env;
  auto d = Flowing(0, 100.0f);
  d->step = 0.02f;
  ParticleRecord p = SquareParticle(6.0f);
  p.position = D3DXVECTOR3(500, 300, 0);
  d->UpdateParticle(p);
  EXPECT_FLOAT_EQ(p.position.x, 502.0f);
  EXPECT_NEAR(p.position.y, 300.0f, 1e-3f);

  // Wholly right of R after this step: put just left of L at a new random height.
  p.position = D3DXVECTOR3(1024.0f + 6.0f - 1.0f, 300, 0);
  d->UpdateParticle(p);
  Draws r;
  EXPECT_FLOAT_EQ(p.position.x, 1024.0f + 6.0f + 1.0f - 1024.0f - 12.0f);
  EXPECT_FLOAT_EQ(p.position.y, r.Rnd() * 768.0f);

  // Angle 90 moves up and 270 down; past the top or bottom the particle re-enters at the
  // other side at a random x.
  struct Case {
    unsigned angle;
    float y, expectY;
  };
  for (const Case& c : {Case{90, 300, 298}, Case{270, 300, 302}, Case{90, -5, 767.0f + 6.0f + 12.0f - 12.0f},
                        Case{270, 773, 775.0f - 768.0f - 12.0f}}) {
    ResetRandForTesting();
    auto v = Flowing(c.angle, 100.0f);
    v->step = 0.02f;
    p = SquareParticle(6.0f);
    p.position = D3DXVECTOR3(500, c.y, 0);
    v->UpdateParticle(p);
    EXPECT_NEAR(p.position.y, c.expectY, 1e-3f) << c.angle << " " << c.y;
    Draws s;
    const bool wrapped = std::fabs(p.position.y - c.y) > 3.0f;
    EXPECT_NEAR(p.position.x, wrapped ? s.Rnd() * 1024.0f : 500.0f, 1e-3f) << c.angle << " " << c.y;
  }
}

TEST(Flow, TurnsBackAtTheSidesOfAPartialRectangle) {
  ParticleEnv env;
  auto d = Flowing(0, 100.0f);
  d->relLeft = 0.25f;
  d->relRight = 0.75f;  // 256 .. 768
  d->step = 0.02f;
  ParticleRecord p = SquareParticle(6.0f);
  p.position = D3DXVECTOR3(761.5f, 300, 0);
  d->UpdateParticle(p);
  EXPECT_EQ(p.position.x, 768.0f - 6.0f - 1.0f);
  EXPECT_FLOAT_EQ(p.extraVelocity.x, -200.0f);
  // Without drift it shuttles between the sides for good.
  float lowest = 1e9f, highest = -1e9f;
  for (int i = 0; i < 2000; ++i) {
    const float before = p.position.x;
    d->UpdateParticle(p);
    ASSERT_LE(std::fabs(p.position.x - before), 3.0f) << i;
    lowest = std::min(lowest, p.position.x);
    highest = std::max(highest, p.position.x);
  }
  EXPECT_EQ(lowest, 256.0f + 6.0f + 1.0f);
  EXPECT_EQ(highest, 768.0f - 6.0f - 1.0f);

  // The same vertically, with a downward flow in a band.
  auto v = Flowing(270, 100.0f);
  v->relTop = 0.5f;  // 384 .. 768
  v->step = 0.02f;
  p = SquareParticle(6.0f);
  p.position = D3DXVECTOR3(500, 761.5f, 0);
  v->UpdateParticle(p);
  EXPECT_EQ(p.position.y, 768.0f - 6.0f - 1.0f);
  v->UpdateParticle(p);
  EXPECT_NEAR(p.position.y, 759.0f, 1e-3f);  // running back up
}

TEST(Flow, ATurnBackEndsWhenTheDriftIsRedrawn) {
  ParticleEnv env;
  // Flowing up, so the sideways drift runs along x: dx = j x S.
  auto d = Flowing(90, 100.0f, 10);  // S = 30
  d->relLeft = 0.25f;
  d->relRight = 0.75f;
  d->step = 0.02f;
  d->driftRate.Set(4);  // Q = 1: one chance a local-time unit
  ParticleRecord p = SquareParticle(6.0f);
  p.position = D3DXVECTOR3(761.9f, 300, 0);
  p.velocity.z = 0.5f;
  d->localTime = 0.5f;
  d->UpdateParticle(p);
  EXPECT_EQ(p.position.x, 761.0f);
  EXPECT_FLOAT_EQ(p.extraVelocity.x, -30.0f);
  EXPECT_EQ(p.timer, 0.0f);
  // Running back; this update's draw (41, odd) gives a new drift value.
  d->localTime = 1.5f;
  d->UpdateParticle(p);
  EXPECT_NEAR(p.position.x, 761.0f - 0.3f, 1e-4f);
  EXPECT_FLOAT_EQ(p.extraVelocity.x, -30.0f);
  Draws r;
  ASSERT_TRUE(r.Odd());
  EXPECT_FLOAT_EQ(p.velocity.z, 2.0f * r.Rnd() - 1.0f);
  EXPECT_EQ(p.timer, 1.5f);
  // The uncorrected motion changed: the correction ends.
  d->UpdateParticle(p);
  EXPECT_EQ(p.extraVelocity.x, 0.0f);
}

TEST(Flow, SidewaysDriftAndSizeFactorScaleTheMotion) {
  ParticleEnv env;
  auto d = Flowing(0, 100.0f, 10);  // S = 30; sideways direction (0, 1): down the screen
  d->step = 0.02f;
  ParticleRecord p = SquareParticle(6.0f);
  p.position = D3DXVECTOR3(500, 300, 0);
  p.sizeFactor = 2.0f;
  p.velocity.z = 0.5f;
  d->UpdateParticle(p);
  EXPECT_NEAR(p.position.x, 500.0f + 0.02f * 200.0f, 1e-3f);
  EXPECT_NEAR(p.position.y, 300.0f + 0.02f * 30.0f, 1e-3f);
  // Drift rate 0: the drift value never changes.
  for (int i = 0; i < 100; ++i) {
    d->localTime += 1.0f;
    d->UpdateParticle(p);
  }
  EXPECT_EQ(p.velocity.z, 0.5f);
  EXPECT_EQ(rand(), Draws{}());
}

TEST(Flow, MirrorModesFollowTheMotion) {
  ParticleEnv env;
  struct Case {
    int mode;
    unsigned angle;
    D3DXVECTOR3 xAxis, yAxis;
  };
  const Case cases[] = {
      {2, 180, {-1, 0, 0}, {0, 1, 0}},  // moving left: mirrored
      {2, 0, {1, 0, 0}, {0, 1, 0}},
      {3, 90, {1, 0, 0}, {0, -1, 0}},  // moving up: flipped
      {3, 270, {1, 0, 0}, {0, 1, 0}},
      {5, 180, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}},  // unknown modes leave the axes
  };
  for (const Case& c : cases) {
    auto d = Flowing(c.angle, 100.0f);
    d->orientationMode.SetRaw(c.mode);
    d->step = 0.02f;
    ParticleRecord p = SquareParticle(6.0f);
    p.position = D3DXVECTOR3(500, 300, 0);
    p.xAxis = p.yAxis = D3DXVECTOR3(0.5f, 0.5f, 0);
    d->UpdateParticle(p);
    EXPECT_EQ(p.xAxis, c.xAxis) << c.mode << "/" << c.angle;
    EXPECT_EQ(p.yAxis, c.yAxis) << c.mode << "/" << c.angle;
  }
}

TEST(Rain, DropsStandUprightFallAndRespawnWhenFaded) {
  ParticleEnv env;
  DS_RainConstructor rain;
  rain.size.SetRaw(20);
  rain.phaseRate = 1.0f;
  rain.phaseMin = 0.3f;
  std::unique_ptr<DS_FlowConstructor> d(static_cast<DS_FlowConstructor*>(rain.Clone()));
  ParticleRecord p = SquareParticle(1.0f, -1.0f);
  d->InitParticle(p);
  Draws r;
  r.Skip(3);  // drift, place
  EXPECT_FLOAT_EQ(p.fadePhase, r.Rnd());
  EXPECT_NEAR(p.xAxis.x, 1.0f, 1e-6f);
  EXPECT_NEAR(p.xAxis.y, 0.0f, 1e-6f);
  EXPECT_NEAR(p.yAxis.y, 1.0f, 1e-6f);
  EXPECT_EQ(p.colour >> 24, static_cast<unsigned>(static_cast<int>(255 * p.fadePhase)));

  p.position = D3DXVECTOR3(500, 100, 0);
  p.sizeFactor = 0.5f;
  p.fadePhase = 0.9f;
  d->step = 0.01f;
  d->UpdateParticle(p);
  EXPECT_NEAR(p.position.y, 110.0f, 1e-3f);  // 2000 x 0.5 x 0.01
  EXPECT_FLOAT_EQ(p.fadePhase, 0.89f);

  // Faded below the minimum: placed anew by the rain's own InitParticle.
  ResetRandForTesting();
  p.fadePhase = 0.305f;
  p.position = D3DXVECTOR3(500, 100, 0);
  d->UpdateParticle(p);
  Draws s;
  const float j = 2.0f * s.Rnd() - 1.0f;
  EXPECT_FLOAT_EQ(p.velocity.z, j);
  EXPECT_FLOAT_EQ(p.position.x, s.Rnd() * 1024.0f);
  EXPECT_FLOAT_EQ(p.position.y, s.Rnd() * 768.0f);
  s.Rnd();
  EXPECT_EQ(p.fadePhase, 0.3f);
  EXPECT_EQ(p.phaseRate, 1.0f);
  EXPECT_EQ(rand(), s());
}

}  // namespace
}  // namespace kindtest
