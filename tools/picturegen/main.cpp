// picturegen <output folder> [name...]: paints the program's and the resource module's
// pictures and the scene's landscapes into the folder (all of them, or those named).
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/picturegen/pictures.h"
#include "platform/log.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    sw::Log(sw::LogLevel::kError, "usage: picturegen <output folder> [picture.png...]");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    sw::Log(sw::LogLevel::kError, "cannot create %s: %s", dir.c_str(), ec.message().c_str());
    return 1;
  }
  int written = 0;
  for (const auto& p : picturegen::AllPictures()) {
    bool wanted = argc == 2;
    for (int i = 2; i < argc; ++i) wanted = wanted || p.file == argv[i];
    if (!wanted) continue;
    std::string why;
    if (!p.paint().WritePng((dir / p.file).string(), p.alpha, &why)) {
      sw::Log(sw::LogLevel::kError, "%s", why.c_str());
      return 1;
    }
    ++written;
  }
  if (written == 0) {
    sw::Log(sw::LogLevel::kError, "no such picture");
    return 1;
  }
  return 0;
}
