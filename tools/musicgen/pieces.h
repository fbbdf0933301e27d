// The two pieces of music: chords on a soft pad, an arpeggio, a bass line and a bell
// melody drawn from the chord and scale tones by a fixed-seed generator.
#pragma once

#include <string>
#include <vector>

#include "tools/musicgen/wav_writer.h"

namespace musicgen {

struct Chord {
  int root;                 // note number of the root in the bass octave
  std::vector<int> tones;   // intervals above the root
};

struct PieceStyle {
  std::string file;          // output name without extension
  double bpm;                // beats (eighths in compound time grouped by three) per minute
  int stepsPerBar;           // arpeggio steps per bar
  double stepsPerBeat;       // arpeggio steps per beat
  std::vector<Chord> progression;  // one chord a bar, repeated
  int bars;
  std::vector<int> arpeggio; // indexes into the chord tones spread over two octaves
  std::vector<int> scale;    // melody scale, intervals above the key note
  int key;                   // key note number
  unsigned seed;
};

const std::vector<PieceStyle>& AllPieces();
StereoBuffer Compose(const PieceStyle& style);

}  // namespace musicgen
