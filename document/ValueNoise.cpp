#include "document/ValueNoise.h"

#include <cmath>
#include <cstdint>

#include "document/RoundToInt.h"

namespace {

// The hash runs in 32-bit wrap-around arithmetic; unsigned keeps it defined.
long double Lattice(std::int32_t k) {
  std::uint32_t u = static_cast<std::uint32_t>(k);
  u ^= u << 13;
  const std::uint32_t h = (u * (u * u * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
  return 1.0L - static_cast<long double>(h) / 1073741824.0L;
}

// The interpolation uses this value of pi, not the full one.
constexpr double kPi = 3.1415927;

}  // namespace

double NoiseLatticeValue(int k) { return static_cast<double>(Lattice(k)); }

double Noise1D(double x) {
  const std::int32_t n = TruncToInt32(x);
  const double a = n;
  const long double f =
      (1.0L - std::cos(static_cast<long double>(x - a) * static_cast<long double>(kPi))) * 0.5L;
  const std::int32_t m = TruncToInt32(static_cast<long double>(a) + 1.0L);
  return static_cast<double>(Lattice(n) * (1.0L - f) + Lattice(m) * f);
}

double FractalNoise1D(double x, double period, double persistence, int octaves) {
  double sum = 0.0;
  for (int i = 0; i < octaves; ++i) {
    sum += std::pow(persistence, i) * Noise1D(std::ldexp(1.0, i) * x / period);
  }
  return sum;
}
