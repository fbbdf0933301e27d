#include "tools/musicgen/ambience.h"

#include "tools/musicgen/loop.h"

#include <cmath>
#include <cstdint>

namespace musicgen {
namespace {

constexpr double kPi = 3.14159265358979;
constexpr int kRate = 44100;

// A small fixed-seed generator of white noise in [-1, 1].
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>((state_ >> 8) & 0xFFFF) / 32767.5f - 1.0f;
  }

 private:
  std::uint32_t state_;
};

StereoBuffer Silence(double seconds) {
  StereoBuffer b;
  const auto n = static_cast<std::size_t>(seconds * kRate);
  b.left.assign(n, 0.0f);
  b.right.assign(n, 0.0f);
  return b;
}

// One chirp: a tone sweeping from f0 to f1 with a quick rise and decay, warbling a little.
void Chirp(StereoBuffer& b, double start, double length, double f0, double f1, float level, float pan) {
  const auto first = static_cast<std::size_t>(start * kRate);
  const auto n = static_cast<std::size_t>(length * kRate);
  double phase = 0;
  for (std::size_t i = 0; i < n && first + i < b.left.size(); ++i) {
    const double t = static_cast<double>(i) / n;
    const double f = f0 + (f1 - f0) * t + 180 * std::sin(2 * kPi * 38 * i / kRate);
    phase += 2 * kPi * f / kRate;
    const double env = std::sin(kPi * std::pow(t, 0.6));
    const auto s = static_cast<float>(std::sin(phase) * env * env * level);
    b.left[first + i] += s * (1 - pan) * 0.5f;
    b.right[first + i] += s * (1 + pan) * 0.5f;
  }
}

// A phrase of chirps, then quiet: the sound plays now and then at random pauses.
StereoBuffer Birdsong() {
  StereoBuffer b = Silence(2.2);
  const struct {
    double start, length, f0, f1;
    float pan;
  } chirps[] = {{0.05, 0.09, 3200, 4600, -0.3f}, {0.2, 0.09, 3300, 4700, -0.3f}, {0.35, 0.12, 4800, 3000, -0.2f},
                {0.62, 0.06, 5200, 5600, 0.1f},  {0.7, 0.06, 5200, 5600, 0.1f},  {0.78, 0.06, 5200, 5700, 0.1f},
                {0.9, 0.25, 4200, 2600, 0.0f},   {1.4, 0.08, 3800, 5000, 0.4f},  {1.52, 0.18, 5000, 3400, 0.4f}};
  for (const auto& c : chirps) Chirp(b, c.start, c.length, c.f0, c.f1, 0.7f, c.pan);
  return b;
}

// Low-passed noise whose loudness follows env(t), made to play in a loop of `seconds`; a
// one-pole filter per channel with a cut-off that opens with the loudness. env must repeat
// after `seconds`. The noise starts a moment before the loop so that the filters have
// settled, and runs on past its end by an overlap that is folded onto the start.
template <class Envelope>
StereoBuffer FilteredNoise(double seconds, std::uint32_t seed, double baseCut, double openCut, Envelope env) {
  constexpr double kSettle = 0.1, kOverlap = 0.5;
  const auto settle = static_cast<std::size_t>(kSettle * kRate);
  StereoBuffer b = Silence(seconds + kOverlap);
  Noise noise(seed);
  float l = 0, r = 0, l2 = 0, r2 = 0;
  for (std::size_t i = 0; i < settle + b.left.size(); ++i) {
    const double t = (static_cast<double>(i) - static_cast<double>(settle)) / kRate;
    const double e = env(t);
    const double cut = baseCut + openCut * e;
    const auto a = static_cast<float>(1 - std::exp(-2 * kPi * cut / kRate));
    l += a * (noise.Next() - l);
    r += a * (noise.Next() - r);
    l2 += a * (l - l2);
    r2 += a * (r - r2);
    if (i < settle) continue;
    b.left[i - settle] = static_cast<float>(l2 * e);
    b.right[i - settle] = static_cast<float>(r2 * e);
  }
  CloseLoop(b, static_cast<std::size_t>(kOverlap * kRate));
  return b;
}

// Waves rolling in and drawing back, two to a loop of eight seconds.
StereoBuffer Waves() {
  return FilteredNoise(8.0, 11, 300, 2200, [](double t) {
    const double swell = 0.5 - 0.5 * std::cos(2 * kPi * t / 4.0);
    return 0.15 + 0.85 * std::pow(swell, 2.0);
  });
}

// Wind rising and falling over a loop of ten seconds.
StereoBuffer Wind() {
  return FilteredNoise(10.0, 29, 150, 700, [](double t) {
    return 0.35 + 0.35 * (0.5 - 0.5 * std::cos(2 * kPi * t / 10.0)) + 0.15 * (0.5 - 0.5 * std::cos(2 * kPi * t / 2.5));
  });
}

}  // namespace

const std::vector<AmbientSound>& AllAmbientSounds() {
  static const std::vector<AmbientSound> sounds = {
      {"birdsong", Birdsong, false}, {"waves", Waves, true}, {"wind", Wind, true}};
  return sounds;
}

}  // namespace musicgen
