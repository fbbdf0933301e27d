// Scene documents from untrusted bytes: a load either fails with its one error or gives a
// slide show that can be played through several slide switches.
#include <cstddef>
#include <cstdint>

#include "render/RenderUnitContext.h"
#include "slides/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A load makes its manager current; the next input starts from the context before it.
  const RenderUnitScope unit(RenderUnitContext::Current());
  try {
    LoadedScene scene = LoadSceneDocumentFrom(data, size);
    for (float t : {0.0f, 0.5f, 30.0f, 31.0f, 1.0e6f, 2.0e9f}) scene.slideShow->Update(t);
    scene.slideShow->SetPicturePosition(2);
    scene.slideShow->InvalidateDeviceResources();
  } catch (const SceneLoadError&) {
  }
  return 0;
}
