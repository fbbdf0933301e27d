// picturegen <output folder> [name...]: paints the program's and the resource module's
// pictures and the scene's landscapes into the folder (all of them, or those named).
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/picturegen/pictures.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: picturegen <output folder> [picture.png...]\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "picturegen: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  int written = 0;
  for (const auto& p : picturegen::AllPictures()) {
    bool wanted = argc == 2;
    for (int i = 2; i < argc; ++i) wanted = wanted || p.file == argv[i];
    if (!wanted) continue;
    std::string why;
    if (!p.paint().WritePng((dir / p.file).string(), p.alpha, &why)) {
      std::fprintf(stderr, "picturegen: %s\n", why.c_str());
      return 1;
    }
    ++written;
  }
  if (written == 0) {
    std::fprintf(stderr, "picturegen: no such picture\n");
    return 1;
  }
  return 0;
}
