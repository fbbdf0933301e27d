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
};

const std::vector<AmbientSound>& AllAmbientSounds();

}  // namespace musicgen
