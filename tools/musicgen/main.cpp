// musicgen <output folder>: synthesises the pieces of music as WAV files.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/musicgen/ambience.h"
#include "tools/musicgen/pieces.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: musicgen <output folder>\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (const auto& piece : musicgen::AllPieces()) {
    std::string why;
    if (!musicgen::WriteWav((dir / (piece.file + ".wav")).string(), musicgen::Compose(piece), 0.8f, &why)) {
      std::fprintf(stderr, "musicgen: %s\n", why.c_str());
      return 1;
    }
  }
  for (const auto& sound : musicgen::AllAmbientSounds()) {
    std::string why;
    if (!musicgen::WriteWav((dir / (sound.file + ".wav")).string(), sound.make(), 0.7f, &why)) {
      std::fprintf(stderr, "musicgen: %s\n", why.c_str());
      return 1;
    }
  }
  return 0;
}
