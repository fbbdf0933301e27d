// The geometry of a particle system: one particle record and one sprite (four PCT
// vertices) per particle of the owning description. The particle list follows the
// description's count upwards only; surplus particles after a decrease are still moved
// but not drawn.
#pragma once

#include <memory>
#include <vector>

#include "document/ControlHolder.h"
#include "objects/particles/Particle.h"
#include "render/DS_SpriteArrayT.h"

class DS_ParticleSystemCtrl;

class ParticleGeomArray : public DS_SpriteArrayT<DX_V::PCT> {
 public:
  ParticleGeomArray() = default;
  ParticleGeomArray(const ParticleGeomArray&) = delete;
  ParticleGeomArray& operator=(const ParticleGeomArray&) = delete;
  ~ParticleGeomArray();

  // Makes owner's particles: attaches the count listener and runs it once, which builds
  // the buffers and the particles (each placed by the owner's InitParticle).
  void AttachOwner(DS_ParticleSystemCtrl* owner);

  // n sprites: new buffers, and particles appended until the list holds n (at most as
  // many as a sprite array can address). n = 0 keeps everything as it is.
  void OnCountChanged(unsigned int n);
  // Steps the owner's time base to slide time t, then moves every particle.
  void Update(float t);
  // Writes the sprites of the first count particles: positions, colour, texture ranges
  // with flips and the atlas frame. Nothing when the buffers do not match the count.
  void RebuildVertices();

  DS_ParticleSystemCtrl* owner = nullptr;  // not owned
  ControlHolder countListener;
  std::vector<std::unique_ptr<ParticleRecord>> particles;  // creation order
  float atlasSwitchTime = 0.0f;  // local time of the last atlas frame switch
  unsigned int atlasFrameIndex = 0;
};
