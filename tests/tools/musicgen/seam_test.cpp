// The slides' looping sounds: where a sound wraps from its last sample back to its first,
// the wave must go on as it does everywhere else, with no click and no change of loudness.
// The sounds that play once at a time start and end in silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/musicgen/ambience.h"

namespace {

// Root mean square of the values.
double Rms(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x * x;
  return v.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(v.size()));
}

// The channel read as a loop: sample i for any i, wrapping at both ends.
struct Loop {
  const std::vector<float>& s;
  double operator()(long i) const {
    const long n = static_cast<long>(s.size());
    return s[static_cast<std::size_t>(((i % n) + n) % n)];
  }
};

// First and second differences at every position except those that straddle the seam.
void InnerDifferences(const Loop& x, std::vector<double>& steps, std::vector<double>& bends) {
  const long n = static_cast<long>(x.s.size());
  for (long i = 0; i + 1 < n; ++i) steps.push_back(x(i + 1) - x(i));
  for (long i = 1; i + 1 < n; ++i) bends.push_back(x(i + 1) - 2 * x(i) + x(i - 1));
}

TEST(MusicgenLoops, EveryLoopWrapsWithoutAJump) {
  int loops = 0;
  for (const auto& sound : musicgen::AllAmbientSounds()) {
    if (!sound.loops) continue;
    ++loops;
    const musicgen::StereoBuffer b = sound.make();
    ASSERT_EQ(b.left.size(), b.right.size()) << sound.file;
    ASSERT_GT(b.left.size(), static_cast<std::size_t>(b.sampleRate)) << sound.file;
    for (const std::vector<float>* channel : {&b.left, &b.right}) {
      SCOPED_TRACE(sound.file + (channel == &b.left ? " left" : " right"));
      const Loop x{*channel};
      const long n = static_cast<long>(channel->size());
      std::vector<double> steps, bends;
      InnerDifferences(x, steps, bends);
      // A step as large as four times the typical one is rarer than one in ten thousand
      // for these sounds; a seam that does not meet is far larger.
      const double stepLimit = 4 * Rms(steps) + 1e-6;
      const double bendLimit = 4 * Rms(bends) + 1e-6;
      EXPECT_LE(std::fabs(x(0) - x(n - 1)), stepLimit) << "first " << x(0) << ", last " << x(n - 1);
      EXPECT_LE(std::fabs(x(0) - 2 * x(n - 1) + x(n - 2)), bendLimit) << "slope changes at the seam";
      EXPECT_LE(std::fabs(x(1) - 2 * x(0) + x(n - 1)), bendLimit) << "slope changes at the seam";

      // The loudness of the last and the first tenth of a second.
      const long window = b.sampleRate / 10;
      std::vector<double> before, after;
      for (long i = 0; i < window; ++i) {
        before.push_back(x(n - window + i));
        after.push_back(x(i));
      }
      const double a = Rms(before), c = Rms(after);
      EXPECT_LT(std::max(a, c) / std::max(std::min(a, c), 1e-9), 1.5) << "loudness " << a << " before, " << c << " after";
    }
  }
  EXPECT_EQ(loops, 2) << "the waves and the wind";
}

TEST(MusicgenLoops, SingleSoundsStartAndEndInSilence) {
  for (const auto& sound : musicgen::AllAmbientSounds()) {
    if (sound.loops) continue;
    const musicgen::StereoBuffer b = sound.make();
    ASSERT_FALSE(b.left.empty()) << sound.file;
    for (const std::vector<float>* channel : {&b.left, &b.right}) {
      EXPECT_EQ(channel->front(), 0.0f) << sound.file;
      EXPECT_EQ(channel->back(), 0.0f) << sound.file;
    }
  }
}

}  // namespace
