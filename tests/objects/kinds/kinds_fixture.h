// What the particle-kind tests share: a predictor of the random sequence, so a test knows
// each draw a kind makes, and a particle made the way the render object makes it.
#pragma once

#include <cstdint>

#include "objects/Particle.h"
#include "tests/objects/particles/particles_fixture.h"

namespace kindtest {

using particletest::ParticleEnv;

// The program's generator from its first state, one step per draw.
class Draws {
 public:
  int Raw() {
    x_ = x_ * 214013u + 2531011u;
    return static_cast<int>((x_ >> 16) & 0x7FFFu);
  }
  float Rnd() { return static_cast<float>(Raw()) / 32767.0f; }
  bool Odd() { return (Raw() & 1) != 0; }
  // Skips n draws.
  void Skip(int n) {
    for (int i = 0; i < n; ++i) Raw();
  }

 private:
  std::uint32_t x_ = 1;
};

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
