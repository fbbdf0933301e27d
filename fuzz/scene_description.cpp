// Scene descriptions: any text either parses or raises DescriptionError; a parsed one
// either composes a document or raises DescriptionError (its files are never there).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "tools/scenecomposer/compose.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    const SceneDescription scene = ParseSceneDescription(in);
    ComposeScene(scene, "/nonexistent/sceneweaver-fuzz");
  } catch (const DescriptionError&) {
  }
  return 0;
}
