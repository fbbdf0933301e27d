// The render object of a sound description: never drawn; the slide switches it on and off
// and updates it every frame while the slide is current.
#pragma once

#include "render/DS_ABObj.h"

class DS_Sound_Ctrl;

class DS_Sound : public DS_ABObj {
 public:
  // Takes ownership of the description clone (which may be null) and has it load its
  // sound.
  explicit DS_Sound(DS_Sound_Ctrl* clone);

  void Render(DS_2D_Light&) override {}
  void RenderHandles(DS_2D_Light&, int) override {}
  void Activate() override {}
  // Forwards to the description while enabled.
  void Update(float t) override;
  // On: plays looped from the start (in either mode); off: stops. Then enabled = on.
  void SetActive(bool on) override;
  bool NeedsSceneTexture() override { return false; }
  // Plays once from the start.
  void Trigger(int event) override;
  bool HitTest(float, float) override { return false; }

  // The same object as the description, as a sound description.
  DS_Sound_Ctrl* sound;
  int enabled = 1;
};
