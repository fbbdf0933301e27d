// What a render unit draws through: its device (CurrentDevice), its picture placement
// (TheScreenViewMapping), its view record (TheViewMetrics), and its document resource
// manager with that manager's texture cache (CurrentResourceManager, CurrentTextureCache).
// The five are switched together, so a unit's context is all or nothing: a unit without a
// manager of its own has none current, never another unit's.
#pragma once

#include "platform/d3d9/d3d9.h"

class DS_DocResManager;
class ScreenViewMapping;
class TextureCache;
struct ViewMetrics;

struct RenderUnitContext {
  IDirect3DDevice9* device = nullptr;
  ScreenViewMapping* viewMapping = nullptr;  // null: the process-wide default
  ViewMetrics* viewMetrics = nullptr;        // null: the process-wide default
  DS_DocResManager* resourceManager = nullptr;
  TextureCache* textureCache = nullptr;

  // The context in use now.
  static RenderUnitContext Current();
  // This context with the manager and the manager's own cache (neither for null).
  RenderUnitContext WithManager(DS_DocResManager* manager) const;
};

// Makes every part of the context the one in use.
void UseRenderUnitContext(const RenderUnitContext& context);

// A context in use for a scope; the one before it comes back when the scope is left,
// by return or by exception.
class RenderUnitScope {
 public:
  explicit RenderUnitScope(const RenderUnitContext& context) : previous_(RenderUnitContext::Current()) {
    UseRenderUnitContext(context);
  }
  ~RenderUnitScope() { UseRenderUnitContext(previous_); }
  RenderUnitScope(const RenderUnitScope&) = delete;
  RenderUnitScope& operator=(const RenderUnitScope&) = delete;

 private:
  RenderUnitContext previous_;
};
