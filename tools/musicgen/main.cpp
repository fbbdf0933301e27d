// musicgen <output folder>: synthesises the pieces of music as WAV files.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/musicgen/ambience.h"
#include "tools/musicgen/pieces.h"
#include "platform/log.h"

int main(int argc, char** argv) {
  // Exit code 2 for a wrong argument count, 1 for a failed write.
  if (argc != 2) {
    sw::Log(sw::LogLevel::kError, "usage: musicgen <output folder>");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  // The error_code overload does not throw; a folder that cannot be made shows up as the first
  // failed write.
  std::filesystem::create_directories(dir, ec);
  for (const auto& piece : musicgen::AllPieces()) {
    std::string why;
    // Music is normalised to peak 0.8 and ambient sounds to 0.7; the first failure ends the run.
    if (!musicgen::WriteWav((dir / (piece.file + ".wav")).string(), musicgen::Compose(piece), 0.8f, &why)) {
      sw::Log(sw::LogLevel::kError, "%s", why.c_str());
      return 1;
    }
  }
  for (const auto& sound : musicgen::AllAmbientSounds()) {
    std::string why;
    if (!musicgen::WriteWav((dir / (sound.file + ".wav")).string(), sound.make(), 0.7f, &why)) {
      sw::Log(sw::LogLevel::kError, "%s", why.c_str());
      return 1;
    }
  }
  return 0;
}
