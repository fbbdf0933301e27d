// Short sounds of the scene's slides: bird chirps, breaking waves and wind, synthesised
// from noise and swept tones.
#pragma once

#include <string>
#include <vector>

#include "tools/musicgen/wav_writer.h"

namespace musicgen {

struct AmbientSound {
  std::string file;  // output name without extension
  StereoBuffer (*make)();
  // Made to play in a loop while its slide shows: the last sample runs on into the first.
  // Otherwise the sound plays once at a time and starts and ends in silence.
  bool loops;
};

const std::vector<AmbientSound>& AllAmbientSounds();

}  // namespace musicgen
