/*
 * Renders notes one sample at a time into a stereo buffer that grows as needed, then
 * post-processes the whole mix. AddNote turns the note number into a frequency, extends the buffer
 * with Reserve to cover the held length plus the instrument's release, and sums Voice samples with
 * pan gains. Reverb and Fade act on the buffer as it stands, so they belong after the last
 * AddNote.
 */
#include "tools/musicgen/synth.h"

#include <algorithm>
#include <cmath>

namespace musicgen {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Equal temperament around 69 = 440 Hz: 81 gives 880 Hz, 57 gives 220 Hz.
double Frequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Release time after the key is let go, per instrument.
double Release(Instrument i) {
  switch (i) {
    case Instrument::Pad: return 1.5;
    case Instrument::Pluck: return 1.2;
    case Instrument::Bass: return 0.6;
    case Instrument::Bell: return 2.5;
  }
  return 1;
}

// One sample of the instrument at time t after the note's start (key held for `held`).
float Voice(Instrument i, float f, float t, float held) {
  const float phase = static_cast<float>(kTwoPi) * f * t;
  float env, tone;
  switch (i) {
    case Instrument::Pad: {
      const float attack = std::min(1.0f, t / 0.8f);
      // Release falls at 3 per second, so after its 1.5 s release the pad is at e^-4.5, about 1%.
      const float release = t > held ? std::exp(-(t - held) * 3.0f) : 1.0f;
      env = attack * release * 0.5f;
      // Two slightly detuned partial stacks give a slow chorus.
      tone = std::sin(phase) + 0.3f * std::sin(2 * phase + 0.5f) + 0.1f * std::sin(3 * phase) +
             0.7f * std::sin(static_cast<float>(kTwoPi) * f * 1.003f * t) + 0.2f * std::sin(static_cast<float>(kTwoPi) * f * 2.006f * t);
      tone *= 0.5f;
      break;
    }
    case Instrument::Pluck: {
      env = std::min(1.0f, t / 0.004f) * std::exp(-t * 3.2f) * (t > held ? std::exp(-(t - held) * 4.0f) : 1.0f);
      // Upper harmonics decay faster than the fundamental, so the pluck darkens as it rings.
      tone = std::sin(phase) + 0.45f * std::exp(-t * 6) * std::sin(2 * phase) + 0.2f * std::exp(-t * 10) * std::sin(3 * phase) +
             0.08f * std::exp(-t * 14) * std::sin(5 * phase);
      break;
    }
    case Instrument::Bass: {
      env = std::min(1.0f, t / 0.03f) * std::exp(-t * 0.6f) * (t > held ? std::exp(-(t - held) * 8.0f) : 1.0f);
      tone = std::sin(phase) + 0.25f * std::sin(2 * phase);
      break;
    }
    case Instrument::Bell: {
      // The bell ignores `held` and simply decays over the note's length plus 2.5 s.
      env = std::min(1.0f, t / 0.002f) * std::exp(-t * 1.6f);
      const float index = 2.2f * std::exp(-t * 2.5f);
      // The modulator runs at 3.5 times the pitch; as the index falls from 2.2 the tone narrows
      // towards a pure sine.
      tone = std::sin(phase + index * std::sin(static_cast<float>(kTwoPi) * f * 3.5f * t));
      break;
    }
    default:
      return 0;
  }
  return env * tone;
}

}  // namespace

void Reserve(StereoBuffer& b, double seconds) {
  // One extra sample so that index seconds times rate exists; the buffer never shrinks.
  const size_t n = static_cast<size_t>(seconds * b.sampleRate) + 1;
  if (b.left.size() < n) b.left.resize(n, 0);
  if (b.right.size() < n) b.right.resize(n, 0);
}

void AddNote(StereoBuffer& b, Instrument instrument, const Note& n) {
  const double f = Frequency(n.midi);
  const double total = n.length + Release(instrument);
  Reserve(b, n.start + total);
  const size_t first = static_cast<size_t>(n.start * b.sampleRate);
  const size_t count = static_cast<size_t>(total * b.sampleRate);
  // Constant-power pan.
  const double angle = (std::clamp(n.pan, -1.0f, 1.0f) + 1) * kTwoPi / 8;
  const double gl = std::cos(angle) * n.velocity, gr = std::sin(angle) * n.velocity;
  for (size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(static_cast<double>(i) / b.sampleRate);
    const double s = Voice(instrument, static_cast<float>(f), t, static_cast<float>(n.length));
    b.left[first + i] += static_cast<float>(s * gl);
    b.right[first + i] += static_cast<float>(s * gr);
  }
}

void Reverb(StereoBuffer& b, float wet) {
  // Schroeder's arrangement: parallel feedback combs, then two all-passes; the right
  // channel's delays are a little longer so the two sides decorrelate.
  const int combs[] = {1557, 1617, 1491, 1422};
  const int allpasses[] = {225, 556};
  auto process = [&](std::vector<float>& x, int spread) {
    std::vector<float> out(x.size(), 0);
    for (int d : combs) {
      d += spread;
      std::vector<float> line(d, 0);
      float low = 0;
      for (size_t i = 0; i < x.size(); ++i) {
        const float delayed = line[i % d];
        // A one-pole low-pass in the feedback path dulls each repeat, and feedback 0.8 makes the
        // echoes decay.
        low = delayed * 0.7f + low * 0.3f;  // damping
        line[i % d] = x[i] + low * 0.8f;
        out[i] += delayed * 0.25f;
      }
    }
    for (int d : allpasses) {
      d += spread / 2;
      std::vector<float> line(d, 0);
      for (size_t i = 0; i < out.size(); ++i) {
        const float delayed = line[i % d];
        const float in = out[i];
        line[i % d] = in + delayed * 0.5f;
        // A gain-0.5 all-pass, which passes all frequencies at equal strength and spreads the
        // echoes in time.
        out[i] = delayed - in * 0.5f;
      }
    }
    for (size_t i = 0; i < x.size(); ++i) x[i] = x[i] * (1 - wet) + out[i] * wet;
  };
  process(b.left, 0);
  // The right channel's delays grow by 23 samples for the combs and 11 for the all-passes.
  process(b.right, 23);
}

void Fade(StereoBuffer& b, double in, double out) {
  const size_t n = b.left.size();
  const double rate = b.sampleRate;
  for (size_t i = 0; i < n; ++i) {
    const double t = i / rate, left = (n - i) / rate;
    // The gain is the lower of the two ramps, so with in = 1.5 a sample at 0.75 s gets 0.5; on a
    // buffer shorter than in + out the ramps overlap.
    const double g = std::min({1.0, t / in, left / out});
    b.left[i] = static_cast<float>(b.left[i] * g);
    b.right[i] = static_cast<float>(b.right[i] * g);
  }
}

}  // namespace musicgen
