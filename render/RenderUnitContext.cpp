/*
 * Snapshots and switches the five process-wide values that a render unit draws through. Current
 * reads all five, WithManager swaps the manager and its cache as one, and UseRenderUnitContext
 * writes all five back.
 */
#include "render/RenderUnitContext.h"

#include "document/DS_DocResManager.h"
#include "document/TextureCache.h"
#include "render/CurrentDevice.h"
#include "render/ScreenViewMapping.h"
#include "render/ViewMetrics.h"

RenderUnitContext RenderUnitContext::Current() {
  return {CurrentDevice, TheScreenViewMapping, TheViewMetrics, CurrentResourceManager, CurrentTextureCache};
}

RenderUnitContext RenderUnitContext::WithManager(DS_DocResManager* manager) const {
  RenderUnitContext context = *this;
  context.resourceManager = manager;
  context.textureCache = manager ? &manager->GetTextureCache() : nullptr;
  return context;
}

void UseRenderUnitContext(const RenderUnitContext& context) {
  CurrentDevice = context.device;
  UseScreenViewMapping(context.viewMapping);
  UseViewMetrics(context.viewMetrics);
  CurrentResourceManager = context.resourceManager;
  CurrentTextureCache = context.textureCache;
}
