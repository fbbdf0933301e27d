// The render object of every screen effect. It owns a clone of the effect description,
// binds it when made (the effect loaded, the mask found under the clone's mask key in the
// current resource manager) and runs the clone's Update and Apply each frame.
#pragma once

#include <memory>

#include "objects/screenfx/DS_FX_Constructor.h"
#include "render/DS_ABObj.h"

class DS_BrushObj : public DS_ABObj {
 public:
  // Takes the clone; looks up (or inserts empty) the mask entry of its key and binds it.
  explicit DS_BrushObj(std::unique_ptr<DS_FX_Constructor> clone);

  // Runs Apply of the effect with the light.
  void Render(DS_2D_Light& light) override;
  void RenderHandles(DS_2D_Light& light, int selected) override;
  void Update(float t) override;
  void Activate() override {}
  void SetActive(bool) override {}
  // True when the effect's useSceneTexture is nonzero and the effect will draw the whole
  // picture back (see DS_FX_Constructor::DrawsWholePicture).
  bool NeedsSceneTexture() override;
  void Trigger(int) override {}
  bool HitTest(float, float) override { return false; }

  DS_FX_Constructor* fx;
};
