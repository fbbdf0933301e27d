// What the particle-kind tests share: a predictor of the random sequence, so a test knows
// each draw a kind makes, and a particle made the way the render object makes it.
#pragma once

#include <cstdint>

#include "objects/particles/Particle.h"
#include "tests/objects/particles/particles_fixture.h"
#include "tests/support/rand_replay.h"

namespace kindtest {

using particletest::ParticleEnv;

// The program's generator from its first state, one step per draw.
using Draws = sw_test::RandReplay;

// A particle with square half sizes e, the description's phase rate and full fade, as
// the render object leaves it before InitParticle (without its size-factor draw).
inline ParticleRecord SquareParticle(float e, float phaseRate = 0.0f) {
  ParticleRecord p;
  p.halfWidth = e;
  p.halfHeight = e;
  p.phaseRate = phaseRate;
  return p;
}

}  // namespace kindtest
