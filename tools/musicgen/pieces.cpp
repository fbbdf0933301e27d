#include "tools/musicgen/pieces.h"

#include <cstdint>

#include "tools/musicgen/synth.h"

namespace musicgen {
namespace {

// A small linear congruential generator of our own, so the melody is the same every build.
class Dice {
 public:
  explicit Dice(uint32_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

 private:
  uint32_t state_;
};

const Chord kC{36, {0, 4, 7}}, kAm{45, {0, 3, 7}}, kF{41, {0, 4, 7}}, kG{43, {0, 4, 7}}, kEm{40, {0, 3, 7}},
    kDm{38, {0, 3, 7}}, kBb{46, {0, 4, 7}}, kGm{43, {0, 3, 7}}, kA{45, {0, 4, 7}}, kFmaj7{41, {0, 4, 7, 11}};

}  // namespace

const std::vector<PieceStyle>& AllPieces() {
  static const std::vector<PieceStyle> pieces = {
      // A bright morning tune in C major, four beats a bar.
      {"meadow_morning", 84, 8, 2, {kC, kAm, kFmaj7, kG, kC, kEm, kF, kG}, 21, {0, 2, 4, 5, 6, 4, 3, 2},
       {0, 2, 4, 7, 9}, 60, 17},
      // A slow evening tune in D minor, in compound time: six arpeggio steps a bar.
      {"lake_evening", 150, 6, 1, {kDm, kBb, kF, kC, kGm, kBb, kA, kDm}, 25, {0, 2, 4, 6, 4, 2},
       {0, 2, 3, 5, 7, 10}, 62, 29},
  };
  return pieces;
}

StereoBuffer Compose(const PieceStyle& s) {
  StereoBuffer b;
  const double step = 60.0 / s.bpm / s.stepsPerBeat;
  const double bar = step * s.stepsPerBar;
  Dice dice(s.seed);
  for (int i = 0; i < s.bars; ++i) {
    const bool last = i == s.bars - 1;
    const Chord& c = last ? s.progression.front() : s.progression[i % s.progression.size()];
    const double t0 = i * bar;
    const double hold = last ? bar * 2 : bar;
    // Pad: the chord an octave and a half above the bass, held for the bar.
    for (size_t k = 0; k < c.tones.size(); ++k)
      AddNote(b, Instrument::Pad, {t0, hold, c.root + 12 + c.tones[k] + (c.root < 42 ? 12 : 0), 0.12f,
                                   -0.5f + static_cast<float>(k) / c.tones.size()});
    // Bass: the root at the start of the bar (and half way in longer bars).
    AddNote(b, Instrument::Bass, {t0, bar * 0.45, c.root - 12 + (c.root < 40 ? 12 : 0), 0.5f, 0});
    if (s.stepsPerBar == 8 && !last)
      AddNote(b, Instrument::Bass, {t0 + bar / 2, bar * 0.4, c.root - 12 + 7 + (c.root < 40 ? 12 : 0), 0.35f, 0});
    // Arpeggio over two octaves of the chord tones.
    if (!last) {
      for (int k = 0; k < s.stepsPerBar; ++k) {
        const int idx = s.arpeggio[k % s.arpeggio.size()];
        const int n = static_cast<int>(c.tones.size());
        const int midi = c.root + 12 + c.tones[idx % n] + 12 * (idx / n) + (c.root < 42 ? 12 : 0);
        const float accent = k == 0 ? 0.32f : 0.22f;
        AddNote(b, Instrument::Pluck, {t0 + k * step, step * 1.5, midi, accent, 0.35f - 0.1f * (k % 3)});
      }
    } else {
      AddNote(b, Instrument::Pluck, {t0, bar, c.root + 24 + c.tones[0], 0.3f, 0.2f});
    }
    // Melody: phrases of three bars and a rest, after a two-bar opening.
    if (i >= 2 && !last && i % 4 != 1) {
      int pos = 0;
      while (pos < s.stepsPerBar) {
        const int len = 1 + dice.Below(3);
        if (dice.Below(4) != 0) {
          int midi;
          if (pos == 0 || dice.Below(2) == 0)
            midi = c.root + 24 + c.tones[dice.Below(static_cast<int>(c.tones.size()))];
          else
            midi = s.key + 12 + s.scale[dice.Below(static_cast<int>(s.scale.size()))];
          while (midi < 72) midi += 12;
          while (midi > 86) midi -= 12;
          AddNote(b, Instrument::Bell, {t0 + pos * step, step * len, midi, 0.16f, -0.25f + 0.1f * dice.Below(5)});
        }
        pos += len;
      }
    } else if (last) {
      AddNote(b, Instrument::Bell, {t0, bar * 2, s.key + 24, 0.15f, 0});
    }
  }
  Reverb(b, 0.28f);
  Fade(b, 1.5, 3.0);
  return b;
}

}  // namespace musicgen
