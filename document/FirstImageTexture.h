// The first frame of a picture link through the current resource manager.
#pragma once

#include "document/DS_DocResManager.h"

// The link's first texture with a reference of its own; none without a manager or when
// the link gives no frame.
inline ComPtr<IDirect3DTexture9> FirstImageTexture(const DS_FileLink3& link) {
  if (!CurrentResourceManager) return {};
  const TextureSet& set = CurrentResourceManager->GetImageTextures(link);
  return set.HasFrames() ? set.frames.front() : ComPtr<IDirect3DTexture9>();
}
