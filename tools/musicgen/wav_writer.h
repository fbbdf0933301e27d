// Writes 16-bit PCM stereo WAV files.
#pragma once

#include <string>
#include <vector>

namespace musicgen {

struct StereoBuffer {
  int sampleRate = 44100;
  std::vector<float> left, right;
};

// Scales the buffer so its loudest sample reaches `peak`, then writes it. Returns false with
// a reason when the file cannot be written.
bool WriteWav(const std::string& path, const StereoBuffer& buffer, float peak, std::string* why);

}  // namespace musicgen
