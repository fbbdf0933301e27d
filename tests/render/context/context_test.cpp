// A render unit's context is switched as a whole: a scope puts every part of the context
// before it back, however it is left, and a manager always comes with its own cache.
#include <gtest/gtest.h>

#include <stdexcept>

#include "document/DS_DocResManager.h"
#include "document/TextureCache.h"
#include "render/CurrentDevice.h"
#include "render/RenderUnitContext.h"
#include "render/ScreenViewMapping.h"
#include "render/ViewMetrics.h"

namespace {

// Compares all five parts, so a scope that restored only some of them fails the check.
bool Same(const RenderUnitContext& a, const RenderUnitContext& b) {
  return a.device == b.device && a.viewMapping == b.viewMapping && a.viewMetrics == b.viewMetrics &&
         a.resourceManager == b.resourceManager && a.textureCache == b.textureCache;
}

TEST(RenderUnitContext, AManagerComesWithItsOwnCacheAndNoManagerWithNone) {
  DS_DocResManager manager;
  // The cache is taken from the manager itself, not supplied by the caller.
  const RenderUnitContext with = RenderUnitContext{}.WithManager(&manager);
  EXPECT_EQ(with.resourceManager, &manager);
  EXPECT_EQ(with.textureCache, &manager.GetTextureCache());
  // Clearing the manager clears the cache with it, so the context does not keep a cache whose
  // manager it has dropped.
  const RenderUnitContext without = with.WithManager(nullptr);
  EXPECT_EQ(without.resourceManager, nullptr);
  EXPECT_EQ(without.textureCache, nullptr);
}

TEST(RenderUnitContext, AScopeSwitchesEveryPartAndPutsTheWholeOfThePreviousBack) {
  DS_DocResManager first, second;
  ScreenViewMapping mapping;
  ViewMetrics metrics;
  // The pointer is only compared against CurrentDevice, so any non-null value serves.
  auto* device = reinterpret_cast<IDirect3DDevice9*>(0x10);  // never called
  // Null mapping and metrics become the process defaults once the context is in use, as the checks
  // below show.
  const RenderUnitContext outer = RenderUnitContext{nullptr, nullptr, nullptr}.WithManager(&first);
  UseRenderUnitContext(outer);
  // Snapshot of what is current before the scope, compared after the exception has unwound it.
  const RenderUnitContext before = RenderUnitContext::Current();
  EXPECT_EQ(before.viewMapping, DefaultScreenViewMapping());
  EXPECT_EQ(before.viewMetrics, DefaultViewMetrics());

  const RenderUnitContext unit = RenderUnitContext{device, &mapping, &metrics}.WithManager(&second);
  try {
    // The scope switches every global on construction; its destructor restores them when the throw
    // leaves the try block.
    RenderUnitScope scope(unit);
    EXPECT_TRUE(Same(RenderUnitContext::Current(), unit));
    EXPECT_EQ(CurrentDevice, device);
    EXPECT_EQ(TheScreenViewMapping, &mapping);
    EXPECT_EQ(TheViewMetrics, &metrics);
    EXPECT_EQ(CurrentResourceManager, &second);
    EXPECT_EQ(CurrentTextureCache, &second.GetTextureCache());
    throw std::runtime_error("left by an exception");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(Same(RenderUnitContext::Current(), before));
  // An empty context resets the globals: manager and cache to null, metrics to the default.
  UseRenderUnitContext({});
  EXPECT_EQ(CurrentResourceManager, nullptr);
  EXPECT_EQ(CurrentTextureCache, nullptr);
  EXPECT_EQ(TheViewMetrics, DefaultViewMetrics());
}

}  // namespace
