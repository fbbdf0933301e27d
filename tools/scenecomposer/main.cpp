// scenecomposer <description> <document> [<files>]: writes the scene document that the
// description names (see scene_description.h for the format). Its files are found in the
// folder <files>, by default the description's own folder.
#include <cstdio>
#include <fstream>

#include "tools/scenecomposer/compose.h"
#include "platform/log.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    sw::Log(sw::LogLevel::kError, "usage: scenecomposer <description> <document> [<files>]");
    return 2;
  }
  try {
    const std::filesystem::path description = argv[1];
    std::ifstream in(description);
    if (!in) throw DescriptionError("cannot read " + description.string());
    const auto bytes = ComposeScene(ParseSceneDescription(in), argc == 4 ? std::filesystem::path(argv[3]) : description.parent_path());
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw DescriptionError(std::string("cannot write ") + argv[2]);
  } catch (const std::exception& error) {
    sw::Log(sw::LogLevel::kError, "%s: %s", argv[1], error.what());
    return 1;
  }
  return 0;
}
