// One particle of a particle system and the operations every kind shares: creation
// defaults, the corner the sprite spans from, its colour, the fade-phase step and the
// tests against the description's rectangle. Positions are in view pixels, y downwards;
// a step unit is one unit of the description's local time.
#pragma once

#include "platform/d3d9/d3d9types.h"
#include "platform/d3dx9/d3dx9math.h"

class DS_BaseSpriteProp;
class DS_ViewObjCtrl;

struct ParticleRecord {
  D3DXVECTOR3 extraVelocity;  // per-kind corrections added to the motion
  D3DXVECTOR3 velocity;       // view pixels per step unit (z never integrated)
  D3DXVECTOR3 position{100.0f, 100.0f, 0.0f};  // sprite centre
  float sizeFactor = 1.0f;
  D3DXMATRIX spin;  // a kind's per-step rotation
  float vStart = 0.0f, vEnd = 1.0f;
  float uStart = 0.0f, uEnd = 1.0f;
  float halfWidth = 0.0f, halfHeight = 0.0f;
  float aspect = 1.0f;  // picture height / width of one frame
  D3DXVECTOR3 xAxis{1.0f, 0.0f, 0.0f};  // direction of the width
  D3DXVECTOR3 yAxis{0.0f, 1.0f, 0.0f};  // direction of the height
  float fadePhase = 1.0f;  // multiplies the alpha byte
  float timer = 0.0f;      // local time of the kind's last random re-draw
  D3DCOLOR colour = 0;     // all four vertices
  float phaseRate = 0.0f;  // + or - the description's phase rate

  // Creation defaults: motion reset, unit texture ranges, aspect from the description's
  // picture (times the atlas frame count), default axes, position (100, 100, 0), a random
  // size factor and the half sizes it gives (the longer side = size factor x size).
  void Init(const DS_BaseSpriteProp& description);
  // Extra velocity, velocity and position all 0.
  void ResetMotion();
  // position - half width x x axis - half height x y axis.
  D3DXVECTOR3 CornerPoint() const;
};

// colour = (trunc(alpha byte x fade phase) mod 256) << 24 | the description's tint as
// red, green, blue.
void ParticleColour(const DS_BaseSpriteProp& description, ParticleRecord& particle);

// The fade step of the fading kinds: the phase moves by step x phase rate; below the
// minimum the particle is placed anew (InitParticle) and turns to fade in, above the
// maximum it turns to fade out; then the colour follows.
void StepFadePhase(DS_BaseSpriteProp& description, ParticleRecord& particle);

// A random point of the description's rectangle shrunk by the particle's half size.
D3DXVECTOR3 RandomPointInRectInset(const DS_ViewObjCtrl& description, const ParticleRecord& particle);

// Particle position against the description's rectangle in view pixels.
namespace ParticleBounds {
// Wholly outside, by the absolute half sizes (mirrored sprites store a negative width).
bool OutLeft(const DS_ViewObjCtrl& d, const ParticleRecord& p);
bool OutRight(const DS_ViewObjCtrl& d, const ParticleRecord& p);
bool OutBottom(const DS_ViewObjCtrl& d, const ParticleRecord& p);
bool OutTop(const DS_ViewObjCtrl& d, const ParticleRecord& p);
// An edge of the sprite crosses the side.
bool OutTopSimple(const DS_ViewObjCtrl& d, const ParticleRecord& p);
bool OutBottomSimple(const DS_ViewObjCtrl& d, const ParticleRecord& p);
bool OutRightSimple(const DS_ViewObjCtrl& d, const ParticleRecord& p);
}  // namespace ParticleBounds
