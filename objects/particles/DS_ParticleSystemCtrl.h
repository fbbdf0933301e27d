// A particle-system description that spawns its render object: a sprite array over a
// clone of itself. Every particle kind derives from it and returns a copy of itself from
// Clone.
#pragma once

#include <memory>

#include "objects/particles/DS_BaseSpriteProp.h"

class DS_ParticleSystemCtrl : public DS_BaseSpriteProp {
 public:
  DS_ParticleSystemCtrl() = default;
  DS_ParticleSystemCtrl(const DS_ParticleSystemCtrl&) = default;

  // PrepareTextures, then a DS_SpriteArrayObj that owns Clone().
  std::unique_ptr<DS_ABObj> CreateABObj() override;
  // A new copy of this description; the caller owns it.
  virtual DS_ParticleSystemCtrl* Clone() const = 0;

  // Turns the embedded pictures of a version-1 record into images of the current
  // resource manager, once: only while the picture link has no path. Without frames the
  // description stays without a picture.
  void PrepareTextures();
};
