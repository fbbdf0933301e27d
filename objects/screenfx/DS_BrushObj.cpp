/*
 * Holds a screen effect clone, binds it to its mask texture when made, and forwards rendering,
 * handles and updates to it.
 */
#include "objects/screenfx/DS_BrushObj.h"

#include "document/DS_DocResManager.h"

// The base gets the raw pointer before release hands it to fx.
DS_BrushObj::DS_BrushObj(std::unique_ptr<DS_FX_Constructor> clone) : DS_ABObj(clone.get()), fx(clone.release()) {
  if (!fx) return;
  if (CurrentResourceManager) {
    fx->Bind(CurrentResourceManager->GuidTexture(fx->maskKey));
  } else {
    // With no resource manager the effect is bound to an empty texture.
    fx->Bind(ComPtr<IDirect3DTexture9>());
  }
}

void DS_BrushObj::Render(DS_2D_Light& light) {
  if (fx) fx->Apply(light);
}

void DS_BrushObj::RenderHandles(DS_2D_Light& light, int) {
  if (fx) fx->RenderHandles(light);
}

void DS_BrushObj::Update(float t) {
  if (fx) fx->Update(t);
}

bool DS_BrushObj::NeedsSceneTexture() { return fx && fx->useSceneTexture.Get() != 0 && fx->DrawsWholePicture(); }
