// meshgen <output folder>: writes the module's meshes as .x text files.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/meshgen/models.h"
#include "platform/log.h"

int main(int argc, char** argv) {
  // A wrong argument count returns 2, kept apart from 1 for a write failure.
  if (argc != 2) {
    sw::Log(sw::LogLevel::kError, "usage: meshgen <output folder>");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  // The error_code form keeps an existing or uncreatable folder from throwing; a folder that could
  // not be made shows up as a write failure below.
  std::filesystem::create_directories(dir, ec);
  const struct {
    const char* file;
    const char* frame;
    meshgen::Mesh (*build)();
  } meshes[] = {{"butterfly_body.x", "Body", meshgen::ButterflyBody},
                {"butterfly_wing.x", "Wing", meshgen::ButterflyWing},
                {"clock.x", "Clock", meshgen::Clock},
                {"leaf.x", "Leaf", meshgen::Leaf}};
  for (const auto& m : meshes) {
    std::ofstream out(dir / m.file, std::ios::binary | std::ios::trunc);
    out << meshgen::WriteX(m.build(), m.frame);
    // Flushing checks the stream state, which also catches a file that never opened; the first
    // failure stops the run.
    if (!out.flush()) {
      sw::Log(sw::LogLevel::kError, "cannot write %s", (dir / m.file).c_str());
      return 1;
    }
  }
  return 0;
}
