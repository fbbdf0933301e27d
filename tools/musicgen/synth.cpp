#include "tools/musicgen/synth.h"

#include <algorithm>
#include <cmath>

namespace musicgen {
namespace {

constexpr double kTwoPi = 6.283185307179586;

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
double Voice(Instrument i, double f, double t, double held) {
  const double phase = kTwoPi * f * t;
  double env, tone;
  switch (i) {
    case Instrument::Pad: {
      const double attack = std::min(1.0, t / 0.8);
      const double release = t > held ? std::exp(-(t - held) * 3.0) : 1.0;
      env = attack * release * 0.5;
      // Two slightly detuned partial stacks give a slow chorus.
      tone = std::sin(phase) + 0.3 * std::sin(2 * phase + 0.5) + 0.1 * std::sin(3 * phase) +
             0.7 * std::sin(kTwoPi * f * 1.003 * t) + 0.2 * std::sin(kTwoPi * f * 2.006 * t);
      tone *= 0.5;
      break;
    }
    case Instrument::Pluck: {
      env = std::min(1.0, t / 0.004) * std::exp(-t * 3.2) * (t > held ? std::exp(-(t - held) * 4.0) : 1.0);
      tone = std::sin(phase) + 0.45 * std::exp(-t * 6) * std::sin(2 * phase) + 0.2 * std::exp(-t * 10) * std::sin(3 * phase) +
             0.08 * std::exp(-t * 14) * std::sin(5 * phase);
      break;
    }
    case Instrument::Bass: {
      env = std::min(1.0, t / 0.03) * std::exp(-t * 0.6) * (t > held ? std::exp(-(t - held) * 8.0) : 1.0);
      tone = std::sin(phase) + 0.25 * std::sin(2 * phase);
      break;
    }
    case Instrument::Bell: {
      env = std::min(1.0, t / 0.002) * std::exp(-t * 1.6);
      const double index = 2.2 * std::exp(-t * 2.5);
      tone = std::sin(phase + index * std::sin(kTwoPi * f * 3.5 * t));
      break;
    }
    default:
      return 0;
  }
  return env * tone;
}

}  // namespace

void Reserve(StereoBuffer& b, double seconds) {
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
    const double t = static_cast<double>(i) / b.sampleRate;
    const double s = Voice(instrument, f, t, n.length);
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
        out[i] = delayed - in * 0.5f;
      }
    }
    for (size_t i = 0; i < x.size(); ++i) x[i] = x[i] * (1 - wet) + out[i] * wet;
  };
  process(b.left, 0);
  process(b.right, 23);
}

void Fade(StereoBuffer& b, double in, double out) {
  const size_t n = b.left.size();
  const double rate = b.sampleRate;
  for (size_t i = 0; i < n; ++i) {
    const double t = i / rate, left = (n - i) / rate;
    const double g = std::min({1.0, t / in, left / out});
    b.left[i] = static_cast<float>(b.left[i] * g);
    b.right[i] = static_cast<float>(b.right[i] * g);
  }
}

}  // namespace musicgen
