// Deterministic value noise and fractal sums of it, optionally tiling with a whole-number
// period, from an integer hash (no global random state).
#pragma once

#include <cmath>
#include <cstdint>

namespace picturegen {

inline uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}
// A value in [0, 1) for a lattice point.
inline float Lattice(int32_t x, int32_t y, uint32_t seed) { return (Hash(x, y, seed) & 0xFFFFFF) / 16777216.0f; }

inline int32_t Wrap(int32_t v, int32_t period) {
  if (period <= 0) return v;
  v %= period;
  return v < 0 ? v + period : v;
}

// Smoothly interpolated lattice noise in [0, 1); period > 0 makes it tile every period units.
inline float ValueNoise(float x, float y, uint32_t seed, int32_t period = 0) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
  float tx = x - fx, ty = y - fy;
  tx = tx * tx * tx * (tx * (tx * 6 - 15) + 10);
  ty = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
  const int32_t x0 = Wrap(ix, period), x1 = Wrap(ix + 1, period);
  const int32_t y0 = Wrap(iy, period), y1 = Wrap(iy + 1, period);
  const float a = Lattice(x0, y0, seed), b = Lattice(x1, y0, seed);
  const float c = Lattice(x0, y1, seed), d = Lattice(x1, y1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Fractal sum of octaves, normalised to [0, 1). Each octave doubles the frequency (and the
// period, so a tiling sum still tiles) and multiplies the amplitude by gain.
inline float Fractal(float x, float y, uint32_t seed, int octaves, float gain = 0.5f, int32_t period = 0) {
  float sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += ValueNoise(x, y, seed + 977u * i, period) * amp;
    norm += amp;
    amp *= gain;
    x *= 2;
    y *= 2;
    if (period > 0) period *= 2;
  }
  return sum / norm;
}

}  // namespace picturegen
