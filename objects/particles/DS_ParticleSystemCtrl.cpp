/*
 * Spawns the render object for any particle kind, first moving embedded version-1 pictures into
 * the current resource manager.
 */
#include "objects/particles/DS_ParticleSystemCtrl.h"

#include "document/DS_DocResManager.h"
#include "objects/particles/DS_SpriteArrayObj.h"

std::unique_ptr<DS_ABObj> DS_ParticleSystemCtrl::CreateABObj() {
  PrepareTextures();
  return std::make_unique<DS_SpriteArrayObj>(Clone());
}

void DS_ParticleSystemCtrl::PrepareTextures() {
  if (!picture.GetPath().empty() || !CurrentResourceManager) return;
  if (!v1Frames.empty()) picture = CurrentResourceManager->AddImageFrames(v1Frames, v1Durations);
  if (v1SecondPicture.resourceId != 0)
    secondPicture = CurrentResourceManager->AddImageResource(v1SecondPicture);
  // The embedded data is cleared after conversion, so it is neither kept nor added to the manager
  // again.
  v1SecondPicture = DocResource();
  v1Frames.clear();
  v1Durations.clear();
}
