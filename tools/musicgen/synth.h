// A few simple instruments rendered note by note into a stereo buffer, and a small room
// reverb to finish the mix.
#pragma once

#include "tools/musicgen/wav_writer.h"

namespace musicgen {

enum class Instrument {
  Pad,    // soft sustained chord tone, slow attack and release
  Pluck,  // harp-like: bright attack, exponential decay
  Bass,   // round low tone
  Bell,   // two-operator FM bell for the melody
};

struct Note {
  double start;    // seconds
  double length;   // seconds the key is held; the release rings on after it
  int midi;        // note number, 69 = A 440 Hz
  float velocity;  // 0..1
  float pan;       // -1 left .. 1 right
};

// Makes the buffer at least `seconds` long (silence).
void Reserve(StereoBuffer& buffer, double seconds);
void AddNote(StereoBuffer& buffer, Instrument instrument, const Note& note);
// Feedback comb and all-pass filters per channel; `wet` is the reverb's share.
void Reverb(StereoBuffer& buffer, float wet);
// Fades the first `in` and the last `out` seconds.
void Fade(StereoBuffer& buffer, double in, double out);

}  // namespace musicgen
