/*
 * Writes a buffer as a 16-bit stereo PCM WAV, scaled so its loudest sample reaches `peak`; the
 * little-endian header and interleaved samples are built in memory and written in one go.
 */
#include "tools/musicgen/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace musicgen {
namespace {

void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, static_cast<uint16_t>(v & 0xFFFF));
  Put16(s, static_cast<uint16_t>(v >> 16));
}

}  // namespace

bool WriteWav(const std::string& path, const StereoBuffer& b, float peak, std::string* why) {
  const size_t frames = std::min(b.left.size(), b.right.size());
  // The tiny floor avoids division by zero, and a silent buffer stays silent.
  float loudest = 1e-9f;
  for (size_t i = 0; i < frames; ++i) loudest = std::max({loudest, std::fabs(b.left[i]), std::fabs(b.right[i])});
  const float gain = peak / loudest;
  const uint32_t dataBytes = static_cast<uint32_t>(frames * 4);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The RIFF size counts what follows this field: 36 header bytes plus the data.
  Put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 2);
  Put32(out, static_cast<uint32_t>(b.sampleRate));
  Put32(out, static_cast<uint32_t>(b.sampleRate) * 4);
  Put16(out, 4);
  Put16(out, 16);
  out += "data";
  Put32(out, dataBytes);
  auto sample = [&](float v) {
    // With peak 0.8 the loudest sample becomes 26214.
    const long s = std::lround(std::clamp(v * gain, -1.0f, 1.0f) * 32767.0f);
    Put16(out, static_cast<uint16_t>(static_cast<int16_t>(s)));
  };
  for (size_t i = 0; i < frames; ++i) {
    sample(b.left[i]);
    sample(b.right[i]);
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  // A file that failed to open leaves the stream failed, so this check catches that too.
  if (!file.flush()) {
    *why = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace musicgen
