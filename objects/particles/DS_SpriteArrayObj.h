// The render object of every particle-system description: it owns a clone of the
// description, steps its time and lets it move each particle, writes the sprites, plays
// the picture's frame sequence and the atlas animation, and hands itself to the slide's
// 2D light for drawing.
#pragma once

#include "objects/particles/AnimatedTexture.h"
#include "objects/particles/ParticleGeomArray.h"
#include "render/DS_ABObj.h"

class DS_ParticleSystemCtrl;
struct SpriteArrayDraw;

class DS_SpriteArrayObj : public DS_ABObj, public AnimatedTexture<ParticleGeomArray> {
 public:
  // Takes ownership of the description clone. The picture's textures come from the
  // current resource manager (module images for picture source 1); the particles are
  // made at once; a second picture's first frame becomes the second texture.
  explicit DS_SpriteArrayObj(DS_ParticleSystemCtrl* ownerClone);
  ~DS_SpriteArrayObj() override;

  void Render(DS_2D_Light& light) override;
  // A translucent black quad over the description's rectangle.
  void RenderHandles(DS_2D_Light& light, int selected) override;
  // Moves the particles, advances the picture sequence and rewrites the sprites (with a
  // static picture only when the sequence switched frames, and on the first Update).
  void Update(float t) override;
  // The pixel rectangle follows the current view.
  void Activate() override;
  bool NeedsSceneTexture() override { return false; }
  void Trigger(int) override {}
  bool HitTest(float x, float y) override;

  // The second texture with a reference added for the caller; null when there is none.
  IDirect3DTexture9* GetTexture() const;
  // What the light draws: the sprites, the frame texture, the second texture, the blend mode.
  SpriteArrayDraw DrawRecord() const;

  IDirect3DTexture9* secondTexture = nullptr;  // one reference held
  int handleFlag = 0;

 private:
  bool rebuilt_ = false;
};
